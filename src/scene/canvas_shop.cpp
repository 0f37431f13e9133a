// The shop: the looks tab with eight look cards (the rare one in its own frame) and the bonuses tab
// with six bonus cards. Every card starts not owned; the shop refresh moves it on from stored progress.
#include <string>

#include "app/phrases.h"
#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "scene/canvas.h"
#include "scene/canvas_style.h"

namespace tagalong {
using namespace style;

namespace {

const Phrase kLookNames[kLookCount] = {Phrase::LookTumo,    Phrase::LookGrombi,     Phrase::LookSulka,
                                       Phrase::LookDrobin,  Phrase::LookBumbarello, Phrase::LookZemblaxo,
                                       Phrase::LookTrinkil, Phrase::LookVabo};

struct BonusCard {
  Phrase title;
  Phrase effect;
};
const BonusCard kBonusCards[kBonusCount] = {
    {Phrase::BonusRectors, Phrase::EffectRectors}, {Phrase::BonusMasters, Phrase::EffectMasters},
    {Phrase::BonusConcert, Phrase::EffectConcert}, {Phrase::BonusKiosk, Phrase::EffectKiosk},
    {Phrase::BonusKresh, Phrase::EffectKresh},     {Phrase::BonusKlyopa, Phrase::EffectKlyopa}};

std::string PriceText(std::string_view key) { return std::to_string(FirstRunInt(key).value_or(0)); }

// A price button: the coin, then the amount.
void PriceButton(UiBuilder& ui, tg::GameObject* card, const std::string& price) {
  tg::GameObject& buy =
      ui.ButtonWithLabel("Buy", card, Rect::At(kBottom, {0, 55}, {300, 90}), price, kAccent, true, 44.0f).gameObject();
  auto& label = *buy.transform().GetChild(0).gameObject().GetComponent<tg::RectTransform>();
  label.anchoredPosition.x = 28.0f;
  label.sizeDelta.x = -76.0f;
  tg::Image& coin =
      ui.Panel("Coin", &buy, Rect::At(kLeft, {48, 0}, {52, 52}), {1.0f, 0.88f, 0.35f, 1.0f}, true, "circle");
  ui.Panel("Rim", &coin.gameObject(), Rect::Fill(), {0.72f, 0.46f, 0.05f, 1.0f}, true, "ring");
}

tg::Vec2 GridSlot(int i) { return {i % 2 == 0 ? -235.0f : 235.0f, 470.0f - 330.0f * static_cast<float>(i / 2)}; }

// Children 0 buy, 1 wear, 2 worn marker; decorations after them.
tg::GameObject& BuildLookCard(UiBuilder& ui, tg::GameObject* parent, const Rect& rect, int look) {
  tg::Image& card = ui.Panel("LookCard" + std::to_string(look), parent, rect, kCardLight);
  tg::GameObject* k = &card.gameObject();
  const LookEntry& entry = kLooks[static_cast<size_t>(look)];
  if (entry.priceKey)
    PriceButton(ui, k, PriceText(*entry.priceKey));
  else
    ui.ButtonWithLabel("Buy", k, Rect::At(kBottom, {0, 55}, {300, 90}), Say(Phrase::Free), kAccent, true, 44.0f);
  ui.ButtonWithLabel("Wear", k, Rect::At(kBottom, {0, 55}, {300, 90}), Say(Phrase::Wear), kBlue, false, 44.0f);
  tg::Image& worn = ui.Panel("Worn", k, Rect::At(kBottom, {0, 55}, {300, 90}), kGreen, false);
  ui.Label("Text", &worn.gameObject(), Rect::Fill(), Say(Phrase::Worn), 44.0f);
  // The look's avatar itself, as the renderer pictured it.
  ui.Panel("Swatch", k, Rect::At(kTop, {0, -78}, {124, 124}), kWhite, true,
           ("picture:look" + std::to_string(look)).c_str());
  ui.Label("Name", k, Rect::At(kCentre, {0, -22}, {400, 60}), Say(kLookNames[look]), 44.0f);
  return *k;
}

void BuildLooksTab(UiBuilder& ui, tg::GameObject* tab, ButtonsScripts& c) {
  for (int i = 0; i < kRareLook; ++i)
    c.ShopOfPerformancesButtons.push_back(&BuildLookCard(ui, tab, Rect::Mid(GridSlot(i), {430, 300}), i));
  // The rare card's frame: 0 glow, 1 band (0 locked text, 1 owned text), 2 the card, 3 the lock.
  tg::Image& frame = ui.Panel("RareCardFrame", tab, Rect::Mid(GridSlot(kRareLook), {450, 320}), kGrey);
  tg::GameObject* p = &frame.gameObject();
  ui.Panel("Glow", p, Rect::Mid({0, 0}, {440, 310}), kGrey);
  tg::Image& band = ui.Panel("Band", p, Rect::At(kTop, {0, 0}, {450, 56}), kChip, true, "rect");
  ui.Label("Locked", &band.gameObject(), Rect::Fill(), Say(Phrase::Rare), 36.0f, kAccent);
  ui.Label("Owned", &band.gameObject(), Rect::Fill(), Say(Phrase::RareOwned), 36.0f, kWhite)
      .gameObject()
      .SetActive(false);
  c.ShopOfPerformancesButtons.push_back(&BuildLookCard(ui, p, Rect::Mid({0, -10}, {420, 290}), kRareLook));
  BuildLock(ui, p, Rect::At(kTopRight, {-44, -96}, {56, 68}), kAccent);
}

void BuildBonusesTab(UiBuilder& ui, tg::GameObject* tab, ButtonsScripts& c) {
  for (int i = 0; i < kBonusCount; ++i) {
    const BonusEntry& entry = kBonuses[static_cast<size_t>(i)];
    // Taller than the look cards (three rows, not four): room for a picture of what it gives.
    const tg::Vec2 slot{i % 2 == 0 ? -235.0f : 235.0f, 440.0f - 440.0f * static_cast<float>(i / 2)};
    tg::Image& card = ui.Panel("BonusCard_" + std::string(entry.name), tab, Rect::Mid(slot, {430, 410}), kCardLight);
    tg::GameObject* k = &card.gameObject();
    PriceButton(ui, k, PriceText(entry.priceKey));
    tg::Image& owned = ui.Panel("Owned", k, Rect::At(kBottom, {0, 55}, {300, 90}), kGreen, false);
    ui.Label("Text", &owned.gameObject(), Rect::Fill(), Say(Phrase::Bought), 44.0f);
    ui.Label("Title", k, Rect::At(kTop, {0, -48}, {400, 70}), Say(kBonusCards[i].title), 52.0f, kAccent);
    ui.Panel("Picture", k, Rect::At(kCentre, {0, 42}, {130, 130}), kWhite, true,
             ("picture:bonus_" + std::string(entry.name)).c_str());
    // Two lines where an effect needs them, clear of the price under it.
    ui.Label("Effect", k, Rect::At(kCentre, {0, -62}, {410, 84}), Say(kBonusCards[i].effect), 34.0f);
    c.ShopOfBonusesButtons.push_back(k);
  }
}

}  // namespace

void BuildShopCanvas(UiBuilder& ui, tg::GameObject* canvas, ButtonsScripts& c) {
  // Opaque: the menu under it must not show through.
  c.ShopPanel = &ui.Backdrop("ShopPanel", canvas, {0.1f, 0.12f, 0.2f, 1.0f}).gameObject();
  tg::GameObject* shop = c.ShopPanel;
  ui.Label("Title", shop, Rect::At(kTop, {-200, -120}, {600, 120}), Say(Phrase::Shop), 84.0f, kAccent);
  tg::Image& wallet = ui.Panel("Wallet", shop, Rect::At(kTopRight, {-230, -120}, {380, 130}), kChip);
  ui.Panel("Coin", &wallet.gameObject(), Rect::At(kLeft, {60, 0}, {80, 80}), kAccent, true, "circle");
  c.ShopMoney = &ui.Label("ShopMoney", &wallet.gameObject(), Rect::At(kCentre, {40, 0}, {300, 120}), "0", 64.0f);
  // The open tab is blue and underlined; the other one greyed (the tab clips switch them).
  for (const char* tab : {"LooksTabButton", "BonusesTabButton"}) {
    const bool looksTab = tab[0] == 'L';
    tg::GameObject& b = ui.ButtonWithLabel(tab, shop, Rect::At(kTop, {looksTab ? -235.0f : 235.0f, -280}, {430, 120}),
                                           looksTab ? Say(Phrase::LooksTab) : Say(Phrase::BonusesTab),
                                           looksTab ? kBlue : kCardLight, true, 52.0f)
                            .gameObject();
    ui.Panel("Open", &b, Rect::At(kBottom, {0, -14}, {300, 12}), kAccent, looksTab);
  }

  tg::GameObject* looks = &ui.Node("LooksTab", shop, Rect::Mid({0, -80}, {1000, 1400}));
  BuildLooksTab(ui, looks, c);
  tg::GameObject* bonuses = &ui.Node("BonusesTab", shop, Rect::Mid({0, -80}, {1000, 1400}), false);
  BuildBonusesTab(ui, bonuses, c);

  ui.ButtonWithLabel("CloseButton", shop, Rect::At(kBottom, {0, 110}, {460, 140}), Say(Phrase::Back), kGrey, true,
                     56.0f);
  // Messages come as a band over the title row, never over half a card.
  const Rect band{{0, 1}, {1, 1}, {0, -110}, {0, 220}};
  tg::Image& broke = ui.Panel("NotEnoughMoney", shop, band, kRed, false, "rect");
  ui.Label("Text", &broke.gameObject(), Rect::Fill(), Say(Phrase::NotEnoughCoins), 64.0f);
  tg::Image& rare = ui.Panel("RareSkinPurchased", shop, band, kAccent, false, "rect");
  ui.Label("Text", &rare.gameObject(), Rect::Fill(), Say(Phrase::RareLookYours), 72.0f, kInk);
  tg::Image& bought = ui.Panel("Purchased", shop, band, kGreen, false, "rect");
  ui.Label("Text", &bought.gameObject(), Rect::Fill(), Say(Phrase::BoughtNow), 72.0f);
}

}  // namespace tagalong
