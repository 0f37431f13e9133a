// Ad slots: the rewarded and interstitial ad objects, requested at every menu load, and the buttons
// that show the rewarded one.
#include "menu/buttons_scripts.h"
#include "platform/core/engine.h"

namespace tagalong {
namespace {

using Handler = void (ButtonsScripts::*)(tg::AdObject&, const tg::AdEventArgs&);

void Wire(tg::AdObject& ad, ButtonsScripts& c, std::initializer_list<std::pair<tg::AdEvent, Handler>> handlers) {
  // The ad object belongs to the controller, so its handlers never outlive it.
  for (const auto& [event, handler] : handlers)
    ad.Subscribe(event, [&c, h = handler](tg::AdObject& sender, const tg::AdEventArgs& args) { (c.*h)(sender, args); });
}

}  // namespace

void ButtonsScripts::RequestRewardedAd() {
  tg::AdsSdk* ads = engine().services().ads;
  rewardedAd = ads ? ads->CreateRewardedAd(adUnitIdRew) : nullptr;
  if (!rewardedAd) return;
  using E = tg::AdEvent;
  Wire(*rewardedAd, *this,
       {{E::Loaded, &ButtonsScripts::HandleRewardedAdLoaded},
        {E::FailedToLoad, &ButtonsScripts::HandleRewardedAdFailedToLoad},
        {E::Opening, &ButtonsScripts::HandleRewardedAdOpening},
        {E::FailedToShow, &ButtonsScripts::HandleRewardedAdFailedToShow},
        {E::EarnedReward, &ButtonsScripts::HandleUserEarnedReward},
        {E::Closed, &ButtonsScripts::HandleRewardedAdClosed}});
  rewardedAd->LoadAd(tg::AdRequest{});
}

void ButtonsScripts::RequestInterstitialAd() {
  tg::AdsSdk* ads = engine().services().ads;
  interstitial = ads ? ads->CreateInterstitialAd(adUnitId) : nullptr;
  if (!interstitial) return;
  using E = tg::AdEvent;
  Wire(*interstitial, *this,
       {{E::Loaded, &ButtonsScripts::HandleOnAdLoaded},
        {E::FailedToLoad, &ButtonsScripts::HandleOnAdFailedToLoad},
        {E::Opening, &ButtonsScripts::HandleOnAdOpened},
        {E::Closed, &ButtonsScripts::HandleOnAdClosed},
        {E::LeavingApplication, &ButtonsScripts::HandleOnAdLeavingApplication}});
  interstitial->LoadAd(tg::AdRequest{});
}

// No check that an ad is loaded: the buttons are shown only when one is.
void ButtonsScripts::ShowRewardedAd(int32_t reward) {
  WhichReward = reward;
  if (rewardedAd) rewardedAd->Show();
}

void ButtonsScripts::GetMoneyBonus() { ShowRewardedAd(1); }
void ButtonsScripts::LuckyWheel() { ShowRewardedAd(2); }
void ButtonsScripts::Multiply() { ShowRewardedAd(3); }

// Failures and the other events are ignored: nothing is retried before the next menu load.
void ButtonsScripts::HandleRewardedAdLoaded(tg::AdObject&, const tg::AdEventArgs&) {}
void ButtonsScripts::HandleRewardedAdFailedToLoad(tg::AdObject&, const tg::AdEventArgs&) {}
void ButtonsScripts::HandleRewardedAdOpening(tg::AdObject&, const tg::AdEventArgs&) {}
void ButtonsScripts::HandleRewardedAdFailedToShow(tg::AdObject&, const tg::AdEventArgs&) {}
void ButtonsScripts::HandleRewardedAdClosed(tg::AdObject&, const tg::AdEventArgs&) {}
void ButtonsScripts::HandleOnAdLoaded(tg::AdObject&, const tg::AdEventArgs&) {}
void ButtonsScripts::HandleOnAdFailedToLoad(tg::AdObject&, const tg::AdEventArgs&) {}
void ButtonsScripts::HandleOnAdOpened(tg::AdObject&, const tg::AdEventArgs&) {}
void ButtonsScripts::HandleOnAdLeavingApplication(tg::AdObject&, const tg::AdEventArgs&) {}

void ButtonsScripts::HandleOnAdClosed(tg::AdObject&, const tg::AdEventArgs&) {
  if (interstitial) interstitial->Destroy();
  RequestInterstitialAd();
}

}  // namespace tagalong
