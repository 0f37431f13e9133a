#pragma once
// Obstacle avoidance only for the agents a player may see. Looking ahead for others is most of a
// crowd step, and most of a big crowd walks where the camera is not; an agent off screen keeps its
// spacing all the same, and takes up avoidance again a few metres before it comes into view.
#include "platform/core/math.h"

namespace tg {
class Camera;
class Engine;
class Transform;
}  // namespace tg

namespace tagalong {

// The window's shape is the platform's: the view is taken as wide as a phone held sideways or a
// wide desktop window (21:9), with room to spare.
inline constexpr float kWatchedAspect = 2.4f;
// Metres round the view within which agents still look ahead.
inline constexpr float kWatchedMargin = 6.0f;

// Sets every agent's avoidance each frame, before the crowd steps, from the scene's active camera
// as the last frame left it. Without a camera every agent avoids.
void AvoidOnlyInView(tg::Engine& engine);

// Whether a point lies in the camera's view widened by kWatchedMargin, at any window shape up to
// kWatchedAspect wide.
bool InWatchedView(const tg::Camera& camera, const tg::Transform& at, const tg::Vec3& point);

}  // namespace tagalong
