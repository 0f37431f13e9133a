#pragma once
// Our own ads SDK, for builds that no mobile ads SDK serves (desktop, web).
//
// Where ads come from:
//   - an ad server: a load fetches `serverUrl?ad_unit_id=<id>` through the HttpClient and expects a small
//     JSON object {"title", "body", "image" (optional PNG address), "click_url", "seconds"}, texts cut
//     to kMaxAdTitleChars and kMaxAdBodyChars; a network
//     error, an HTTP status outside 200..299, malformed JSON, a missing or wrong field, or an image
//     that cannot be fetched or is not a PNG ends the load as FailedToLoad;
//   - else the house inventory given in the config, one creative after the other, each filled after a
//     short delay of real time;
//   - or nothing (off): every load fails.
//
// How an ad shows: a full-screen canvas of its own above every other (input does not reach what is
// under it), with the creative, a countdown and a close control, rebuilt in whatever scene is loaded
// while it shows. An interstitial can be closed after kInterstitialCloseSeconds; a rewarded ad raises
// EarnedReward when its countdown ends and can be closed after that, or before it with nothing earned.
// A press on the creative raises LeavingApplication and opens its address in the Browser. While an ad
// shows the engine is paused (game time stands still, the sound waits).
//
// Every event reaches the game on the main thread, through the engine's posted tasks. The client must
// be attached to the engine before the game uses it, and outlive every frame that engine runs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ads_sdk.h"
#include "platform/ui/ui.h"

namespace tg {

class Browser;
class Engine;
class GameObject;
class HttpClient;
class HttpRequest;

struct AdCreative {
  std::string title;
  std::string body;
  std::string clickUrl;                  // http or https
  std::shared_ptr<const Picture> image;  // may be null
  int seconds = 0;                       // to watch before a rewarded ad pays
};

// The words of the ad's frame, in the game's language; "{}" in a countdown is its seconds.
struct AdFrameTexts {
  std::string badge, more, rewardEarned, rewardIn, closeIn;
};

struct AdsClientConfig {
  enum class Source { House, Server, Off };
  Source source = Source::House;
  std::string serverUrl;             // Source::Server
  std::vector<AdCreative> houseAds;  // Source::House; none means no fill
  double fillDelaySeconds = 1.5;     // Source::House, real time
  AdFrameTexts texts;
};

// The longest texts an ad shows, in characters (code points): a server's longer text is cut there and
// ends in "…". Sized so that the ad's card holds them at any width of letter.
inline constexpr size_t kMaxAdTitleChars = 60;
inline constexpr size_t kMaxAdBodyChars = 200;

// An ad's text as shown: control characters (line breaks too) become spaces, invalid UTF-8 reads as
// U+FFFD, and past maxChars the text is cut, the last character kept being "…".
std::string AdText(std::string_view text, size_t maxChars);

// An ad server's answer into a creative without its picture (imageUrl empty when it has none); false
// with a one-line reason when the answer is not a usable ad. Texts come out through AdText.
bool ParseCreative(const std::string& body, AdCreative& out, std::string& imageUrl, std::string& why);

inline constexpr double kInterstitialCloseSeconds = 3.0;
// A server's "seconds" must be a whole number in this range.
inline constexpr int kMinAdSeconds = 1;
inline constexpr int kMaxAdSeconds = 120;

// The ad on screen, as automation sees it (the script language).
struct AdOnScreen {
  bool rewarded = false;
  double watched = 0.0;        // seconds of real time it has been on screen
  bool countdownOver = false;  // rewarded: the reward was earned; interstitial: it can be closed
  bool closable = false;
};

class AdsClient final : public AdsSdk {
 public:
  // The http client and browser are not owned and may be null (no server loads, no click-through).
  AdsClient(AdsClientConfig config, HttpClient* http, Browser* browser);
  ~AdsClient() override;
  AdsClient(const AdsClient&) = delete;
  AdsClient& operator=(const AdsClient&) = delete;

  // Hooks the client into the engine's frame loop (loads move on, the ad on screen counts down). Once.
  void Attach(Engine& engine);

  void Initialize(std::function<void()> onComplete) override;
  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
  std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override;

  // The ad on screen; false when there is none.
  bool onScreen(AdOnScreen& out) const;
  // What the close control does: false when no ad is shown or it cannot be closed yet.
  bool Close();
  // What a press on the creative does: false when no ad is shown.
  bool ClickThrough();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
