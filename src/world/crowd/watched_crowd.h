#pragma once
// Obstacle avoidance only for the agents a player may see. Looking ahead for others is most of a
// crowd step, and most of a big crowd wanders where the camera is not; an agent off screen keeps its
// spacing all the same, and takes up avoidance again a few metres before it comes into view.
#include "platform/core/math.h"

namespace tg {
class Camera;
class Engine;
class Transform;
}  // namespace tg

namespace tagalong {

// The view's shape before the camera has drawn a picture (headless, or the first frame): a phone
// held upright, the game's own shape.
inline constexpr float kUndrawnAspect = 540.0f / 960.0f;
// Metres round the view within which agents still look ahead.
inline constexpr float kWatchedMargin = 6.0f;

// Sets every agent's avoidance each frame, before the crowd steps, from the scene's active camera
// as the last frame left it: on for an agent in view or walking to a place in view (a trailing
// follower, whose destination is the avatar). Without a camera every agent avoids.
void AvoidOnlyInView(tg::Engine& engine);

// Whether a point lies in the camera's view, at the shape of its last picture, widened by kWatchedMargin.
bool InWatchedView(const tg::Camera& camera, const tg::Transform& at, const tg::Vec3& point);

}  // namespace tagalong
