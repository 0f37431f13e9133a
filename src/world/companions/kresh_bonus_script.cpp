/*
 * Keeps a companion trailing the avatar of the selected look. Start fetches the animator and the
 * agent and sets the agent's follow speed; each late update then shows the agent's movement and
 * hands the avatar's stick direction to FollowAvatar. The saved look is read only in
 * SetTargetForKresh, so it must be called after the look changes.
 */
#include "world/companions/kresh_bonus_script.h"

#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "world/avatar/player_joystick.h"
#include "world/crowd/follow.h"

namespace tagalong {

void KreshBonusScript::Start() {
  animator_ = gameObject().GetComponent<tg::Animator>();
  TAGALONG_REQUIRED(animator_).SetBool("MeetingZorvan", true);
  agent = gameObject().GetComponent<tg::NavMeshAgent>();
  tg::NavMeshAgent& a = TAGALONG_REQUIRED(agent);
  a.speed = kFollowSpeed;
  a.acceleration = kFollowAcceleration;
}

void KreshBonusScript::LateUpdate() {
  tg::NavMeshAgent& a = TAGALONG_REQUIRED(agent);
  // Comes before the early returns, so the animation is still updated when there is no avatar to
  // follow.
  ShowAgentMovement(TAGALONG_REQUIRED(animator_), a);
  // No avatar under that look: the companion waits where it is.
  if (zorvanNumber < 0 || static_cast<size_t>(zorvanNumber) >= ZorvanTransform.size()) return;
  const tg::Transform* avatar = ZorvanTransform[static_cast<size_t>(zorvanNumber)];
  if (!avatar) return;
  const auto& leader =
      Required(avatar->gameObject().GetComponent<PlayerJoystick>(), "PlayerJoystick of a companion's avatar");
  FollowAvatar(a, *avatar, leader.direction, WaitZorvan, engine().time().deltaTime);
}

void KreshBonusScript::SetTargetForKresh() { zorvanNumber = SafePrefs::GetInt(keys::SelectedZorvan, 0); }

}  // namespace tagalong
