// Shop screen refresh: redraws the menu and the shop from stored progress, in one pass, keeping no
// state of its own. Cards and objects only ever move to their owned state; a reload starts them over.
#include <cstdio>
#include <string>

#include "app/phrases.h"
#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "scene/city/city_layout.h"
#include "world/camera/camera_follow.h"
#include "world/companions/kresh_bonus_script.h"

namespace tagalong {
namespace {

// Takes channels as 0 to 255 and scales them to the 0 to 1 range, so kGrey's 111 becomes about
// 0.435.
constexpr tg::Vec4 Rgba(int r, int g, int b, int a) { return tg::Vec4(r, g, b, a) / 255.0f; }
constexpr tg::Vec4 kWhite = Rgba(255, 255, 255, 255);
constexpr tg::Vec4 kGrey = Rgba(111, 111, 111, 255);
constexpr tg::Vec4 kRareFrame = Rgba(79, 95, 155, 255);
constexpr tg::Vec4 kRareBand = Rgba(41, 51, 89, 255);

// The wallet panel's width by digit count, two digits up to eight; other balances keep the width.
float WalletWidth(int32_t balance) {
  // Starts at the two-digit width and gains 86 for each further digit: 1234 fails at low 10 and
  // 100, matches at 1000, and gets 476.86 + 172 = 648.86.
  float width = 476.86f;
  for (int64_t low = 10; low <= 10000000; low *= 10, width += 86.0f)
    if (balance >= low && balance < low * 10) return width;
  // Zero means no match: balances below 10, negative ones and those from 100000000 up.
  // UpdateBalance tests for it and leaves the panel's size alone.
  return 0.0f;
}

// At most 7 significant digits, no trailing zeros, no point for whole numbers.
std::string GeneralFloat(float value) {
  // The multiplier grows in steps of 0.1f, which floats cannot hold exactly; seven digits hide the
  // error, so 1.1f prints as 1.1.
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

// Children are found by position, so reordering a card's children in the scene changes what the
// refresh switches.
tg::GameObject& Child(tg::GameObject& o, size_t i) { return o.transform().GetChild(i).gameObject(); }
tg::Image& ImageOf(tg::GameObject& o) { return Required(o.GetComponent<tg::Image>(), "image"); }

}  // namespace

// Reads everything back from SafePrefs, so callers must store their changes before calling it, as
// the purchase methods do.
void ButtonsScripts::UpdateBalance() {
  auto balance = [] { return SafePrefs::GetInt(keys::Balance, 0); };

  TAGALONG_REQUIRED(MenuMoney).text = std::to_string(balance());
  if (const float width = WalletWidth(balance()); width > 0.0f)
    Required(TAGALONG_REQUIRED(MenuBalance).gameObject().GetComponent<tg::RectTransform>(), "MenuBalance").sizeDelta = {
        width, 170.0f};

  const int32_t costOfTime = SafePrefs::GetInt(keys::CostOfTime, 0);
  const int32_t costOfMultiply = SafePrefs::GetInt(keys::CostOfMultiply, 0);
  TAGALONG_REQUIRED(CostOfTime).text = std::to_string(costOfTime);
  TAGALONG_REQUIRED(CostOfMultiply).text = std::to_string(costOfMultiply);
  TAGALONG_REQUIRED(AmountOfTimeBonus).text =
      Say(Phrase::TimeBonusValue, {std::to_string(SafePrefs::GetInt(keys::Time, 0))});
  TAGALONG_REQUIRED(AmountOfMultiplyBonus).text =
      Say(Phrase::MultiplierValue, {GeneralFloat(SafePrefs::GetFloat(keys::Multiplier, 0.0f))});

  // Each upgrade is compared with the whole wallet: 100 coins offer both at 60 and 70, though
  // paying for one rules out the other. Upgrade therefore ends with another refresh.
  const bool multiply = balance() >= costOfMultiply;
  const bool time = balance() >= costOfTime;
  if (multiply && time) {
    clips().Play("UPanimationALL");
  } else if (multiply) {
    clips().Play("UPanimation");
  } else if (time) {
    clips().Play("UPanimationSecond");
  } else {
    clips().Stop("UPanimationALL");
    clips().Stop("UPanimationSecond");
    clips().Stop("UPanimation");
  }
  // The order must match the lists indexed below: 0 is the multiplier, 1 the time.
  const bool offered[2] = {multiply, time};
  for (size_t i = 0; i < 2; ++i) {
    TAGALONG_REQUIRED(CoinAndClock.at(i)).color = offered[i] ? kWhite : kGrey;
    TAGALONG_REQUIRED(UParrows.at(i)).SetActive(offered[i]);
    // This is the affordability gate for Upgrade, which subtracts the cost unconditionally.
    Required(TAGALONG_REQUIRED(MultiplyAndTimeBoostsPanels.at(i)).GetComponent<tg::Button>(), "upgrade button")
        .interactable = offered[i];
  }

  TAGALONG_REQUIRED(ShopMoney).text = std::to_string(balance());

  for (const LookEntry& look : kLooks) {
    tg::GameObject& card = TAGALONG_REQUIRED(ShopOfPerformancesButtons.at(static_cast<size_t>(look.index)));
    const int32_t status = SafePrefs::GetInt(look.statusKey, 0);
    // Status 0 leaves the card as the scene set it up. Status 1 shows child 1 and status 2 child
    // 2, so a look that was just taken off gets its wear button back.
    if (status == 1 || status == 2) {
      Child(card, 0).SetActive(false);
      Child(card, 1).SetActive(status == 1);
      Child(card, 2).SetActive(status == 2);
    }
    // Only an owned rare look goes on, to restyle the frame around its card.
    if (look.index != kRareLook || (status != 1 && status != 2)) continue;
    tg::GameObject& frame = Required(card.transform().parent(), "the rare card's frame").gameObject();
    ImageOf(frame).color = kRareFrame;
    ImageOf(Child(frame, 0)).color = kWhite;
    tg::GameObject& band = Child(frame, 1);
    ImageOf(band).color = kRareBand;
    Child(band, 0).SetActive(false);
    Child(band, 1).SetActive(true);
    Child(frame, 3).SetActive(false);
  }

  for (const BonusEntry& bonus : kBonuses) {
    if (SafePrefs::GetInt(bonus.statusKey, 0) != 1) continue;
    tg::GameObject& card = TAGALONG_REQUIRED(ShopOfBonusesButtons.at(static_cast<size_t>(bonus.index)));
    Child(card, 0).SetActive(false);
    Child(card, 1).SetActive(true);
    // The cases follow the numbers passed to BuyBonus, 0 to 4; case 5 is the second companion,
    // which Kresh2 sells by itself.
    switch (bonus.index) {
      case 0:
        for (size_t i = 0; i < size_t{city::kRectors}; ++i) TAGALONG_REQUIRED(RectorsBonus.at(i)).SetActive(true);
        break;
      case 1:
        for (size_t i = 0; i < size_t{city::kMasters}; ++i) TAGALONG_REQUIRED(MastersBonus.at(i)).SetActive(true);
        break;
      case 2:
        TAGALONG_REQUIRED(SulkaBonusObj).SetActive(true);
        break;
      case 3:
        TAGALONG_REQUIRED(ZemblaxoBonusObj).SetActive(true);
        break;
      case 4:
        TAGALONG_REQUIRED(Kresh1obj).SetActive(true);
        TAGALONG_REQUIRED(Kresh1Bonus).SetActive(true);
        break;
      case 5:
        TAGALONG_REQUIRED(Kresh2obj).SetActive(true);
        break;
    }
  }

  const int32_t bought = SafePrefs::GetInt(keys::NumberOfPurchasedSkins, 0);
  // BuyLook raises this count, while look 0 is only ever worn and never adds to it. The fourth
  // purchase opens the mode; until then the text receives the number bought so far.
  if (bought < 4) {
    TAGALONG_REQUIRED(CautionText).text = Say(Phrase::GrowLocked, {std::to_string(bought)});
  } else {
    TAGALONG_REQUIRED(CautionTape).SetActive(false);
    Required(TAGALONG_REQUIRED(SecondModeButton).GetComponent<tg::Button>(), "SecondModeButton").interactable = true;
  }

  // This only switches an avatar on. WearLook must hide the previous one before it overwrites
  // SelectedZorvan, or both would stay visible.
  WornAvatar().SetActive(true);
  Required(TAGALONG_REQUIRED(Cam).GetComponent<CameraFollow>(), "CameraFollow of Cam").ChangeTarget();
  // Shown or not, both companions point at the worn look.
  for (tg::GameObject* companion : {Kresh1obj, Kresh2obj})
    Required(Required(companion, "a companion").GetComponent<KreshBonusScript>(), "KreshBonusScript of a companion")
        .SetTargetForKresh();

  // The stored value is inverted: 0, which is also the default for a missing key, means vibration
  // is on.
  const bool vibration = SafePrefs::GetInt(keys::Vibration, 0) == 0;
  // Parts 0 and 1 always show; on adds 2 and 3, off adds 4 instead.
  for (size_t i = 0; i < 5; ++i)
    TAGALONG_REQUIRED(VibrationSetting.at(i)).SetActive(i < 2 || (i < 4 ? vibration : !vibration));
}

}  // namespace tagalong
