// The menu over the city: wallet, play button, upgrades, shop and settings, money bonus, our games;
// and the mode panel.
#include <memory>
#include <string>

#include "app/phrases.h"
#include "menu/buttons_scripts.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"
#include "scene/ui_icons.h"

namespace tagalong {
using namespace style;

namespace {

// One upgrade panel; the panel itself is its buy button.
void BuildUpgrade(UiBuilder& ui, tg::GameObject* menu, ButtonsScripts& c, int index, float x, const char* title,
                  tg::Text*& cost, tg::Text*& amount) {
  const std::string n = std::to_string(index);
  tg::Image& panel = ui.Panel("UpgradePanel" + n, menu, Rect::At(kBottom, {x, 700}, {460, 240}), kCard);
  tg::GameObject* p = &panel.gameObject();
  p->AddComponent<tg::Button>();
  c.MultiplyAndTimeBoostsPanels.push_back(p);
  // The icon is what the shop refresh tints: as painted when the upgrade is offered, grey when not.
  tg::Image& icon = Icon(ui, index == 0 ? "Coin" : "Clock", p, Rect::At(kLeft, {80, 10}, {110, 110}),
                         index == 0 ? CoinIcon() : ClockIcon());
  c.CoinAndClock.push_back(&icon);
  ui.Label("Title", p, Rect::At(kTop, {40, -40}, {340, 60}), title, 40.0f);
  amount = &ui.Label("Amount", p, Rect::At(kCentre, {60, 10}, {300, 80}), "", 60.0f);
  // The price, after a coin.
  Icon(ui, "PriceCoin", p, Rect::At(kBottom, {-72, 40}, {52, 52}), CoinIcon());
  cost = &ui.Label("Cost", p, Rect::At(kBottom, {90, 40}, {250, 60}), "", 44.0f, kAccent);
  cost->align = tg::Text::Align::Left;
  // On the card's corner, above the title line.
  tg::Image& arrow = ui.Panel("UpArrow", p, Rect::At(kTopRight, {-12, -12}, {64, 64}), kGreen, false, "circle");
  ui.Label("Plus", &arrow.gameObject(), Rect::Fill(), "+", 52.0f);
  c.UParrows.push_back(&arrow.gameObject());
}

}  // namespace

void BuildLock(UiBuilder& ui, tg::GameObject* parent, const Rect& rect, tg::Vec4 colour) {
  tg::GameObject* lock = &ui.Node("Lock", parent, rect);
  ui.Panel("Shackle", lock, {{0.12f, 0.42f}, {0.88f, 1.0f}, {0, 0}, {0, 0}}, colour, true, "ring");
  ui.Panel("Body", lock, {{0.0f, 0.0f}, {1.0f, 0.6f}, {0, 0}, {0, 0}}, colour);
}

void BuildMenuCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  tg::GameObject* menu = &ui.Node("MenuPanel", canvas, Rect::Fill());
  c.MenuPanel = menu;

  ui.Label("Title", menu, Rect::At(kTop, {0, -330}, {1000, 140}), "TAGALONG", 120.0f, kAccent).outline = kInk;
  // One-digit width; the shop refresh widens it by 86 per digit.
  c.MenuBalance = &ui.Panel("MenuBalance", menu, Rect::At(kTop, {0, -140}, {390.86f, 170}), kChip);
  ui.Panel("Coin", &c.MenuBalance->gameObject(), Rect::At(kLeft, {80, 0}, {100, 100}), kAccent, true, "circle");
  c.MenuMoney =
      &ui.Label("MenuMoney", &c.MenuBalance->gameObject(), Rect::At(kCentre, {50, 0}, {600, 150}), "0", 84.0f);

  ui.ButtonWithLabel("SettingsButton", menu, Rect::At(kTopRight, {-120, -140}, {190, 150}), Say(Phrase::Options),
                     kCardLight, true, 44.0f);

  c.PlayButton = &ui.ButtonWithLabel("PlayButton", menu, Rect::At(kBottom, {0, 440}, {620, 200}), Say(Phrase::Play),
                                     kGreen, true, 84.0f)
                      .gameObject();
  BuildUpgrade(ui, menu, c, 0, -260, Say(Phrase::Multiplier), c.CostOfMultiply, c.AmountOfMultiplyBonus);
  BuildUpgrade(ui, menu, c, 1, 260, Say(Phrase::GameTime), c.CostOfTime, c.AmountOfTimeBonus);
  ui.ButtonWithLabel("ShopButton", menu, Rect::At(kBottom, {0, 180}, {620, 170}), Say(Phrase::Shop), kBlue, true,
                     64.0f);

