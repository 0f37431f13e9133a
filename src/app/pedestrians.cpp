#include "app/pedestrians.h"

#include "menu/buttons_scripts.h"
#include "world/player_joystick.h"

namespace tagalong {

PlayerJoystick* ActiveAvatar(const ButtonsScripts& controller) {
  for (tg::GameObject* o : controller.zorvan)
    if (o && o->activeInHierarchy())
      if (auto* p = o->GetComponent<PlayerJoystick>(); p && p->enabled) return p;
  return nullptr;
}

bool Meetable(const tg::GameObject& o, int32_t mode) {
  if (!o.activeInHierarchy()) return false;
  if (o.CompareTag("Follower")) {
    const auto* box = o.GetComponent<tg::BoxCollider>();
    return box && box->enabled;
  }
  if (mode == 1 && (o.CompareTag("Rector") || o.CompareTag("Master"))) {
    const auto* capsule = o.GetComponent<tg::CapsuleCollider>();
    return capsule && capsule->enabled;
  }
  return false;
}

}  // namespace tagalong
