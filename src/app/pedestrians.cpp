/*
 * Tells the bots who the stick moves, who can still be met and whether the scene was replaced.
 * SceneWatch and SetAside hold raw pointers, so a bot must drop what it kept once Changed returns
 * true.
 */
#include "app/pedestrians.h"

#include <algorithm>

#include "menu/buttons_scripts.h"
#include "platform/ui/joystick.h"
#include "scene/low_poly_city_demo.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {

// Returns the first match in the order of zorvan, passing over null, inactive and disabled
// entries.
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

bool SceneWatch::Changed(tg::Engine& engine) {
  tg::Scene* scene = engine.scene();
  const int loads = engine.scenes().loadsDone();
  // The load count is compared too, since a new scene may get the address of the old one.
  if (scene == scene_ && loads == loads_) return false;
  scene_ = scene;
  loads_ = loads;
  controller_ = scene ? FindController(*scene) : nullptr;
  return true;
}

void SceneWatch::ReleaseStick() const {
  if (controller_ && controller_->Joystick)
    if (auto* stick = controller_->Joystick->GetComponent<tg::FixedJoystick>()) stick->Release();
}

// Has and Expire agree on the boundary: an entry with until 12.0 no longer holds at now 12.0.
bool SetAside::Has(const tg::GameObject& o, double now) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.object == &o && e.until > now; });
}

void SetAside::Expire(double now) {
  std::erase_if(entries_, [&](const Entry& e) { return e.until <= now; });
}

}  // namespace tagalong
