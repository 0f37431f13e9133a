// What covers the menu at start-up: the consent panel, the loading panel and the no-internet panel.
#include "app/phrases.h"
#include "menu/buttons_scripts.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"

namespace tagalong {
using namespace style;

// The three backdrops are siblings on the canvas and are made from the bottom up: loading, then
// no-internet, then consent. Keep that order, because a panel made later covers the ones before
// it. Each root goes into the matching field of c, which is how the menu scripts reach it.
void BuildStartupCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  c.LoadingPanel = &ui.Backdrop("LoadingPanel", canvas, {0.08f, 0.1f, 0.16f, 1.0f}).gameObject();
  ui.Label("LoadingText", c.LoadingPanel, Rect::Mid({0, -180}, {900, 120}), Say(Phrase::Loading), 64.0f);
  ui.Panel("Spinner", c.LoadingPanel, Rect::Mid({0, 60}, {160, 160}), kAccent, true, "ring");

  // Over the loading panel, whose spinner must not show through.
  c.NoInternetConnectionPanel =
      &ui.Backdrop("NoInternetConnectionPanel", canvas, {0.05f, 0.07f, 0.12f, 1.0f}).gameObject();
  ui.Panel("Card", c.NoInternetConnectionPanel, Rect::Mid({0, 20}, {960, 720}), kCard);
  ui.Label("Title", c.NoInternetConnectionPanel, Rect::Mid({0, 220}, {880, 180}), Say(Phrase::NoInternetTitle), 64.0f);
  ui.Label("Hint", c.NoInternetConnectionPanel, Rect::Mid({0, 40}, {860, 140}), Say(Phrase::NoInternetBody), 44.0f);
  // Positions count from the panel's centre, not the card's, as the card is a sibling. The card
  // spans y -340 to 380 and this button -255 to -85, so it stays inside.
  ui.ButtonWithLabel("RetryButton", c.NoInternetConnectionPanel, Rect::Mid({0, -170}, {560, 170}), Say(Phrase::Retry),
                     kGreen);

  // kDim is translucent, so whatever lies under the consent panel stays faintly visible.
  c.GDPRPanel = &ui.Backdrop("GDPRPanel", canvas, kDim).gameObject();
  ui.Panel("Card", c.GDPRPanel, Rect::Mid({0, 10}, {960, 1010}), kCard);
  ui.Label("Title", c.GDPRPanel, Rect::Mid({0, 400}, {900, 120}), Say(Phrase::ConsentTitle), 72.0f);
  ui.Label("Body", c.GDPRPanel, Rect::Mid({0, 120}, {860, 420}), Say(Phrase::ConsentBody), 44.0f);
  ui.ButtonWithLabel("AcceptButton", c.GDPRPanel, Rect::Mid({0, -220}, {600, 170}), Say(Phrase::Accept), kGreen);
  ui.ButtonWithLabel("PrivacyPolicyButton", c.GDPRPanel, Rect::Mid({0, -400}, {860, 130}), Say(Phrase::PrivacyPolicy),
                     kBlue, true, 44.0f);
}

}  // namespace tagalong
