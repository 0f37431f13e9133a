#include "world/crowd/follow.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_agent.h"

namespace tagalong {
namespace {

// A player who lets go: followers this close stop at once, the others after this long.
constexpr float kStopDistance = 3.0f;
constexpr float kRestSeconds = 1.0f;
// Within this distance of a moving avatar a follower falls back; beyond it, it catches up.
constexpr float kCloseDistance = 5.0f;

}  // namespace

void ShowAgentMovement(tg::Animator& animator, const tg::NavMeshAgent& agent) {
  const tg::Vec3& v = agent.velocity();
  animator.SetBool("Movement", v.x != 0.0f || v.z != 0.0f);
}

FollowRule ChooseFollowRule(bool avatarAtRest, float remainingDistance, float WaitZorvan) {
  if (avatarAtRest && remainingDistance < kStopDistance) return FollowRule::Stop;
  if (avatarAtRest && WaitZorvan >= kRestSeconds) return FollowRule::Stop;
  if (!avatarAtRest && remainingDistance < kCloseDistance) return FollowRule::SlowDown;
  if (!avatarAtRest && remainingDistance > kCloseDistance) return FollowRule::CatchUp;
  return FollowRule::KeepGoing;
}

void FollowAvatar(tg::NavMeshAgent& agent, const tg::Transform& avatar, const tg::Vec3& avatarDirection,
                  float& WaitZorvan, float dt) {
  agent.SetDestination(avatar.position());
  const bool atRest = tg::ApproxEqual(avatarDirection, tg::Vec3(0.0f));
  WaitZorvan = atRest ? WaitZorvan + dt : 0.0f;
  switch (ChooseFollowRule(atRest, agent.remainingDistance(), WaitZorvan)) {
    case FollowRule::Stop:
      agent.SetVelocity(tg::Vec3(0.0f));
      break;
    case FollowRule::SlowDown:
      agent.speed -= dt;
      break;
    case FollowRule::CatchUp:
      agent.speed = kFollowSpeed;
      break;
    case FollowRule::KeepGoing:
      break;
  }
}

}  // namespace tagalong
