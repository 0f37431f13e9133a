#pragma once
// The ads SDK test double: ad objects that record what the game asks of them and raise the events the
// test raises, in any order, failures included. Events are raised at once, on the test's thread.
//
//   RecordingAdsSdk ads;
//   ... the game requests its slots ...
//   auto ad = ads.lastRewarded();
//   ad->FinishLoading();                         // loaded, and the Loaded event
//   ad->Post(tg::AdEvent::EarnedReward);         // any event, whatever the state
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/ads_sdk.h"

namespace tg {

template <class Base>
class RecordingAd final : public Base {
 public:
  explicit RecordingAd(std::string adUnitId, bool loadInstantly)
      : Base(std::move(adUnitId), nullptr), loadInstantly_(loadInstantly) {}

  void LoadAd(const AdRequest&) override {
    ++loads;
    if (loadInstantly_) FinishLoading();
  }
  bool IsLoaded() const override { return loaded; }
  // Counts every call; a loaded ad is used up by it. The events are the test's to raise.
  void Show() override {
    ++shows;
    loaded = false;
  }
  void Destroy() override {
    destroyed = true;
    loaded = false;
    this->MarkDestroyed();
  }

  void FinishLoading() {
    loaded = true;
    this->Post(AdEvent::Loaded);
  }
  void FailLoading() {
    loaded = false;
    this->Post(AdEvent::FailedToLoad, {"no fill", {}, 0.0});
  }

  bool loaded = false;
  int loads = 0;
  int shows = 0;
  bool destroyed = false;

 private:
  bool loadInstantly_;
};

using RecordingRewardedAd = RecordingAd<RewardedAd>;
using RecordingInterstitialAd = RecordingAd<InterstitialAd>;

class RecordingAdsSdk final : public AdsSdk {
 public:
  void Initialize(std::function<void()> onComplete) override {
    ++initializeCalls_;
    if (onComplete) callbacks_.push_back(std::move(onComplete));
  }

  // Runs every callback given so far, once each. A callback may call Initialize again; that one
  // waits for the next CompleteInitialization.
  void CompleteInitialization() {
    std::vector<std::function<void()>> callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) callback();
  }

  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override {
    auto ad = std::make_shared<RecordingRewardedAd>(adUnitId, loadInstantly);
    rewarded_.push_back(ad);
    return ad;
  }
  std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override {
    auto ad = std::make_shared<RecordingInterstitialAd>(adUnitId, loadInstantly);
    interstitials_.push_back(ad);
    return ad;
  }

  int initializeCalls() const { return initializeCalls_; }
  // Callbacks waiting for CompleteInitialization.
  size_t waiting() const { return callbacks_.size(); }

  // Ads made from now on are loaded as soon as they are asked to load, like a cached fill.
  bool loadInstantly = false;
  // Ads made so far; the double holds them weakly, as their owner may let them go.
  size_t rewardedMade() const { return rewarded_.size(); }
  size_t interstitialsMade() const { return interstitials_.size(); }
  // The newest ad of its kind, or null when none was made or its owner let it go.
  std::shared_ptr<RecordingRewardedAd> lastRewarded() const {
    return rewarded_.empty() ? nullptr : rewarded_.back().lock();
  }
  std::shared_ptr<RecordingInterstitialAd> lastInterstitial() const {
    return interstitials_.empty() ? nullptr : interstitials_.back().lock();
  }
  std::shared_ptr<RecordingInterstitialAd> interstitial(size_t i) const { return interstitials_.at(i).lock(); }

 private:
  int initializeCalls_ = 0;
  std::vector<std::function<void()>> callbacks_;
  std::vector<std::weak_ptr<RecordingRewardedAd>> rewarded_;
  std::vector<std::weak_ptr<RecordingInterstitialAd>> interstitials_;
};

}  // namespace tg
