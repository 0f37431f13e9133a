// The in-game display (timer, money counter, prize badges, Kresh progress, countdown, joystick) and
// what follows a game: the result panel with the lucky-wheel offer, the wheel and prize panels, and
// the Kresh2 reward panel.
#include <cmath>
#include <string>

#include "menu/buttons_scripts.h"
#include "platform/ui/joystick.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"

namespace tagalong {
using namespace style;

namespace {

// Wheel outcomes in the order of their clips.
const char* const kPrizeLabels[5] = {"X2", "X3", "+100", "+15 с", "+30 с"};
const tg::Vec4 kPrizeColours[5] = {kBlue, kRed, kAccent, kGreen, {0.6f, 0.35f, 0.85f, 1.0f}};

void BuildHud(UiBuilder& ui, tg::GameObject* game, ButtonsScripts& c) {
  // The scene's layout fits one digit; the game widens the backgrounds and moves the badges out.
  ui.Panel("Clock", game, Rect::At(kTopLeft, {60, -232}, {90, 90}), kBlue, true, "circle");
  c.TimerImage = &ui.Panel("TimerImage", game, Rect::At(kTopLeft, {110, -232}, {276.3f, 170}, {0, 0.5f}), kChip);
  c.TimerText = &ui.Label("TimerText", &c.TimerImage->gameObject(), Rect::Fill(), "0", 96.0f);
  c.TimerBonusPanel = &ui.Panel("TimerBonusPanel", game, Rect::At(kTopLeft, {468.9f, -232}, {140, 110}), kAccent, false);
  c.AmountOfAdditionalTimeBonus =
      &ui.Label("AmountOfAdditionalTimeBonus", &c.TimerBonusPanel->gameObject(), Rect::Fill(), "+0", 56.0f, kInk);

  c.InGameMoneyCounterImage =
      &ui.Panel("InGameMoneyCounterImage", game, Rect::At(kTopRight, {-30, -232}, {277.96f, 170}, {1, 0.5f}), kChip);
  ui.Panel("Coin", &c.InGameMoneyCounterImage->gameObject(), Rect::At(kRight, {-70, 0}, {90, 90}), kAccent, true,
           "circle");
  c.InGameMoney = &ui.Label("InGameMoney", &c.InGameMoneyCounterImage->gameObject(), Rect::At(kCentre, {-40, 0}, {400, 160}),
                            "0", 96.0f);
  c.MoneyBonusPanel =
      &ui.Panel("MoneyBonusPanel", game, Rect::At(kTopRight, {-391.3f, -231.998f}, {140, 110}), kAccent, false);
  c.AmountOfAdditionalMultiplyBonus =
      &ui.Label("AmountOfAdditionalMultiplyBonus", &c.MoneyBonusPanel->gameObject(), Rect::Fill(), "X1", 56.0f, kInk);

  // Sixteen cells, coloured one per follower while the Kresh bonus is owned.
  c.Kresh1Bonus = &ui.Panel("Kresh1Bonus", game, Rect::At(kTop, {0, -420}, {940, 90}), kChip, false).gameObject();
  for (int i = 0; i < 16; ++i)
    ui.Panel("Cell" + std::to_string(i), c.Kresh1Bonus, Rect::At(kLeft, {45.0f + 56.6f * i, 0}, {46, 60}), kGrey);
}

// Dark disc, light rim, light knob with a dark rim: it reads on a cream plaza and on asphalt.
void BuildJoystick(UiBuilder& ui, tg::GameObject* game, ButtonsScripts& c) {
  tg::Image& base = ui.Panel("Joystick", game, Rect::At(kBottom, {0, 360}, {420, 420}), {0.05f, 0.07f, 0.12f, 0.4f},
                             true, "circle");
  ui.Panel("Rim", &base.gameObject(), Rect::Fill(), {1, 1, 1, 0.85f}, true, "ring");
  tg::Image& handle = ui.Panel("Handle", &base.gameObject(), Rect::Mid({0, 0}, {180, 180}), {1, 1, 1, 0.95f}, true, "circle");
  ui.Panel("Rim", &handle.gameObject(), Rect::Fill(), {0.05f, 0.07f, 0.12f, 0.7f}, true, "ring");
  auto& stick = base.gameObject().AddComponent<tg::FixedJoystick>();
  stick.handle = &handle.gameObject();
  c.Joystick = &base.gameObject();
}

void BuildWheelOffer(UiBuilder& ui, tg::GameObject* lose, ButtonsScripts& c) {
  tg::GameObject* block = &ui.Node("Wheel", lose, Rect::Mid({0, -260}, {520, 520}));
  ui.Panel("WheelPicture", block, Rect::Fill(), kAccent, true, "circle");
  // Covers the locked share of the wheel: 1 covers all of it.
  c.WheelBlockPanel = &ui.Panel("WheelBlockPanel", block, Rect::Fill(), {0.1f, 0.12f, 0.2f, 0.9f}, true, "circle");
  // Over the cover, light with a dark rim: they read on the open and on the locked share.
  for (int i = 0; i < 5; ++i) {
    const float a = 1.2566371f * static_cast<float>(i);
    ui.Label("Prize" + std::to_string(i), block, Rect::Mid({150.0f * std::sin(a), 150.0f * std::cos(a)}, {200, 80}),
             kPrizeLabels[i], 48.0f).outline = kInk;
  }
  c.WheelPercentage = &ui.Label("WheelPercentage", block, Rect::Mid({0, -20}, {300, 110}), "0%", 72.0f);
  // In the percentage's place, low enough to leave the two side prizes above it readable.
  c.VideoButtonForWheel = &ui.ButtonWithLabel("VideoButtonForWheel", block, Rect::Mid({0, -20}, {440, 90}),
                                              "Крутить колесо", kGreen, false, 44.0f).gameObject();
  tg::Image& offline = ui.Panel("WheelNoInternetConnection", block, Rect::Mid({0, -25}, {600, 90}), kRed, false);
  ui.Label("Text", &offline.gameObject(), Rect::Fill(), "Нет видео, попробуй позже", 40.0f);
  c.WheelNoInternetConnection = &offline.gameObject();
}

}  // namespace

void BuildGameCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  c.GamePanel = &ui.Node("GamePanel", canvas, Rect::Fill(), false);
  BuildHud(ui, c.GamePanel, c);
  BuildJoystick(ui, c.GamePanel, c);
  tg::Text& countdown = ui.Label("Countdown", c.GamePanel, Rect::Mid({0, 200}, {1040, 400}), "3", kCountdownDigitSize, kAccent);
  countdown.outline = kInk;
  countdown.gameObject().SetActive(false);
}

void BuildResultCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  c.LosePanel = &ui.Backdrop("LosePanel", canvas, kDim).gameObject();
  tg::GameObject* lose = c.LosePanel;
  ui.Panel("Card", lose, Rect::Mid({0, 0}, {960, 1560}), kCard);
  ui.Label("Title", lose, Rect::Mid({0, 640}, {900, 120}), "Время вышло!", 84.0f, kAccent);
  ui.Label("EarnedLabel", lose, Rect::Mid({0, 510}, {900, 80}), "Заработано", 52.0f);
  c.EarningsPerGameWithoutMultiply = &ui.Label("EarningsPerGameWithoutMultiply", lose, Rect::Mid({0, 390}, {700, 160}),
                                               "0", 140.0f);
  // Hidden until a rewarded video is ready: the result panel's per-frame step brings it in.
  tg::Button& triple = ui.ButtonWithLabel("ButtonOfMultiplyBalance", lose, Rect::Mid({0, 200}, {680, 170}),
                                          "", kAccent, false, 52.0f);
  c.ButtonOfMultiplyBalance = &triple.gameObject();
  // The label child reads as "×3 за видео: N".
  ui.Label("Offer", c.ButtonOfMultiplyBalance, Rect::At(kCentre, {-110, 0}, {420, 150}), "×3 за видео:", 48.0f, kInk);
  c.EarningsPerGameWithMultiply =
      &ui.Label("EarningsPerGameWithMultiply", c.ButtonOfMultiplyBalance, Rect::At(kCentre, {200, 0}, {220, 150}), "0",
                64.0f, kInk);
  BuildWheelOffer(ui, lose, c);
  ui.ButtonWithLabel("FinishButton", lose, Rect::Mid({0, -650}, {560, 160}), "Забрать", kGreen, true, 64.0f);

  c.WheelSpinPanel = &ui.Backdrop("WheelSpinPanel", canvas, kDim).gameObject();
  tg::GameObject* spinner = &ui.Node("SpinningWheel", c.WheelSpinPanel, Rect::Mid({0, 100}, {800, 800}));
  for (int i = 0; i < 5; ++i) {
    const float a = 1.2566371f * static_cast<float>(i);
    tg::Image& seg = ui.Panel("Segment" + std::to_string(i), spinner,
                              Rect::Mid({250.0f * std::sin(a), 250.0f * std::cos(a)}, {260, 260}), kPrizeColours[i],
                              true, "circle");
    ui.Label("Text", &seg.gameObject(), Rect::Fill(), kPrizeLabels[i], 64.0f).outline = kInk;
  }
  ui.Panel("Pointer", c.WheelSpinPanel, Rect::Mid({0, 560}, {80, 120}), kWhite, true, "rect");

  c.GetWinningPanel = &ui.Backdrop("GetWinningPanel", canvas, kDim).gameObject();
  ui.Panel("Card", c.GetWinningPanel, Rect::Mid({0, 0}, {900, 900}), kCard);
  ui.Label("Title", c.GetWinningPanel, Rect::Mid({0, 320}, {860, 120}), "Твой приз!", 84.0f, kAccent);
  for (int i = 0; i < 5; ++i) {
    tg::Image& item = ui.Panel("Prize" + std::to_string(i), c.GetWinningPanel, Rect::Mid({0, 40}, {360, 360}),
                               kPrizeColours[i], false, "circle");
    ui.Label("Text", &item.gameObject(), Rect::Fill(), kPrizeLabels[i], 110.0f).outline = kInk;
    c.WinningPanelItems.push_back(&item.gameObject());
  }
  ui.ButtonWithLabel("TakePrizeButton", c.GetWinningPanel, Rect::Mid({0, -320}, {520, 160}), "Забрать", kGreen, true,
                     64.0f);

  c.Kresh2BonusPanel = &ui.Backdrop("Kresh2BonusPanel", canvas, kDim).gameObject();
  ui.Panel("Card", c.Kresh2BonusPanel, Rect::Mid({0, 0}, {900, 800}), kCard);
  ui.Label("Title", c.Kresh2BonusPanel, Rect::Mid({0, 240}, {860, 120}), "Клёпа с тобой!", 80.0f, kAccent);
  ui.Label("Reward", c.Kresh2BonusPanel, Rect::Mid({0, 40}, {860, 160}), "+1000 монет", 110.0f);
  ui.ButtonWithLabel("CloseButton", c.Kresh2BonusPanel, Rect::Mid({0, -250}, {480, 160}), "Отлично", kGreen, true,
                     60.0f);
}

}  // namespace tagalong
