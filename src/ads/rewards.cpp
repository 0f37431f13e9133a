// Rewards: what each rewarded video grants, and the displays that lead up to the offers.
#include <string>

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/math.h"

namespace tagalong {

void ButtonsScripts::ShowMoneyBonusButton(int state) {
  for (int i = 0; i < 3; ++i) TAGALONG_REQUIRED(BonusMoneyButtons.at(static_cast<size_t>(i))).SetActive(i == state);
  if (state == 1) {
    // Wrapping sum: stored values are outside input.
    const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(SafePrefs::GetInt(keys::MoneyBonusFirst, 0)) +
                                             static_cast<uint32_t>(SafePrefs::GetInt(keys::MoneyBonusSecond, 0)));
    TAGALONG_REQUIRED(AmountOfMoneyBonusInfoText).text = std::to_string(tg::RoundToInt(static_cast<float>(sum) * 1.5f));
  }
}

// The triple-earnings pulse and the wheel's progress arrive with the rewarded videos.
void ButtonsScripts::UpdateResultPanel() {}

tg::Routine ButtonsScripts::TryLoadMenuMoneyBonus() {
  co_await tg::WaitForSeconds{5.0};
  ShowMoneyBonusButton(rewardedAd && rewardedAd->IsLoaded() ? 1 : 2);
}

}  // namespace tagalong
