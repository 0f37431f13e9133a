// The menu over the city: wallet, play button, upgrades, shop and settings, money bonus, our games;
// and the mode panel.
#include <string>

#include "menu/buttons_scripts.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"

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
  // The icon's rim is what the shop refresh colours: white when the upgrade is offered, grey when not.
  tg::Image& icon = ui.Panel(index == 0 ? "Coin" : "Clock", p, Rect::At(kLeft, {80, 10}, {110, 110}), kWhite, true,
                             "circle");
  ui.Panel("Face", &icon.gameObject(), Rect::Mid({0, 0}, {86, 86}), index == 0 ? kAccent : kBlue, true, "circle");
  c.CoinAndClock.push_back(&icon);
  ui.Label("Title", p, Rect::At(kTop, {40, -40}, {340, 60}), title, 40.0f);
  amount = &ui.Label("Amount", p, Rect::At(kCentre, {60, 10}, {300, 80}), "", 60.0f);
  cost = &ui.Label("Cost", p, Rect::At(kBottom, {60, 40}, {300, 60}), "", 44.0f, kAccent);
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
  c.MenuMoney = &ui.Label("MenuMoney", &c.MenuBalance->gameObject(), Rect::At(kCentre, {50, 0}, {600, 150}), "0", 84.0f);

  ui.ButtonWithLabel("SettingsButton", menu, Rect::At(kTopRight, {-120, -140}, {190, 150}), "Опции", kCardLight,
                     true, 44.0f);

  c.PlayButton = &ui.ButtonWithLabel("PlayButton", menu, Rect::At(kBottom, {0, 440}, {620, 200}), "ИГРАТЬ", kGreen,
                                     true, 84.0f).gameObject();
  BuildUpgrade(ui, menu, c, 0, -260, "Множитель", c.CostOfMultiply, c.AmountOfMultiplyBonus);
  BuildUpgrade(ui, menu, c, 1, 260, "Время игры", c.CostOfTime, c.AmountOfTimeBonus);
  ui.ButtonWithLabel("ShopButton", menu, Rect::At(kBottom, {0, 180}, {620, 170}), "МАГАЗИН", kBlue, true, 64.0f);

  // Promotion of our other games: one of the two is shown per menu load.
  const char* games[] = {"Pirrup", "Tavreen"};
  for (int i = 0; i < 2; ++i) {
    auto& b = ui.ButtonWithLabel("OurGamesButton" + std::to_string(i), menu, Rect::At(kLeft, {140, 260}, {220, 220}),
                                 games[i], kBlue, false, 44.0f);
    c.OurGamesButtons.push_back(&b.gameObject());
  }
  // The money bonus in its three states: not yet due, ready, due but no video.
  const char* bonusLabels[] = {"Бонус", "Забрать бонус", "Нет видео"};
  const tg::Vec4 bonusColours[] = {kGrey, kAccent, kGrey};
  for (int i = 0; i < 3; ++i) {
    auto& b = ui.ButtonWithLabel("BonusMoneyButton" + std::to_string(i), menu,
                                 Rect::At(kRight, {-140, 260}, {240, 220}), bonusLabels[i], bonusColours[i], false,
                                 40.0f);
    c.BonusMoneyButtons.push_back(&b.gameObject());
  }
  c.AmountOfMoneyBonusInfoText = &ui.Label("AmountOfMoneyBonusInfoText", c.BonusMoneyButtons[1],
                                           Rect::At(kBottom, {0, -40}, {240, 60}), "0", 44.0f, kAccent);
}

void BuildModePanel(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  c.ModePanel = &ui.Backdrop("ModePanel", canvas, kDim).gameObject();
  ui.Panel("Card", c.ModePanel, Rect::Mid({0, 0}, {940, 1180}), kCard);
  ui.Label("Title", c.ModePanel, Rect::Mid({0, 470}, {900, 120}), "Выбери режим", 76.0f);
  ui.ButtonWithLabel("FirstModeButton", c.ModePanel, Rect::Mid({0, 220}, {760, 240}), "Собери толпу", kGreen, true,
                     64.0f);
  tg::Button& second = ui.ButtonWithLabel("SecondModeButton", c.ModePanel, Rect::Mid({0, -100}, {760, 240}),
                                          "Стань великаном", kBlue, true, 64.0f);
  second.interactable = false;  // until four looks are bought
  c.SecondModeButton = &second.gameObject();
  // Hides the locked button whole: its name and lock on top, what unlocks it below. Pressing it
  // shakes it (the button under it cannot be pressed).
  tg::Image& tape = ui.Panel("CautionTape", c.ModePanel, Rect::Mid({0, -100}, {760, 240}), {0.97f, 0.8f, 0.1f, 1.0f});
  c.CautionTape = &tape.gameObject();
  c.CautionTape->AddComponent<tg::Button>();
  c.CautionText = &ui.Label("CautionText", c.CautionTape, Rect::At(kBottom, {0, 55}, {720, 90}),
                            "необходимо купить 4 образа (0/4)", 42.0f, kInk);
  ui.Label("Title", c.CautionTape, Rect::At(kTop, {40, -70}, {600, 100}), "Стань великаном", 60.0f, kInk);
  BuildLock(ui, c.CautionTape, Rect::At(kTopLeft, {80, -70}, {64, 76}), kInk);
  ui.ButtonWithLabel("CloseButton", c.ModePanel, Rect::Mid({0, -420}, {420, 150}), "Назад", kGrey, true, 52.0f);
}

}  // namespace tagalong
