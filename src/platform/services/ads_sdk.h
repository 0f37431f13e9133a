#pragma once
// The ads SDK as the game sees it, shaped like the mobile ads SDKs so that a phone build can put the
// vendor's SDK behind it: ad objects made from an ad unit id, loaded with a request, asked whether
// they are loaded, shown and destroyed, and the events they raise.
//
// Events reach their handlers on the main thread only. An SDK raises them through AdObject::Post,
// which may be called from any thread; the handlers run at the start of a later frame, in the order
// they were subscribed. An ad object whose last owner has let it go raises nothing more: its events
// are dropped, so a handler never outlives what it was subscribed on.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tg {

enum class AdEvent { Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed, LeavingApplication };

// What an event carries: why it failed, or the reward of an earned-reward event.
struct AdEventArgs {
  std::string message;
  std::string rewardType;
  double rewardAmount = 0.0;
};

// Nothing is set on a request; it stands for the targeting options of the mobile SDKs.
struct AdRequest {};

class AdObject;
using AdHandler = std::function<void(AdObject& sender, const AdEventArgs& args)>;

class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  // Hands a task to the main thread (the engine's posted tasks).
  using Poster = std::function<void(std::function<void()>)>;

  AdObject(std::string adUnitId, Poster poster) : adUnitId_(std::move(adUnitId)), poster_(std::move(poster)) {}
  virtual ~AdObject() = default;
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  const std::string& adUnitId() const { return adUnitId_; }
  // Main thread. Handlers of one event run in the order subscribed.
  void Subscribe(AdEvent event, AdHandler handler);
  // The events subscribed so far, one entry per handler, in subscription order.
  std::vector<AdEvent> subscriptions() const;

  // Starts loading; the outcome arrives later as Loaded or FailedToLoad.
  virtual void LoadAd(const AdRequest& request) = 0;
  // True when Show now presents an ad. A shown ad is used up: it is not loaded any more.
  virtual bool IsLoaded() const = 0;
  // Presents the ad (Opening), or raises FailedToShow when there is none to present.
  virtual void Show() = 0;
  // Ends loading and showing; the object raises nothing afterwards.
  virtual void Destroy() = 0;

  // Any thread: raises the event on the main thread, unless the object is gone or destroyed by then.
  // Without a poster (a test driving the object by hand) the event is raised at once.
  void Post(AdEvent event, AdEventArgs args = {});
  // Runs the handlers now. Main thread; a handler may destroy or replace the object.
  void Raise(AdEvent event, const AdEventArgs& args);

 protected:
  bool destroyed() const;
  void MarkDestroyed();

 private:
  std::string adUnitId_;
  Poster poster_;
  std::vector<std::pair<AdEvent, std::shared_ptr<AdHandler>>> handlers_;
  mutable std::mutex mutex_;  // guards destroyed_, read by Post from any thread
  bool destroyed_ = false;
};

class RewardedAd : public AdObject {
 public:
  using AdObject::AdObject;
};

class InterstitialAd : public AdObject {
 public:
  using AdObject::AdObject;
};

class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  // Starts the SDK; the callback runs on the main thread once it is ready.
  virtual void Initialize(std::function<void()> onComplete) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) = 0;
};

}  // namespace tg
