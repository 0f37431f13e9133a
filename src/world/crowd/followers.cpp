/*
 * Switches a pedestrian between wandering and trailing the avatar through one flag,
 * ZorvanControll. Update wanders while it is false, and LateUpdate follows once MeetZorvan has
 * stored the avatar and set it. Each kind of meeting shows the marker at once and starts a routine
 * that finishes the change after kMagicDelay: Magic swaps the body's material, SecondMagic
 * deactivates the whole object.
 */
#include "world/crowd/followers.h"

#include "menu/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "world/avatar/player_joystick.h"
#include "world/crowd/follow.h"

namespace tagalong {
namespace {

constexpr size_t kBodyChild = 0;    // its renderer takes the joined material
constexpr size_t kMarkerChild = 2;  // shown once met
constexpr double kMagicDelay = 0.5;

}  // namespace

void Followers::Start() { StartWandering(); }

void Followers::Update() {
  if (!ZorvanControll) Wander();
}

void Followers::LateUpdate() {
  if (ZorvanControll) Follow();
}

void Followers::Follow() {
  tg::NavMeshAgent& a = Required(agent, "navigation agent of a follower");
  ShowMovement();
  animator().SetBool("MeetingZorvan", true);
  const tg::Transform& avatar = TAGALONG_REQUIRED(ZorvanTransform);
  // Looked up again only when ZorvanTransform points to another transform, which spares a
  // component search on every followed frame.
  if (!leader_ || &leader_->transform() != &avatar)
    leader_ = &Required(avatar.gameObject().GetComponent<PlayerJoystick>(), "PlayerJoystick of the followed avatar");
  FollowAvatar(a, avatar, leader_->direction, WaitZorvan, engine().time().deltaTime);
}

void Followers::MeetZorvan(tg::Transform* zorvanTR) {
  ZorvanTransform = zorvanTR;
  tg::NavMeshAgent& a = Required(agent, "navigation agent of a follower");
  // FollowAvatar goes on adjusting the speed from this start value but leaves the acceleration as
  // set here.
  a.speed = kFollowSpeed;
  a.acceleration = kFollowAcceleration;
  transform().GetChild(kMarkerChild).gameObject().SetActive(true);
  StartRoutine(Magic());
  ZorvanControll = true;
}

void Followers::SecondMeetZorvan() {
  transform().GetChild(kMarkerChild).gameObject().SetActive(true);
  StartRoutine(SecondMagic());
}

tg::Routine Followers::Magic() {
  co_await tg::WaitForSeconds{kMagicDelay};
  tg::GameObject& body = transform().GetChild(kBodyChild).gameObject();
  Required(body.GetComponent<tg::MeshRenderer>(), "renderer of a follower's body").material = mat;
}

tg::Routine Followers::SecondMagic() {
  co_await tg::WaitForSeconds{kMagicDelay};
  gameObject().SetActive(false);
}

}  // namespace tagalong
