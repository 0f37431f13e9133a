// Rewards: what each rewarded video grants, and the displays that lead up to the offers.
#include <array>
#include <string>

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace tagalong {
namespace {

// Wheel outcomes by `lucky`.
constexpr std::array<const char*, 5> kWheelClips = {"LuckyWheel_X2", "LuckyWheel_X3", "LuckyWheel_100Coins",
                                                    "LuckyWheel_Plus15", "LuckyWheel_Plus30"};

// One and a half times the two games of the cycle. Wrapping sum: stored values are outside input.
int32_t MoneyBonusAmount() {
  // Widened before adding, so two large stored values cannot overflow int32. Stored 30 and 50 give
  // 80, then 120.
  const int64_t sum =
      int64_t{SafePrefs::GetInt(keys::MoneyBonusFirst, 0)} + SafePrefs::GetInt(keys::MoneyBonusSecond, 0);
  return tg::RoundToInt(static_cast<float>(sum) * 1.5f);
}

int32_t RoundedEarnings() { return tg::RoundToInt(SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f)); }

}  // namespace

// WhichReward was set by ShowRewardedAd just before the video was shown; a value other than 1, 2
// or 3 grants nothing.
void ButtonsScripts::HandleUserEarnedReward(tg::AdObject&, const tg::AdEventArgs&) {
  switch (WhichReward) {
    case 3:
      // Stored before the label is set, because RoundedEarnings reads the preference back: 40
      // becomes 120, and 120 is shown.
      SafePrefs::SetFloat(keys::EarningsPerGame, SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f) * 3.0f);
      TAGALONG_REQUIRED(EarningsPerGameWithoutMultiply).text = std::to_string(RoundedEarnings());
      // Keeps UpdateResultPanel from showing the button again on its next call while a video is
      // loaded.
      MultiplyAlreadyWas = true;
      TAGALONG_REQUIRED(ButtonOfMultiplyBalance).SetActive(false);
      break;
    case 2:
      SpinWheel();
      break;
    case 1: {
      SafePrefs::SetInt(keys::Balance,
                        tg::ClampToInt32(int64_t{SafePrefs::GetInt(keys::Balance, 0)} + MoneyBonusAmount()));
      engine().scenes().Load(kCityScene);
      break;
    }
    default:
      break;
  }
}

// The clip spins the wheel to the drawn segment and brings in the prize panel.
void ButtonsScripts::SpinWheel() {
  // The draw indexes both kWheelClips and WinningPanelItems, so their order must match the cases
  // below; at() throws on an index out of range.
  lucky = engine().random().RandomInt(0, 5);
  clips().Play(kWheelClips.at(static_cast<size_t>(lucky)));
  TAGALONG_REQUIRED(WinningPanelItems.at(static_cast<size_t>(lucky))).SetActive(true);
  switch (lucky) {
    case 0:
      AdditionalMultiply = 2;
      break;
    case 1:
      AdditionalMultiply = 3;
      break;
    case 2:
      SafePrefs::SetFloat(keys::EarningsPerGame, SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f) + 100.0f);
      break;
    case 3:
      AdditionalTime = 15;
      break;
    case 4:
      AdditionalTime = 30;
      break;
    default:
      break;
  }
}

void ButtonsScripts::GetLuckyWheelBonus() {
  TAGALONG_REQUIRED(WheelSpinPanel).SetActive(false);
  TAGALONG_REQUIRED(GetWinningPanel).SetActive(false);
  // Read afresh, since the wheel may have added 100: 40 earned shows as 140 and 420. The tripled
  // figure is display only; nothing is stored here.
  const int32_t earned = RoundedEarnings();
  TAGALONG_REQUIRED(EarningsPerGameWithoutMultiply).text = std::to_string(earned);
  TAGALONG_REQUIRED(EarningsPerGameWithMultiply).text = std::to_string(3 * earned);
}

// Shows the button whose index equals state and hides the other two; a state outside 0 to 2 hides
// all three.
void ButtonsScripts::ShowMoneyBonusButton(int state) {
  for (int i = 0; i < 3; ++i) TAGALONG_REQUIRED(BonusMoneyButtons.at(static_cast<size_t>(i))).SetActive(i == state);
  if (state == 1) TAGALONG_REQUIRED(AmountOfMoneyBonusInfoText).text = std::to_string(MoneyBonusAmount());
}

void ButtonsScripts::UpdateResultPanel() {
  const tg::GameTime& now = engine().time();
  // The triple offer appears once a video is ready, and is never taken away here.
  if (rewardedAd && rewardedAd->IsLoaded() && !MultiplyAlreadyWas && GameNumberForWheel != 4) {
    tg::GameObject& button = TAGALONG_REQUIRED(ButtonOfMultiplyBalance);
    button.SetActive(true);
    // Pulses between 0.85 and 1.0, each sweep taking about 0.43 s (0.15 / 0.35).
    const float s = 0.85f + tg::PingPong(static_cast<float>(now.time) * 0.35f, 1.0f - 0.85f);
    button.transform().localScale = {s, s, 1.0f};
  }
  float target = 0.0f;
  switch (GameNumberForWheel) {
    case 1:
      target = 0.75f;
      break;
    case 2:
      target = 0.5f;
      break;
    case 3:
      target = 0.25f;
      break;
    default:
      return;
  }
  tg::Image& block = TAGALONG_REQUIRED(WheelBlockPanel);
  // Eases by a fraction of the remaining gap: from 1.0 towards 0.75 with a 0.02 s frame, the fill
  // becomes 0.995. The label shows the uncovered part, so 0.75 reads 25%.
  block.SetFillAmount(tg::Lerp(block.fillAmount(), target, now.deltaTime));
  TAGALONG_REQUIRED(WheelPercentage).text = std::to_string(100 - tg::RoundToInt(block.fillAmount() * 100.0f)) + "%";
}

// Looks at the ad once, after the wait: a video that loads later does not change the button from
// here.
tg::Routine ButtonsScripts::TryLoadMenuMoneyBonus() {
  co_await tg::WaitForSeconds{5.0};
  ShowMoneyBonusButton(rewardedAd && rewardedAd->IsLoaded() ? 1 : 2);
}

}  // namespace tagalong
