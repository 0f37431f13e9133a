#include "app/startup_run.h"

#include "menu/buttons_scripts.h"
#include "platform/ui/layout.h"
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

namespace {

// The button a press at this canvas point lands on, on the topmost canvas that catches it.
tg::Button* TopButtonAt(tg::Scene& scene, tg::Vec2 point) {
  const std::vector<tg::GameObject*> roots = scene.roots();
  for (size_t i = roots.size(); i-- > 0;) {
    const tg::Canvas* canvas = roots[i]->GetComponent<tg::Canvas>();
    if (!canvas || !roots[i]->activeInHierarchy()) continue;
    const tg::UiHit hit = tg::CanvasLayout(*roots[i], canvas->referenceSize).HitTest(point);
    if (hit.target) return hit.button;
  }
  return nullptr;
}

}  // namespace

bool PressButton(tg::Engine& engine, const std::string& nameOrPath) {
  tg::Scene* scene = engine.scene();
  tg::GameObject* obj = scene ? scene->Find(nameOrPath) : nullptr;
  tg::Button* button = obj ? obj->GetComponent<tg::Button>() : nullptr;
  // As a finger would: at the button's centre, so whatever covers it there (an ad) takes the press.
  tg::Vec2 centre;
  if (!button || !tg::CanvasCenterOf(*scene, *obj, centre) || TopButtonAt(*scene, centre) != button) return false;
  bool pressed = false;
  engine.Guard([&] { pressed = button->Press(); });
  return pressed;
}

}  // namespace tagalong
