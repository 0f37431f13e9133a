// Ad slots: the rewarded and interstitial ad objects, requested at every menu load.
#include "menu/buttons_scripts.h"

namespace tagalong {

// The ad objects come with the ads SDK layer; until then the slots stay empty (never loaded),
// which every caller already treats as "no ad to show".
void ButtonsScripts::RequestInterstitialAd() {}
void ButtonsScripts::RequestRewardedAd() {}

}  // namespace tagalong
