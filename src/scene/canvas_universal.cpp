// The universal panel: one card with four pages (settings, money bonus, money-bonus information,
// our games). A switch shows its state through five elements: 0 the row, 1 "off" mark, 2 "on" mark,
// 3 the button that turns it off, 4 the button that turns it on.
#include <string>
#include <vector>

#include "menu/buttons_scripts.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"

namespace tagalong {
using namespace style;

namespace {

std::vector<tg::GameObject*> BuildSwitch(UiBuilder& ui, tg::GameObject* page, const std::string& name,
                                         const char* title, float y) {
  std::vector<tg::GameObject*> parts;
  tg::Image& row = ui.Panel(name, page, Rect::Mid({0, y}, {840, 200}), kCardLight);
  tg::GameObject* r = &row.gameObject();
  ui.Label("Title", r, Rect::At(kLeft, {200, 0}, {360, 100}), title, 56.0f);
  parts.push_back(r);
  tg::Image& off = ui.Panel("OffMark", page, Rect::Mid({90, y}, {170, 90}), kRed, false);
  ui.Label("Text", &off.gameObject(), Rect::Fill(), "ВЫКЛ", 40.0f);
  parts.push_back(&off.gameObject());
  tg::Image& on = ui.Panel("OnMark", page, Rect::Mid({90, y}, {170, 90}), kGreen);
  ui.Label("Text", &on.gameObject(), Rect::Fill(), "ВКЛ", 40.0f);
  parts.push_back(&on.gameObject());
  parts.push_back(&ui.ButtonWithLabel(name + "Off", page, Rect::Mid({290, y}, {200, 110}), "Выкл.", kGrey, true,
                                      40.0f).gameObject());
  parts.push_back(&ui.ButtonWithLabel(name + "On", page, Rect::Mid({290, y}, {200, 110}), "Вкл.", kGreen, false,
                                      40.0f).gameObject());
  return parts;
}

tg::GameObject* Page(UiBuilder& ui, tg::GameObject* card, const char* name, const char* title) {
  tg::GameObject* page = &ui.Node(name, card, Rect::Fill(), false);
  ui.Label("Title", page, Rect::At(kTop, {0, -110}, {860, 120}), title, 72.0f, kAccent);
  return page;
}

}  // namespace

void BuildUniversalPanel(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  c.UniversalMenuPanel = &ui.Backdrop("UniversalMenuPanel", canvas, kDim).gameObject();
  tg::GameObject* card = &ui.Panel("Card", c.UniversalMenuPanel, Rect::Mid({0, 0}, {940, 1100}), kCard).gameObject();

  tg::GameObject* settings = Page(ui, card, "SettingsPage", "Настройки");
  c.MusicSettings = BuildSwitch(ui, settings, "Music", "Музыка", 160);
  c.VibrationSetting = BuildSwitch(ui, settings, "Vibration", "Вибрация", -120);

  tg::GameObject* bonus = Page(ui, card, "MoneyBonusPage", "Бонус за игры");
  ui.Label("Body", bonus, Rect::Mid({0, 150}, {840, 260}), "Посмотри видео и получи в полтора раза больше, "
           "чем заработал за две последние игры", 46.0f);
  ui.ButtonWithLabel("GetMoneyBonusButton", bonus, Rect::Mid({0, -150}, {600, 170}), "Смотреть видео", kAccent, true,
                     56.0f);

  tg::GameObject* info = Page(ui, card, "MoneyBonusInfoPage", "Бонус за игры");
  ui.Label("Body", info, Rect::Mid({0, 150}, {840, 160}), "Сыграй ещё, и бонус твой. Осталось игр:", 46.0f);
  c.MoneyBonusInfoText = &ui.Label("MoneyBonusInfoText", info, Rect::Mid({0, -60}, {400, 200}), "2", 160.0f, kAccent);

  tg::GameObject* games = Page(ui, card, "OurGamesPage", "Наши игры");
  ui.ButtonWithLabel("PirrupButton", games, Rect::Mid({0, 180}, {640, 170}), "Pirrup", kBlue, true, 60.0f);
  ui.ButtonWithLabel("TavreenButton", games, Rect::Mid({0, -20}, {640, 170}), "Tavreen", kBlue, true, 60.0f);
  ui.ButtonWithLabel("VkGroupButton", games, Rect::Mid({0, -220}, {640, 170}), "Наша группа", kGreen, true, 60.0f);
  c.UniversalPanelPanels = {settings, bonus, info, games};

  ui.ButtonWithLabel("CloseButton", card, Rect::At(kBottom, {0, 110}, {420, 140}), "Закрыть", kGrey, true, 52.0f);
}

}  // namespace tagalong
