/*
 * Connects the scene's buttons and the controller's clip events to operations of ButtonsScripts.
 * Two constant tables pair a button path, or a clip and a time, with an operation's name and a
 * callable; BindButtons walks them and installs each row as a tg::Operation. A press or a clip
 * event then runs the row's callable on the controller, and purchases that take coins pass through
 * BuyWithFeedback on the way. The canvas and the controller's clips have to be built before
 * binding, and the controller has to outlive both, since the installed operations hold a reference
 * to it.
 */
#include "scene/bindings.h"

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "platform/core/engine.h"
#include "scene/canvas.h"
#include "scene/purchase_feedback.h"

namespace tagalong {
namespace {

using C = ButtonsScripts;
// Expands to two initialisers, the name and the callable, so one macro fills the last two fields
// of a row. TAGALONG_OP(OpenShop) gives "OpenShop" and a lambda calling c.OpenShop().
#define TAGALONG_OP(op) #op, [](C & c) { c.op(); }
// The adjacent literals join into one name: TAGALONG_OP_ARG(Gromby, 1) is recorded as "Gromby(1)".
// The argument is pasted into the lambda as text, so nothing has to be captured.
#define TAGALONG_OP_ARG(op, arg) #op "(" #arg ")", [](C & c) { c.op(arg); }
// A purchase that took money says so. The rare look and Kresh2 go without: each plays a clip of its
// own on purchase ("RareSkinPurchase", "Kresh2Bonus"), and buying Kresh2 pays coins out rather than
// taking them.
#define TAGALONG_BUY(op) #op, [](C & c) { BuyWithFeedback(c, [&c] { c.op(); }); }
// Records the same name as the plain form, such as "Gromby(0)", so the feedback does not show in
// the operation's name. The inner lambda holds c by reference and is meant to be run during the
// call, not kept.
#define TAGALONG_BUY_ARG(op, arg) #op "(" #arg ")", [](C & c) { BuyWithFeedback(c, [&c] { c.op(arg); }); }

}  // namespace

// Built on the first call and kept for the rest of the program, so references to it stay valid.
// The rows hold no controller; it is passed in when a row runs, which lets one table serve every
// scene that is bound.
const std::vector<ButtonBinding>& ButtonBindings() {
  // Paths have to match the scene's object names exactly, or BindButtons stops at that row. The
  // name in a row does not choose what runs, the callable beside it does, so a row with its own
  // lambda needs both kept in step by hand. Several buttons may share an operation, as
  // BonusMoneyButton0 and BonusMoneyButton2 do.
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
      // The locked mode's cover answers a press with a shake.
      {"Canvas/ModePanel/CautionTape", "Play(CautionTapeShake)",
       [](C& c) { PlayControllerClip(c, "CautionTapeShake"); }},
      {"Canvas/LosePanel/FinishButton", TAGALONG_OP(SimpleFinish)},
      {"Canvas/LosePanel/ButtonOfMultiplyBalance", TAGALONG_OP(Multiply)},
      {"Canvas/LosePanel/Wheel/VideoButtonForWheel", TAGALONG_OP(LuckyWheel)},
      {"Canvas/GetWinningPanel/TakePrizeButton", TAGALONG_OP(GetLuckyWheelBonus)},
      {"Canvas/UniversalMenuPanel/Card/MoneyBonusPage/GetMoneyBonusButton", TAGALONG_OP(GetMoneyBonus)},

      {"Canvas/MenuPanel/UpgradePanel0", TAGALONG_OP(MultiplyBoost)},
      {"Canvas/MenuPanel/UpgradePanel1", TAGALONG_OP(TimeBoost)},

      {"Canvas/ShopPanel/LooksTabButton", TAGALONG_OP(OpenPerformances)},
      {"Canvas/ShopPanel/BonusesTabButton", TAGALONG_OP(OpenBonuses)},
      {"Canvas/ShopPanel/CloseButton", TAGALONG_OP(CloseShop)},
      // Look cards: 0 buys, 1 wears; look 0 is never sold, both its controls wear it.
      {"Canvas/ShopPanel/LooksTab/LookCard0/Buy", TAGALONG_OP(Tumo)},
      {"Canvas/ShopPanel/LooksTab/LookCard0/Wear", TAGALONG_OP(Tumo)},
      {"Canvas/ShopPanel/LooksTab/LookCard1/Buy", TAGALONG_BUY_ARG(Gromby, 0)},
      {"Canvas/ShopPanel/LooksTab/LookCard1/Wear", TAGALONG_OP_ARG(Gromby, 1)},
      {"Canvas/ShopPanel/LooksTab/LookCard2/Buy", TAGALONG_BUY_ARG(Sulka, 0)},
      {"Canvas/ShopPanel/LooksTab/LookCard2/Wear", TAGALONG_OP_ARG(Sulka, 1)},
      {"Canvas/ShopPanel/LooksTab/LookCard3/Buy", TAGALONG_BUY_ARG(Drobin, 0)},
      {"Canvas/ShopPanel/LooksTab/LookCard3/Wear", TAGALONG_OP_ARG(Drobin, 1)},
      {"Canvas/ShopPanel/LooksTab/LookCard4/Buy", TAGALONG_BUY_ARG(Bumbarello, 0)},
      {"Canvas/ShopPanel/LooksTab/LookCard4/Wear", TAGALONG_OP_ARG(Bumbarello, 1)},
      {"Canvas/ShopPanel/LooksTab/LookCard5/Buy", TAGALONG_BUY_ARG(Zemblaxo, 0)},
      {"Canvas/ShopPanel/LooksTab/LookCard5/Wear", TAGALONG_OP_ARG(Zemblaxo, 1)},
      {"Canvas/ShopPanel/LooksTab/LookCard6/Buy", TAGALONG_BUY_ARG(Trinkeel, 0)},
      {"Canvas/ShopPanel/LooksTab/LookCard6/Wear", TAGALONG_OP_ARG(Trinkeel, 1)},
      {"Canvas/ShopPanel/LooksTab/RareCardFrame/LookCard7/Buy", TAGALONG_OP_ARG(Rare, 0)},
      {"Canvas/ShopPanel/LooksTab/RareCardFrame/LookCard7/Wear", TAGALONG_OP_ARG(Rare, 1)},
      {"Canvas/ShopPanel/BonusesTab/BonusCard_Rector/Buy", TAGALONG_BUY(Rector)},
      {"Canvas/ShopPanel/BonusesTab/BonusCard_Teacher/Buy", TAGALONG_BUY(Teacher)},
      {"Canvas/ShopPanel/BonusesTab/BonusCard_SulkaBonus/Buy", TAGALONG_BUY(SulkaBonus)},
      {"Canvas/ShopPanel/BonusesTab/BonusCard_ZemblaxoBonus/Buy", TAGALONG_BUY(ZemblaxoBonus)},
      {"Canvas/ShopPanel/BonusesTab/BonusCard_Kresh1/Buy", TAGALONG_BUY(Kresh1)},
      {"Canvas/ShopPanel/BonusesTab/BonusCard_Kresh2/Buy", TAGALONG_OP(Kresh2)},
      {"Canvas/Kresh2BonusPanel/CloseButton", TAGALONG_OP(CloseKresh2Bonus)},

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

// The time comes before the macro, which supplies the name and the callable. LestPlay runs 3
// seconds into "321", through the constant shared with the canvas, and UpdateBalance 1.6 seconds
// into "RareSkinPurchase"; a change to that clip's length means looking at this number again.
const std::vector<ClipEventBinding>& ClipEventBindings() {
  static const std::vector<ClipEventBinding> bindings = {
      {"321", kCountdownStart, TAGALONG_OP(LestPlay)},
      // Nothing refreshes the shop after the rare look is bought; the end of its clip does.
      {"RareSkinPurchase", 1.6f, TAGALONG_OP(UpdateBalance)},
  };
  return bindings;
}

// Works through the tables in order and stops at the first missing target, so the rows before it
// are already bound when the exception leaves.
void BindButtons(tg::Scene& scene, ButtonsScripts& controller) {
  for (const ButtonBinding& b : ButtonBindings()) {
    tg::GameObject* obj = scene.Find(b.button);
    // A missing object and an object without a Button both reach Required as null and are reported
    // by the same path.
    tg::Button& button = Required(obj ? obj->GetComponent<tg::Button>() : nullptr, b.button.c_str());
    // Assigning replaces any earlier handler, so binding a button again still gives one call per
    // press. The callable is copied into the lambda, while the controller is captured by
    // reference.
    button.onClick = tg::Operation{b.operation, [&controller, call = b.call] { call(controller); }};
  }
  tg::ClipPlayer& clips =
      Required(controller.gameObject().GetComponent<tg::ClipPlayer>(), "clip player of the controller");
  for (const ClipEventBinding& e : ClipEventBindings()) {
    // A reference, not a copy: the event has to be added to the clip the player holds.
    tg::Clip& clip = Required(clips.GetClip(e.clip), e.clip.c_str());
    // Unlike onClick, events are appended. Binding the same clips twice would run LestPlay twice
    // at 3 seconds, so this is to be called once for each set of clips built.
    clip.events.push_back({e.time, tg::Operation{e.operation, [&controller, call = e.call] { call(controller); }}});
  }
}

}  // namespace tagalong
