/*
 * Tells when the game has finished starting and presses its buttons from code. A press turns the
 * name into the buttons it could mean, insists on exactly one, then asks the canvas hit test what
 * lies at that button's centre, so a covered button is refused and not pressed behind the cover.
 * Refusals leave through one helper that records the reason. Nothing is kept between calls: each
 * answer comes from the scene as it is then.
 */
#include "app/startup_run.h"

#include <vector>

#include "menu/buttons_scripts.h"
#include "platform/core/quote.h"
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
  // A missing panel counts as not shown, so without a LoadingPanel the menu counts as usable.
  return shown(c->GDPRPanel) || shown(c->NoInternetConnectionPanel) || !shown(c->LoadingPanel);
}

namespace {

std::string PathOf(const tg::GameObject& object) {
  std::string path = object.name();
  for (const tg::Transform* t = object.transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

// The buttons a name or path can mean that a player could press now.
std::vector<tg::Button*> PressableButtons(tg::Scene& scene, const std::string& nameOrPath) {
  std::vector<tg::GameObject*> named;
  // A slash makes it a path, looked up for at most one object; a bare name gathers every object
  // that bears it, shown or not, and the filter below drops the unusable.
  if (nameOrPath.find('/') != std::string::npos) {
    if (tg::GameObject* o = scene.Find(nameOrPath)) named.push_back(o);
  } else {
    for (const auto& o : scene.objects())
      if (o->name() == nameOrPath) named.push_back(o.get());
  }
  std::vector<tg::Button*> pressable;
  for (tg::GameObject* o : named)
    if (auto* b = o->GetComponent<tg::Button>(); b && b->isActiveAndEnabled() && b->interactable)
      pressable.push_back(b);
  return pressable;
}

bool Refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

}  // namespace

bool PressButton(tg::Engine& engine, const std::string& nameOrPath, std::string* why) {
  tg::Scene* scene = engine.scene();
  const std::string quoted = tg::Quoted(nameOrPath);
  if (!scene) return Refuse(why, "no scene is loaded");
  const std::vector<tg::Button*> buttons = PressableButtons(*scene, nameOrPath);
  if (buttons.empty()) return Refuse(why, "no shown, enabled button " + quoted);
  if (buttons.size() > 1) {
    std::string paths;
    for (const tg::Button* b : buttons) paths += (paths.empty() ? "" : ", ") + PathOf(b->gameObject());
    return Refuse(why, quoted + " names " + std::to_string(buttons.size()) + " shown buttons: " + paths);
  }
  tg::Button* button = buttons.front();
  tg::Vec2 centre;
  if (!tg::CanvasCenterOf(*scene, button->gameObject(), centre))
    return Refuse(why, quoted + " is not on a shown canvas");
  const tg::UiHit hit = tg::HitAt(*scene, centre);
  if (hit.button != button) {
    // Names the covering button if there is one, else the plain object that was hit.
    const tg::GameObject* cover = hit.button ? &hit.button->gameObject() : hit.object;
    return Refuse(why,
                  quoted + " is covered by " + (cover ? PathOf(*cover) : std::string("nothing that takes a press")));
  }
  bool pressed = false;
  // Starts false, so a press that never completes inside Guard is reported as having done nothing.
  engine.Guard([&] { pressed = button->Press(); });
  return pressed || Refuse(why, quoted + " did nothing when pressed");
}

}  // namespace tagalong
