#include "app/startup_run.h"

#include "menu/buttons_scripts.h"
#include "platform/ui/ui.h"
#include "scene/low_poly_city_demo.h"

namespace tagalong {

bool StartupSettled(tg::Engine& engine) {
  tg::Scene* scene = engine.scene();
  if (!scene || engine.scenes().loadPending()) return false;
  ButtonsScripts* c = FindController(*scene);
  if (!c || !c->started()) return false;
  auto shown = [](tg::GameObject* o) { return o && o->activeInHierarchy(); };
  return shown(c->GDPRPanel) || shown(c->NoInternetConnectionPanel) || !shown(c->LoadingPanel);
}

bool PressButton(tg::Engine& engine, const std::string& nameOrPath) {
  tg::Scene* scene = engine.scene();
  tg::GameObject* obj = scene ? scene->Find(nameOrPath) : nullptr;
  tg::Button* button = obj ? obj->GetComponent<tg::Button>() : nullptr;
  bool pressed = false;
  if (button) engine.Guard([&] { pressed = button->Press(); });
  return pressed;
}

}  // namespace tagalong
