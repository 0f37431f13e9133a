#pragma once
#include <functional>

namespace tg {

// A rewarded ad slot as the game sees it.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  // True when showing it now presents an ad.
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

// An interstitial ad slot as the game sees it.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

// The mobile ads SDK as the game sees it. Events reach the game on the main thread.
class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  // Starts the SDK; the callback runs on the main thread once it is ready.
  virtual void Initialize(std::function<void()> onComplete) = 0;
};

}  // namespace tg
