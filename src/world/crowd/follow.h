#pragma once
// Trailing the avatar, shared by joined followers and the companions: walk to where the avatar is,
// ease off while close to it as it moves, catch up at full speed when left behind, and stop when
// the player lets go of the stick.
#include "platform/core/math.h"

namespace tg {
class Animator;
class NavMeshAgent;
class Transform;
}  // namespace tg

namespace tagalong {

// Speed of a follower running after the avatar, and of a companion at all times.
inline constexpr float kFollowSpeed = 13.0f;
// Quick to get going again behind an avatar that turns or sets off, so the crowd keeps up in a run.
inline constexpr float kFollowAcceleration = 40.0f;

// "Movement": the agent has a velocity over the ground.
void ShowAgentMovement(tg::Animator& animator, const tg::NavMeshAgent& agent);

enum class FollowRule {
  Stop,       // hold where it is this frame
  SlowDown,   // one unit per second slower, with no floor
  CatchUp,    // back to full speed
  KeepGoing,  // nothing changes
};
// The first rule that applies, in order: at rest and closer than 3; at rest for a second or more;
// moving and closer than 5; moving and farther than 5. Exactly 5 away while moving changes nothing.
FollowRule ChooseFollowRule(bool avatarAtRest, float remainingDistance, float WaitZorvan);

// One frame of following the avatar at avatar, whose stick direction is avatarDirection. WaitZorvan
// counts the seconds the stick has been at rest.
void FollowAvatar(tg::NavMeshAgent& agent, const tg::Transform& avatar, const tg::Vec3& avatarDirection,
                  float& WaitZorvan, float dt);

}  // namespace tagalong
