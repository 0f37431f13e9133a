// The universal panel: one card with four pages (settings, money bonus, money-bonus information,
// our games). A switch shows its state through five elements: 0 the row, 1 the off frame, 2 the on
// frame over it, 3 the button shown while on ("on", it turns the setting off), 4 the one shown
// while off ("off", it turns it on).
#include <string>
#include <vector>

#include "app/phrases.h"
#include "menu/buttons_scripts.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"

namespace tagalong {
using namespace style;

namespace {

// A switch that reads as one state at a time. Both switches come out alike although their visibility
// rules differ: the music shows the off frame only when off, the vibration always, where the on frame
// then covers it.
std::vector<tg::GameObject*> BuildSwitch(UiBuilder& ui, tg::GameObject* page, const std::string& name,
                                         const char* title, float y) {
  constexpr tg::Vec2 kSwitchAt{190, 0};
  constexpr tg::Vec2 kFrame{400, 130};
  constexpr tg::Vec2 kFace{376, 106};
  constexpr tg::Vec2 kKnob{86, 86};
  std::vector<tg::GameObject*> parts;
  tg::Image& row = ui.Panel(name, page, Rect::Mid({0, y}, {840, 200}), kCardLight);
  tg::GameObject* r = &row.gameObject();
  ui.Label("Title", r, Rect::At(kLeft, {200, 0}, {360, 100}), title, 56.0f);
  parts.push_back(r);
  const tg::Vec2 at{kSwitchAt.x, y + kSwitchAt.y};
  parts.push_back(&ui.Panel("OffFrame", page, Rect::Mid(at, kFrame), kGrey).gameObject());
  parts.push_back(&ui.Panel("OnFrame", page, Rect::Mid(at, kFrame), kGreen).gameObject());
  // The button shown while on turns it off, and the other way round.
  auto face = [&](const char* suffix, const char* label, tg::Vec4 colour, float knobX) {
    tg::Button& b = ui.ButtonWithLabel(name + suffix, page, Rect::Mid(at, kFace), label, colour, true, 44.0f);
    ui.Panel("Knob", &b.gameObject(), Rect::Mid({knobX, 0}, kKnob), kWhite, true, "circle");
    return &b.gameObject();
  };
  parts.push_back(face("Off", Say(Phrase::SwitchOn), kGreen, 130));
  parts.push_back(face("On", Say(Phrase::SwitchOff), kCardLight, -130));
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

  tg::GameObject* settings = Page(ui, card, "SettingsPage", Say(Phrase::Options));
  c.MusicSettings = BuildSwitch(ui, settings, "Music", Say(Phrase::Music), 160);
  c.VibrationSetting = BuildSwitch(ui, settings, "Vibration", Say(Phrase::Vibration), -120);

  tg::GameObject* bonus = Page(ui, card, "MoneyBonusPage", Say(Phrase::MoneyBonusTitle));
  ui.Label("Body", bonus, Rect::Mid({0, 150}, {840, 260}), Say(Phrase::MoneyBonusBody), 46.0f);
  ui.ButtonWithLabel("GetMoneyBonusButton", bonus, Rect::Mid({0, -150}, {600, 170}), Say(Phrase::WatchVideo), kAccent,
                     true, 56.0f);

  tg::GameObject* info = Page(ui, card, "MoneyBonusInfoPage", Say(Phrase::MoneyBonusTitle));
  ui.Label("Body", info, Rect::Mid({0, 150}, {840, 160}), Say(Phrase::MoneyBonusInfoBody), 46.0f);
  c.MoneyBonusInfoText = &ui.Label("MoneyBonusInfoText", info, Rect::Mid({0, -60}, {400, 200}), "2", 160.0f, kAccent);

  tg::GameObject* games = Page(ui, card, "OurGamesPage", Say(Phrase::OurGamesTitle));
  ui.ButtonWithLabel("PirrupButton", games, Rect::Mid({0, 180}, {640, 170}), "Pirrup", kBlue, true, 60.0f);
  ui.ButtonWithLabel("TavreenButton", games, Rect::Mid({0, -20}, {640, 170}), "Tavreen", kBlue, true, 60.0f);
  ui.ButtonWithLabel("VkGroupButton", games, Rect::Mid({0, -220}, {640, 170}), Say(Phrase::OurGroup), kGreen, true,
                     60.0f);
  c.UniversalPanelPanels = {settings, bonus, info, games};

  ui.ButtonWithLabel("CloseButton", card, Rect::At(kBottom, {0, 110}, {420, 140}), Say(Phrase::Close), kGrey, true,
                     52.0f);
}

}  // namespace tagalong
