// What the canvas adds over the game's own texts: numbers that stay on one line at any value, a menu
// wallet that keeps clear of the options button, and the feedback on every gain of money.
#include <algorithm>

#include "menu/buttons_scripts.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"
#include "scene/gain_feedback.h"
#include "scene/sounds.h"

namespace tagalong {
using namespace style;

namespace {

// Scales its element down, about its pivot, when the game widens it past the room it has.
class FitWidth : public tg::Behaviour {
 public:
  float room = 0.0f;
  void Update() override {
    const auto* rt = gameObject().GetComponent<tg::RectTransform>();
    if (!rt || rt->sizeDelta.x <= 0.0f) return;
    const float s = std::min(1.0f, room / rt->sizeDelta.x);
    gameObject().transform().localScale = {s, s, 1.0f};
  }
};

void OneLine(tg::Text* t) {
  if (t) t->minFontSize = 0.3f * t->fontSize;
}

void AddFeedback(UiBuilder& ui, tg::Text* counter, tg::GameObject* chip, bool chime, bool carried) {
  tg::GameObject* at = &counter->gameObject();
  auto& f = at->AddComponent<GainFeedback>();
  f.Counter = counter;
  f.Shown = &ui.Label("Counting", at, Rect::Fill(), "", counter->fontSize);
  f.Shown->enabled = false;
  f.Flyer = &ui.Label("Gain", at, Rect::Mid({0, 0}, {500, 110}), "", 72.0f, kAccent);
  f.Flyer->outline = kInk;
  OneLine(f.Flyer);
  f.Flyer->gameObject().SetActive(false);
  f.Chip = chip;
  f.CarriedOverReloads = carried;
  if (chime) {
    f.Sound = &at->AddComponent<tg::AudioSource>();
    f.Sound->clip = CoinsSound();
  }
}

}  // namespace

void BuildGainFeedback(UiBuilder& ui, ButtonsScripts& c) {
  for (tg::Text* t : {c.MenuMoney, c.ShopMoney, c.InGameMoney, c.TimerText, c.AmountOfMultiplyBonus,
                      c.AmountOfTimeBonus, c.CostOfTime, c.CostOfMultiply, c.EarningsPerGameWithoutMultiply,
                      c.EarningsPerGameWithMultiply, c.AmountOfMoneyBonusInfoText, c.MoneyBonusInfoText,
                      c.AmountOfAdditionalTimeBonus, c.AmountOfAdditionalMultiplyBonus})
    OneLine(t);

  // The wallet grows to the right from the left edge, and shrinks before it reaches the options button.
  tg::GameObject& wallet = c.MenuBalance->gameObject();
  auto* rt = wallet.GetComponent<tg::RectTransform>();
  rt->anchorMin = rt->anchorMax = kTopLeft;
  rt->pivot = {0.0f, 0.5f};
  rt->anchoredPosition = {40.0f, -140.0f};
  wallet.AddComponent<FitWidth>().room = 800.0f;
  // Right of the coin, as wide as the chip.
  auto* money = c.MenuMoney->gameObject().GetComponent<tg::RectTransform>();
  money->anchorMin = {0, 0};
  money->anchorMax = {1, 1};
  money->sizeDelta = {-170.0f, -20.0f};
  money->anchoredPosition = {55.0f, 0.0f};

  // The earnings fill their chip left of its coin, however wide the game makes it.
  auto* earnings = c.InGameMoney->gameObject().GetComponent<tg::RectTransform>();
  earnings->anchorMin = {0, 0};
  earnings->anchorMax = {1, 1};
  earnings->sizeDelta = {-145.0f, -20.0f};
  earnings->anchoredPosition = {-52.5f, 0.0f};

  AddFeedback(ui, c.MenuMoney, &wallet, true, true);
  AddFeedback(ui, c.ShopMoney, &c.ShopMoney->gameObject().transform().parent()->gameObject(), true, false);
  AddFeedback(ui, c.InGameMoney, &c.InGameMoneyCounterImage->gameObject(), false, false);
  AddFeedback(ui, c.EarningsPerGameWithoutMultiply, nullptr, true, false);
}

}  // namespace tagalong
