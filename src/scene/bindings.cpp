#include "scene/bindings.h"

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "platform/core/engine.h"

namespace tagalong {

const std::vector<ButtonBinding>& ButtonBindings() {
  static const std::vector<ButtonBinding> bindings = {
      {"Canvas/GDPRPanel/AcceptButton", "AcceptPolicy", [](ButtonsScripts& c) { c.AcceptPolicy(); }},
      {"Canvas/GDPRPanel/PrivacyPolicyButton", "PolicyButton", [](ButtonsScripts& c) { c.PolicyButton(); }},
      // The way forward after a failed check: load the scene again, which checks again.
      {"Canvas/NoInternetConnectionPanel/RetryButton", "LoadScene(LowPolyCity_Demo)",
       [](ButtonsScripts& c) { c.engine().scenes().Load(kCityScene); }},
  };
  return bindings;
}

void BindButtons(tg::Scene& scene, ButtonsScripts& controller) {
  for (const ButtonBinding& b : ButtonBindings()) {
    tg::GameObject* obj = scene.Find(b.button);
    tg::Button& button = Required(obj ? obj->GetComponent<tg::Button>() : nullptr, b.button.c_str());
    button.onClick = tg::Operation{b.operation, [&controller, call = b.call] { call(controller); }};
  }
}

}  // namespace tagalong
