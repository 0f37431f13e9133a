// The clips the controller plays by name. Operations they call are bound with the buttons.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/phrases.h"
#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"
#include "scene/clip_tracks.h"
#include "scene/ui_icons.h"

namespace tagalong {
namespace {

constexpr float kPi = 3.14159265f;

tg::GameObject* Child(tg::Scene& scene, const char* path) { return &Required(scene.Find(path), path); }

tg::Clip Spinner(tg::Scene& scene) {
  tg::Clip spin{"LoadingPanelAnimation", 1.2f, /*loop=*/true, {}, {}};
  tg::Transform* t = &Child(scene, "Canvas/LoadingPanel/Spinner")->transform();
  spin.tracks.push_back(
      [t](float time) { t->localRotation = glm::angleAxis(-time / 1.2f * 2.0f * kPi, tg::Vec3(0, 0, 1)); });
  return spin;
}

// 3, 2, 1, go; the game starts on "go".
tg::Clip Countdown(tg::Scene& scene) {
  tg::Clip clip{"321", kCountdownStart + 0.6f, false, {}, {}};
  tg::GameObject* label = Child(scene, "Canvas/GamePanel/Countdown");
  clip.tracks.push_back([label](float t) {
    label->SetActive(t < kCountdownStart + 0.6f);
    const int second = static_cast<int>(t);
    tg::Text& text = *label->GetComponent<tg::Text>();
    text.text = t >= kCountdownStart ? Say(Phrase::Go) : std::to_string(3 - second);
    text.fontSize = t >= kCountdownStart ? kCountdownCueSize : kCountdownDigitSize;
    const float s = 1.3f - 0.3f * std::min(1.0f, (t - static_cast<float>(second)) * 4.0f);
    label->transform().localScale = {s, s, 1.0f};
  });
  return clip;
}

// Shows the spinning wheel, turns it so that `outcome`'s slice stops under the pointer, then the prize.
// The labels turn back as much as the wheel turns, so they ride round upright. The spin control goes
// at once: one video spins the wheel once, and the result panel says the prize is taken.
tg::Clip WheelSpin(const char* name, int outcome, ButtonsScripts& c, tg::Scene& scene) {
  constexpr float kSpin = 3.5f;
  tg::Clip clip{name, kSpin + 0.4f, false, {}, {}};
  tg::Transform* wheel = &Child(scene, "Canvas/WheelSpinPanel/SpinningWheel")->transform();
  std::vector<tg::Transform*> labels;
  for (int i = 0; i < kWheelSlices; ++i)
    labels.push_back(
        &Child(scene, ("Canvas/WheelSpinPanel/SpinningWheel/Label" + std::to_string(i)).c_str())->transform());
  tg::GameObject* taken = Child(scene, "Canvas/LosePanel/Wheel/WheelPrizeTaken");
  AtStart(clip, [&c] { c.VideoButtonForWheel->SetActive(false); });
  const float goal = 2.0f * kPi * 5.0f + kWheelSliceDegrees * kPi / 180.0f * static_cast<float>(outcome);
  // The prize comes in once, on the first frame past the spin: the player may take it at once, and
  // the clip's last frames must not bring its panel back over the result.
  auto prizeIn = std::make_shared<bool>(false);
  clip.tracks.push_back([&c, wheel, labels, taken, outcome, goal, prizeIn](float t) {
    const float u = std::min(1.0f, t / kSpin);
    const float eased = 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
    const float turn = std::fmod(goal * eased, 2.0f * kPi);
    wheel->localRotation = glm::angleAxis(turn, tg::Vec3(0, 0, 1));
    for (tg::Transform* label : labels) label->localRotation = glm::angleAxis(-turn, tg::Vec3(0, 0, 1));
    const bool spinning = t < kSpin;
    if (!spinning && *prizeIn) return;
    *prizeIn = !spinning;
    c.WheelSpinPanel->SetActive(spinning);
    c.GetWinningPanel->SetActive(!spinning);
    taken->SetActive(!spinning);
    for (size_t i = 0; i < c.WinningPanelItems.size(); ++i)
      c.WinningPanelItems[i]->SetActive(!spinning && static_cast<int>(i) == outcome);
  });
  return clip;
}

}  // namespace

void BuildControllerClips(tg::Scene& scene, ButtonsScripts& c, tg::ClipPlayer& clips) {
  clips.AddClip(Spinner(scene));
  clips.AddClip(Countdown(scene));
  clips.AddClip(PopIn("ModePanelOpen", c.ModePanel));
  tg::GameObject* looks = Child(scene, "Canvas/ShopPanel/LooksTab");
  tg::GameObject* bonuses = Child(scene, "Canvas/ShopPanel/BonusesTab");
  // The tab buttons show which tab is open.
  tg::GameObject* looksButton = Child(scene, "Canvas/ShopPanel/LooksTabButton");
  tg::GameObject* bonusesButton = Child(scene, "Canvas/ShopPanel/BonusesTabButton");
  auto markTab = [looksButton, bonusesButton](bool looksOpen) {
    return [looksButton, bonusesButton, looksOpen](float) {
      for (tg::GameObject* b : {looksButton, bonusesButton}) {
        const bool open = (b == looksButton) == looksOpen;
        b->GetComponent<tg::Image>()->color = open ? style::kBlue : style::kCardLight;
        b->transform().GetChild(1).gameObject().SetActive(open);
      }
    };
  };
  tg::Clip shop = PopIn("OpenShop", c.ShopPanel);
  AtStart(shop, [looks, bonuses] {
    looks->SetActive(true);
    bonuses->SetActive(false);
  });
  shop.tracks.push_back(markTab(true));
  clips.AddClip(std::move(shop));
  tg::Clip toLooks = SwitchTab("OpenPerformances", looks, {bonuses});
  toLooks.tracks.push_back(markTab(true));
  clips.AddClip(std::move(toLooks));
  tg::Clip toBonuses = SwitchTab("OpenBonuses", bonuses, {looks});
  toBonuses.tracks.push_back(markTab(false));
  clips.AddClip(std::move(toBonuses));
  clips.AddClip(PopIn("OpenUniversalMenuPanel", c.UniversalMenuPanel));

  clips.AddClip(Pulse("UPanimation", {c.UParrows[0]}));
  clips.AddClip(Pulse("UPanimationSecond", {c.UParrows[1]}));
  clips.AddClip(Pulse("UPanimationALL", {c.UParrows[0], c.UParrows[1]}));
  clips.AddClip(Flash("NotEnoughMoneyAnim", Child(scene, "Canvas/ShopPanel/NotEnoughMoney"), 1.2f));
  clips.AddClip(Flash("RareSkinPurchase", Child(scene, "Canvas/ShopPanel/RareSkinPurchased"), 1.6f));
  clips.AddClip(Flash("Purchased", Child(scene, "Canvas/ShopPanel/Purchased"), 1.0f));
  clips.AddClip(Shake("CautionTapeShake", c.CautionTape));
  clips.AddClip(PopIn("Kresh2Bonus", c.Kresh2BonusPanel));
  clips.AddClip(Pulse("KreshBonusAnimation", {c.Kresh1Bonus}, 0.6f, 0.05f));

  clips.AddClip(Pulse("LuckyWheelSpinButton", {c.VideoButtonForWheel}, 0.7f, 0.1f));
  const std::array<const char*, 5> outcomes = {"LuckyWheel_X2", "LuckyWheel_X3", "LuckyWheel_100Coins",
                                               "LuckyWheel_Plus15", "LuckyWheel_Plus30"};
  for (size_t i = 0; i < outcomes.size(); ++i) clips.AddClip(WheelSpin(outcomes[i], static_cast<int>(i), c, scene));
}

}  // namespace tagalong
