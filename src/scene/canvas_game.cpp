// The in-game display (timer, money counter, prize badges, Kresh progress, countdown, joystick) and
// what follows a game: the result panel with the lucky-wheel offer, the wheel and prize panels, and
// the Kresh2 reward panel.
#include <cmath>
#include <string>

#include "app/phrases.h"
#include "menu/buttons_scripts.h"
#include "platform/ui/joystick.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"
#include "scene/follower_count.h"
#include "scene/ui_icons.h"

namespace tagalong {
using namespace style;

namespace {

// Timer and earnings told apart by colour and icon: a blue chip with a clock on the left, a gold one
// with a coin on the right; the followers met count under the timer.
constexpr tg::Vec4 kTimerChip{0.08f, 0.2f, 0.5f, 0.85f};
constexpr tg::Vec4 kMoneyChip{0.36f, 0.22f, 0.02f, 0.85f};
constexpr tg::Vec4 kMetChip{0.06f, 0.3f, 0.14f, 0.85f};

void BuildHud(UiBuilder& ui, tg::GameObject* game, ButtonsScripts& c) {
  // The scene's layout fits one digit; the game widens the backgrounds and moves the badges out.
  c.TimerImage = &ui.Panel("TimerImage", game, Rect::At(kTopLeft, {110, -232}, {276.3f, 170}, {0, 0.5f}), kTimerChip);
  tg::GameObject* timer = &c.TimerImage->gameObject();
  Icon(ui, "Clock", timer, Rect::At(kLeft, {70, 0}, {110, 110}), ClockIcon());
  // Right of the clock, however wide the chip grows.
  c.TimerText = &ui.Label("TimerText", timer, {{0, 0}, {1, 1}, {60, 0}, {-120, 0}}, "0", 96.0f);
  c.TimerBonusPanel =
      &ui.Panel("TimerBonusPanel", game, Rect::At(kTopLeft, {468.9f, -232}, {140, 110}), kAccent, false);
  c.AmountOfAdditionalTimeBonus =
      &ui.Label("AmountOfAdditionalTimeBonus", &c.TimerBonusPanel->gameObject(), Rect::Fill(), "+0", 56.0f, kInk);

  c.InGameMoneyCounterImage = &ui.Panel("InGameMoneyCounterImage", game,
                                        Rect::At(kTopRight, {-30, -232}, {277.96f, 170}, {1, 0.5f}), kMoneyChip);
  Icon(ui, "Coin", &c.InGameMoneyCounterImage->gameObject(), Rect::At(kRight, {-70, 0}, {110, 110}), CoinIcon());
  c.InGameMoney = &ui.Label("InGameMoney", &c.InGameMoneyCounterImage->gameObject(),
                            Rect::At(kCentre, {-40, 0}, {400, 160}), "0", 96.0f);
  c.MoneyBonusPanel =
      &ui.Panel("MoneyBonusPanel", game, Rect::At(kTopRight, {-391.3f, -231.998f}, {140, 110}), kAccent, false);
  c.AmountOfAdditionalMultiplyBonus =
      &ui.Label("AmountOfAdditionalMultiplyBonus", &c.MoneyBonusPanel->gameObject(), Rect::Fill(), "X1", 56.0f, kInk);

  tg::Image& met = ui.Panel("FollowerCount", game, Rect::At(kTopLeft, {110, -385}, {250, 110}, {0, 0.5f}), kMetChip);
  Icon(ui, "Figure", &met.gameObject(), Rect::At(kLeft, {50, 0}, {80, 80}), FollowerIcon());
  met.gameObject().AddComponent<FollowerCount>().text =
      &ui.Label("Count", &met.gameObject(), {{0, 0}, {1, 1}, {45, 0}, {-110, 0}}, "0", 72.0f);

  // Sixteen cells, coloured one per follower while the Kresh bonus is owned.
  c.Kresh1Bonus = &ui.Panel("Kresh1Bonus", game, Rect::At(kTop, {0, -520}, {940, 90}), kChip, false).gameObject();
  for (int i = 0; i < 16; ++i)
    ui.Panel("Cell" + std::to_string(i), c.Kresh1Bonus, Rect::At(kLeft, {45.0f + 56.6f * i, 0}, {46, 60}), kGrey);
}

// Dark disc, light rim, light knob with a dark rim: it reads on a cream plaza and on asphalt.
void BuildJoystick(UiBuilder& ui, tg::GameObject* game, ButtonsScripts& c) {
  tg::Image& base =
      ui.Panel("Joystick", game, Rect::At(kBottom, {0, 360}, {420, 420}), {0.05f, 0.07f, 0.12f, 0.4f}, true, "circle");
  ui.Panel("Rim", &base.gameObject(), Rect::Fill(), {1, 1, 1, 0.85f}, true, "ring");
  tg::Image& handle =
      ui.Panel("Handle", &base.gameObject(), Rect::Mid({0, 0}, {180, 180}), {1, 1, 1, 0.95f}, true, "circle");
  ui.Panel("Rim", &handle.gameObject(), Rect::Fill(), {0.05f, 0.07f, 0.12f, 0.7f}, true, "ring");
  auto& stick = base.gameObject().AddComponent<tg::FixedJoystick>();
  stick.handle = &handle.gameObject();
  c.Joystick = &base.gameObject();
}

// Label i sits on slice i, `radius` from the wheel's centre at `centre`.
Rect OnSlice(int i, tg::Vec2 centre, float radius, tg::Vec2 size) {
  const float a = kWheelSliceDegrees * static_cast<float>(i) * 3.14159265f / 180.0f;
  return Rect::Mid(centre + radius * tg::Vec2(std::sin(a), std::cos(a)), size);
}

void BuildWheelOffer(UiBuilder& ui, tg::GameObject* lose, ButtonsScripts& c) {
  ui.Label("WheelCaption", lose, Rect::Mid({0, 60}, {900, 70}), Say(Phrase::WheelCaption), 40.0f);
  // The disc on top, and below it the strip that tells the wheel's state: the spin, no video, or
  // the prize taken.
  tg::GameObject* block = &ui.Node("Wheel", lose, Rect::Mid({0, -300}, {760, 600}));
  const tg::Vec2 disc{0, 50};
  const tg::Vec2 strip{0, -255};
  Icon(ui, "WheelPicture", block, Rect::Mid(disc, {520, 520}), WheelPicture());
  // Covers the locked share of the wheel: 1 covers all of it. The slices show dimly through it.
  c.WheelBlockPanel =
      &ui.Panel("WheelBlockPanel", block, Rect::Mid(disc, {520, 520}), {0.06f, 0.07f, 0.12f, 0.75f}, true, "circle");
  // Over the cover, light with a dark rim: they read on the open and on the locked share.
  for (int i = 0; i < kWheelSlices; ++i)
    ui.Label("Prize" + std::to_string(i), block, OnSlice(i, disc, 165.0f, {180, 76}), PrizeLabel(i), 56.0f).outline =
        kInk;
  ui.Panel("Hub", block, Rect::Mid(disc, {150, 150}), kCard, true, "circle");
  c.WheelPercentage = &ui.Label("WheelPercentage", block, Rect::Mid(disc, {140, 80}), "0%", 50.0f);
  c.VideoButtonForWheel = &ui.ButtonWithLabel("VideoButtonForWheel", block, Rect::Mid(strip, {520, 90}),
                                              Say(Phrase::SpinWheel), kGreen, false, 44.0f)
                               .gameObject();
  tg::Image& offline = ui.Panel("WheelNoInternetConnection", block, Rect::Mid(strip, {640, 90}), kRed, false);
  ui.Label("Text", &offline.gameObject(), Rect::Fill(), Say(Phrase::NoVideoTryLater), 40.0f);
  c.WheelNoInternetConnection = &offline.gameObject();
  tg::Image& done = ui.Panel("WheelPrizeTaken", block, Rect::Mid(strip, {760, 90}), kCardLight, false);
  ui.Label("Text", &done.gameObject(), Rect::Fill(), Say(Phrase::PrizeTaken), 32.0f);
}

}  // namespace

void BuildGameCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  c.GamePanel = &ui.Node("GamePanel", canvas, Rect::Fill(), false);
  BuildHud(ui, c.GamePanel, c);
  BuildJoystick(ui, c.GamePanel, c);
  tg::Text& countdown =
      ui.Label("Countdown", c.GamePanel, Rect::Mid({0, 200}, {1040, 400}), "3", kCountdownDigitSize, kAccent);
  countdown.outline = kInk;
  countdown.gameObject().SetActive(false);
}

void BuildResultCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  c.LosePanel = &ui.Backdrop("LosePanel", canvas, kDim).gameObject();
  tg::GameObject* lose = c.LosePanel;
  ui.Panel("Card", lose, Rect::Mid({0, 0}, {960, 1560}), kCard);
  ui.Label("Title", lose, Rect::Mid({0, 640}, {900, 120}), Say(Phrase::TimeUp), 84.0f, kAccent);
  ui.Label("EarnedLabel", lose, Rect::Mid({0, 510}, {900, 80}), Say(Phrase::Earned), 52.0f);
  c.EarningsPerGameWithoutMultiply =
      &ui.Label("EarningsPerGameWithoutMultiply", lose, Rect::Mid({0, 390}, {700, 160}), "0", 140.0f);
  // Hidden until a rewarded video is ready: the result panel's per-frame step brings it in.
  tg::Button& triple =
      ui.ButtonWithLabel("ButtonOfMultiplyBalance", lose, Rect::Mid({0, 200}, {680, 170}), "", kAccent, false, 52.0f);
  c.ButtonOfMultiplyBalance = &triple.gameObject();
  // The label child reads as "×3 for a video: N".
  ui.Label("Offer", c.ButtonOfMultiplyBalance, Rect::At(kCentre, {-110, 0}, {420, 150}), Say(Phrase::TripleForVideo),
           48.0f, kInk);
  c.EarningsPerGameWithMultiply = &ui.Label("EarningsPerGameWithMultiply", c.ButtonOfMultiplyBalance,
                                            Rect::At(kCentre, {200, 0}, {220, 150}), "0", 64.0f, kInk);
  BuildWheelOffer(ui, lose, c);
  ui.ButtonWithLabel("FinishButton", lose, Rect::Mid({0, -690}, {560, 150}), Say(Phrase::Take), kGreen, true, 64.0f);

  // The slices turn; their labels ride along upright (the spin clip keeps them so).
  c.WheelSpinPanel = &ui.Backdrop("WheelSpinPanel", canvas, kDim).gameObject();
  tg::GameObject* spinner = &ui.Node("SpinningWheel", c.WheelSpinPanel, Rect::Mid({0, 100}, {800, 800}));
  Icon(ui, "Slices", spinner, Rect::Fill(), WheelPicture());
  for (int i = 0; i < kWheelSlices; ++i)
    ui.Label("Label" + std::to_string(i), spinner, OnSlice(i, {0, 0}, 250.0f, {260, 110}), PrizeLabel(i), 80.0f)
        .outline = kInk;
  ui.Panel("Hub", spinner, Rect::Mid({0, 0}, {170, 170}), kCard, true, "circle");
  Icon(ui, "Pointer", c.WheelSpinPanel, Rect::Mid({0, 520}, {110, 110}), PointerIcon());

  // One page per prize: its slice's colour and label, and what it does.
  const Phrase effects[kWheelSlices] = {Phrase::PrizeDouble, Phrase::PrizeTriple, Phrase::PrizeHundred,
                                        Phrase::PrizePlus15, Phrase::PrizePlus30};
  c.GetWinningPanel = &ui.Backdrop("GetWinningPanel", canvas, kDim).gameObject();
  ui.Panel("Card", c.GetWinningPanel, Rect::Mid({0, 0}, {900, 900}), kCard);
  ui.Label("Title", c.GetWinningPanel, Rect::Mid({0, 320}, {860, 120}), Say(Phrase::YourPrize), 84.0f, kAccent);
  for (int i = 0; i < kWheelSlices; ++i) {
    tg::GameObject* item =
        &ui.Node("Prize" + std::to_string(i), c.GetWinningPanel, Rect::Mid({0, 0}, {860, 560}), false);
    tg::Image& disc = ui.Panel("Disc", item, Rect::Mid({0, 60}, {320, 320}), kPrizeColours[i], true, "circle");
    ui.Label("Text", &disc.gameObject(), Rect::Fill(), PrizeLabel(i), 110.0f).outline = kInk;
    ui.Label("Effect", item, Rect::Mid({0, -180}, {860, 70}), Say(effects[i]), 48.0f);
    c.WinningPanelItems.push_back(item);
  }
  ui.ButtonWithLabel("TakePrizeButton", c.GetWinningPanel, Rect::Mid({0, -320}, {520, 160}), Say(Phrase::Take), kGreen,
                     true, 64.0f);

  c.Kresh2BonusPanel = &ui.Backdrop("Kresh2BonusPanel", canvas, kDim).gameObject();
  ui.Panel("Card", c.Kresh2BonusPanel, Rect::Mid({0, 0}, {900, 800}), kCard);
  ui.Label("Title", c.Kresh2BonusPanel, Rect::Mid({0, 240}, {860, 120}), Say(Phrase::KlyopaWithYou), 80.0f, kAccent);
  ui.Label("Reward", c.Kresh2BonusPanel, Rect::Mid({0, 40}, {860, 160}), Say(Phrase::ThousandCoins), 110.0f);
  ui.ButtonWithLabel("CloseButton", c.Kresh2BonusPanel, Rect::Mid({0, -250}, {480, 160}), Say(Phrase::Great), kGreen,
                     true, 60.0f);
}

}  // namespace tagalong
