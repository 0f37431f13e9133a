#include "scene/bindings.h"

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "platform/core/engine.h"
#include "scene/canvas.h"

namespace tagalong {
namespace {

using C = ButtonsScripts;
#define TAGALONG_OP(op) #op, [](C& c) { c.op(); }
#define TAGALONG_OP_ARG(op, arg) #op "(" #arg ")", [](C& c) { c.op(arg); }

}  // namespace

const std::vector<ButtonBinding>& ButtonBindings() {
  static const std::vector<ButtonBinding> bindings = {
      {"Canvas/GDPRPanel/AcceptButton", TAGALONG_OP(AcceptPolicy)},
      {"Canvas/GDPRPanel/PrivacyPolicyButton", TAGALONG_OP(PolicyButton)},
      // The way forward after a failed check: load the scene again, which checks again.
      {"Canvas/NoInternetConnectionPanel/RetryButton", "LoadScene(LowPolyCity_Demo)",
       [](C& c) { c.engine().scenes().Load(kCityScene); }},

      {"Canvas/MenuPanel/PlayButton", TAGALONG_OP(OpenModePanel)},
      {"Canvas/MenuPanel/ShopButton", TAGALONG_OP(OpenShop)},
      {"Canvas/MenuPanel/SettingsButton", TAGALONG_OP(OpenSettingsPanel)},
      {"Canvas/MenuPanel/OurGamesButton0", TAGALONG_OP(OpenPirrup)},
      {"Canvas/MenuPanel/OurGamesButton1", TAGALONG_OP(OpenTavreen)},
      {"Canvas/MenuPanel/BonusMoneyButton0", TAGALONG_OP(OpenMoneyBonusInfoPanel)},
      {"Canvas/MenuPanel/BonusMoneyButton1", TAGALONG_OP(OpenMoneyBonusPanel)},
      {"Canvas/MenuPanel/BonusMoneyButton2", TAGALONG_OP(OpenMoneyBonusInfoPanel)},

      {"Canvas/ModePanel/FirstModeButton", TAGALONG_OP(FirstMode)},
      {"Canvas/ModePanel/SecondModeButton", TAGALONG_OP(SecondMode)},
      {"Canvas/ModePanel/CloseButton", TAGALONG_OP(CloseModePanel)},
      {"Canvas/LosePanel/FinishButton", TAGALONG_OP(SimpleFinish)},

      {"Canvas/ShopPanel/LooksTabButton", TAGALONG_OP(OpenPerformances)},
      {"Canvas/ShopPanel/BonusesTabButton", TAGALONG_OP(OpenBonuses)},
      {"Canvas/ShopPanel/CloseButton", TAGALONG_OP(CloseShop)},

      {"Canvas/UniversalMenuPanel/Card/CloseButton", TAGALONG_OP(CloseUniversalMenuPanel)},
      {"Canvas/UniversalMenuPanel/Card/SettingsPage/MusicOff", TAGALONG_OP_ARG(MusicSettingsButton, 1)},
      {"Canvas/UniversalMenuPanel/Card/SettingsPage/MusicOn", TAGALONG_OP_ARG(MusicSettingsButton, 0)},
      {"Canvas/UniversalMenuPanel/Card/SettingsPage/VibrationOff", TAGALONG_OP_ARG(VibratoinSettingsButton, 1)},
      {"Canvas/UniversalMenuPanel/Card/SettingsPage/VibrationOn", TAGALONG_OP_ARG(VibratoinSettingsButton, 0)},
      {"Canvas/UniversalMenuPanel/Card/OurGamesPage/PirrupButton", TAGALONG_OP(OpenPirrup)},
      {"Canvas/UniversalMenuPanel/Card/OurGamesPage/TavreenButton", TAGALONG_OP(OpenTavreen)},
      {"Canvas/UniversalMenuPanel/Card/OurGamesPage/VkGroupButton", TAGALONG_OP(OpenVkGroup)},
  };
  return bindings;
}

const std::vector<ClipEventBinding>& ClipEventBindings() {
  static const std::vector<ClipEventBinding> bindings = {
      {"321", kCountdownStart, TAGALONG_OP(LestPlay)},
      // Nothing refreshes the shop after the rare look is bought; the end of its clip does.
      {"RareSkinPurchase", 1.6f, TAGALONG_OP(UpdateBalance)},
  };
  return bindings;
}

void BindButtons(tg::Scene& scene, ButtonsScripts& controller) {
  for (const ButtonBinding& b : ButtonBindings()) {
    tg::GameObject* obj = scene.Find(b.button);
    tg::Button& button = Required(obj ? obj->GetComponent<tg::Button>() : nullptr, b.button.c_str());
    button.onClick = tg::Operation{b.operation, [&controller, call = b.call] { call(controller); }};
  }
  tg::ClipPlayer& clips = Required(controller.gameObject().GetComponent<tg::ClipPlayer>(), "clip player of the controller");
  for (const ClipEventBinding& e : ClipEventBindings()) {
    tg::Clip& clip = Required(clips.GetClip(e.clip), e.clip.c_str());
    clip.events.push_back({e.time, tg::Operation{e.operation, [&controller, call = e.call] { call(controller); }}});
  }
}

}  // namespace tagalong