  // Promotion of our other games: one of the two is shown per menu load.
  const char* games[] = {"Pirrup", "Tavreen"};
  for (int i = 0; i < 2; ++i) {
    auto& b = ui.ButtonWithLabel("OurGamesButton" + std::to_string(i), menu, Rect::At(kLeft, {140, 260}, {220, 220}),
                                 games[i], kBlue, false, 44.0f);
    c.OurGamesButtons.push_back(&b.gameObject());
  }
  // The money bonus in its three states: not yet due, ready, due but no video.
  const char* bonusLabels[] = {Say(Phrase::Bonus), Say(Phrase::TakeBonus), Say(Phrase::NoVideo)};
  const tg::Vec4 bonusColours[] = {kGrey, kAccent, kGrey};
  for (int i = 0; i < 3; ++i) {
    auto& b =
        ui.ButtonWithLabel("BonusMoneyButton" + std::to_string(i), menu, Rect::At(kRight, {-140, 260}, {240, 220}),
                           bonusLabels[i], bonusColours[i], false, 40.0f);
    c.BonusMoneyButtons.push_back(&b.gameObject());
  }
  c.AmountOfMoneyBonusInfoText = &ui.Label("AmountOfMoneyBonusInfoText", c.BonusMoneyButtons[1],
                                           Rect::At(kBottom, {0, -40}, {240, 60}), "0", 44.0f, kAccent);
}

// A mode's face: its picture on the left, its name and what it is on the right.
void ModeFace(UiBuilder& ui, tg::GameObject* face, std::shared_ptr<const tg::Picture> picture, const char* name,
              const char* what, tg::Vec4 tint, tg::Vec4 ink) {
  Icon(ui, "Picture", face, Rect::At(kLeft, {110, 0}, {170, 170}), std::move(picture)).color = tint;
  ui.Label("Title", face, Rect::At(kTop, {95, -65}, {570, 90}), name, 56.0f, ink);
  ui.Label("What", face, Rect::At(kBottom, {95, 65}, {570, 110}), what, 38.0f, ink);
}

void BuildModePanel(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  const char* const kGrow = Say(Phrase::GrowTitle);
  const char* const kGrowWhat = Say(Phrase::GrowWhat);
  c.ModePanel = &ui.Backdrop("ModePanel", canvas, kDim).gameObject();
  ui.Panel("Card", c.ModePanel, Rect::Mid({0, 0}, {940, 1180}), kCard);
  ui.Label("Title", c.ModePanel, Rect::Mid({0, 470}, {900, 120}), Say(Phrase::ChooseMode), 76.0f);
  tg::Button& first = ui.ButtonWithLabel("FirstModeButton", c.ModePanel, Rect::Mid({0, 220}, {760, 240}), "", kGreen);
  ModeFace(ui, &first.gameObject(), CrowdIcon(), Say(Phrase::GatherTitle), Say(Phrase::GatherWhat), kWhite, kWhite);
  tg::Button& second = ui.ButtonWithLabel("SecondModeButton", c.ModePanel, Rect::Mid({0, -100}, {760, 240}), "", kBlue);
  ModeFace(ui, &second.gameObject(), GiantIcon(), kGrow, kGrowWhat, kWhite, kWhite);
  second.interactable = false;  // until four looks are bought
  c.SecondModeButton = &second.gameObject();
  // Hides the locked button whole, in the card's own dim colours so that it reads as out of reach:
  // its picture greyed, its name and lock, what unlocks it below. Pressing it shakes it (the button
  // under it cannot be pressed).
  const tg::Vec4 dim{0.58f, 0.6f, 0.66f, 1.0f};
  tg::Image& tape = ui.Panel("CautionTape", c.ModePanel, Rect::Mid({0, -100}, {760, 240}), {0.12f, 0.14f, 0.21f, 1.0f});
  c.CautionTape = &tape.gameObject();
  c.CautionTape->AddComponent<tg::Button>();
  Icon(ui, "Picture", c.CautionTape, Rect::At(kLeft, {110, 0}, {170, 170}), GiantIcon()).color = {0.4f, 0.42f, 0.48f,
                                                                                                  1};
  BuildLock(ui, c.CautionTape, Rect::At(kLeft, {140, -40}, {60, 70}), dim);
  ui.Label("Title", c.CautionTape, Rect::At(kTop, {95, -65}, {570, 90}), kGrow, 56.0f, dim);
  c.CautionText = &ui.Label("CautionText", c.CautionTape, Rect::At(kBottom, {95, 65}, {570, 110}),
                            Say(Phrase::GrowLocked, {"0"}), 38.0f, dim);
  ui.ButtonWithLabel("CloseButton", c.ModePanel, Rect::Mid({0, -420}, {420, 150}), Say(Phrase::Back), kGrey, true,
                     52.0f);
}

}  // namespace tagalong
