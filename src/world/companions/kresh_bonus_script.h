#pragma once
// A companion (Kresh1obj, Kresh2obj): from its first frame it trails the worn look's avatar with
// the rules of a joined follower, in the menu as in a game. It never wanders.
#include <cstdint>
#include <vector>

#include "platform/core/game_object.h"

namespace tg {
class Animator;
class NavMeshAgent;
}  // namespace tg

namespace tagalong {

class KreshBonusScript : public tg::Behaviour {
 public:
  std::vector<tg::Transform*> ZorvanTransform;  // the eight avatars, by look index
  tg::NavMeshAgent* agent = nullptr;            // the agent on this object, from Start
  float WaitZorvan = 0.0f;                      // seconds the avatar's stick has been at rest
  int32_t zorvanNumber = 0;                     // look index of the avatar followed

  void Start() override;
  void LateUpdate() override;  // after the avatar has moved this frame
  // Follows the worn look's avatar from now on. Called whether the companion is shown or not.
  void SetTargetForKresh();

 private:
  tg::Animator* animator_ = nullptr;
};

}  // namespace tagalong
