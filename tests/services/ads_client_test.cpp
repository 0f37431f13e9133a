// Our own ads client: where ads come from, how a shown ad behaves, and that every event reaches the
// game on the main thread.
#include "platform/services/ads_client.h"

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/font_atlas.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/utf8.h"
#include "platform/services/curl_http_client.h"
#include "platform/services/recording_browser.h"
#include "platform/ui/describe.h"
#include "platform/ui/layout.h"
#include "platform/ui/picture.h"
#include "platform/ui/ui.h"
#include "support/loopback_http_server.h"
#include "support/ui_lint.h"

namespace tg {
namespace {

using testing::HttpReply;
using testing::LoopbackHttpServer;

// One simulated frame. The tests advance the engine by this fixed step, so "seconds" in them are
// counted frames, not time on a clock.
constexpr float kDt = 1.0f / 60.0f;

// Gives a PNG of w by h pixels as a byte string. The writer may hand over its output in pieces, so
// the callback appends each to the string. The last argument is the bytes in a row: four channels,
// no padding.
std::string TinyPng(int w, int h) {
  std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4), 200);
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, w, h, 4, pixels.data(), w * 4);
  return out;
}

// The title also becomes the end of the click address, unescaped, so keep it to plain letters
// where the address is checked. There is no picture.
AdCreative House(const std::string& title, int seconds = 5) {
  return {title, "body", "https://games.test/" + title, nullptr, seconds};
}

// Every event an ad raised, with whether it ran on the main thread.
struct Seen {
  std::vector<AdEvent> events;
  // Once set it stays set: a single event on a wrong thread marks the whole run.
  bool offMainThread = false;
  bool Has(AdEvent e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

// The thread that calls this is taken for the main one, so call it from the test's own thread. The
// handlers hold a reference to seen, which has to outlive every event the ad may still raise; two
// ads recorded into one Seen mix their events.
void Record(AdObject& ad, Seen& seen) {
  const std::thread::id main = std::this_thread::get_id();
  for (AdEvent e : {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Opening, AdEvent::FailedToShow,
                    AdEvent::EarnedReward, AdEvent::Closed, AdEvent::LeavingApplication})
    ad.Subscribe(e, [&seen, e, main](AdObject&, const AdEventArgs&) {
      seen.events.push_back(e);
      if (std::this_thread::get_id() != main) seen.offMainThread = true;
    });
}

class AdsClientTest : public ::testing::Test {
 protected:
  // Builds a fresh client and engine, and may be called again within a test. The old engine goes
  // first because it holds a raw pointer to the old client, which the next line replaces. The http
  // client, browser and audio belong to the fixture and are shared by every client made in the
  // same test.
  void Make(AdsClientConfig config) {
    engine.reset();
    client = std::make_unique<AdsClient>(std::move(config), &http, &browser);
    engine = std::make_unique<Engine>(Services{nullptr, &http, &browser, client.get(), &audio, nullptr});
    client->Attach(*engine);
    // The scene is registered as a builder under a name, which lets a test load it again by that
    // name while an ad is up. The anchors at opposite corners with no size delta stretch the
    // canvas over its whole area.
    engine->scenes().Register("Empty", [](Scene& scene) {
      GameObject& canvas = scene.CreateObject("Canvas");
      canvas.AddComponent<Canvas>();
      auto& rt = canvas.AddComponent<RectTransform>();
      rt.anchorMin = {0, 0};
      rt.anchorMax = {1, 1};
      rt.sizeDelta = {0, 0};
      // A button over the whole screen: what a press reaches when no ad covers it.
      canvas.AddComponent<Image>();
      canvas.AddComponent<Button>();
    });
    engine->scenes().Load("Empty");
    engine->RunFrame(kDt);
  }
  // Rounds to the nearest whole frame. The float step is a hair more than a sixtieth, so 1.1 s
  // divides to just under 66 and would be cut to 65 frames without the added half.
  void Run(double seconds) { engine->RunFrames(static_cast<int>(seconds / kDt + 0.5), kDt); }
  // Polls the real network until the ad has an outcome.
  void RunUntilSettled(const Seen& seen) {
    // The reply travels over real sockets in real time while the frames only pretend to take time,
    // hence the sleep. After 600 frames, at least 1.2 s of real waiting, the loop gives up without
    // failing; the caller's check of the events then finds neither outcome.
    for (int i = 0; i < 600 && !seen.Has(AdEvent::Loaded) && !seen.Has(AdEvent::FailedToLoad); ++i) {
      engine->RunFrame(kDt);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The order of the list matters: the first ad loaded gets Pirrup, the second Tavreen. Passing {}
  // gives an empty inventory, not the default one.
  AdsClientConfig HouseConfig(std::vector<AdCreative> ads = {House("Pirrup"), House("Tavreen")}) {
    AdsClientConfig c;
    c.houseAds = std::move(ads);
    c.fillDelaySeconds = 1.0;
    return c;
  }
  // A loaded ad of the house inventory, its events recorded.
  template <class Ad>
  std::shared_ptr<Ad> Loaded(std::shared_ptr<Ad> ad, Seen& seen) {
    // Recording starts before the load so that the Loaded event is not missed. The 1.1 s that
    // follow pass the one-second fill delay of HouseConfig, so the client must have been made with
    // that. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    Record(*ad, seen);
    ad->LoadAd({});
    Run(1.1);
    EXPECT_TRUE(ad->IsLoaded());
    return ad;
  }
  // Looks in the current scene on each call, so it stays right after a reload, and gives null both
  // without a scene and without an ad on screen.
  GameObject* Layer() { return engine->scene() ? engine->scene()->Find("AdLayer") : nullptr; }

  // The order of these members is the order of safety at teardown: they are destroyed from the
  // last up, so the engine goes before the client it points to, and the client before the http
  // client and browser it was given.
  CurlHttpClient http;
  RecordingBrowser browser;
  RecordingAudioBackend audio;
  std::unique_ptr<AdsClient> client;
  std::unique_ptr<Engine> engine;
};

TEST_F(AdsClientTest, HouseAdsFillAfterTheirDelayOneAfterTheOther) {
  Make(HouseConfig());
  Seen seen;
  auto ad = client->CreateRewardedAd("rewarded");
  Record(*ad, seen);
  ad->LoadAd({});
  // 54 frames, short of the one-second delay; the 12 frames run further down bring the total to
  // 66, or 1.1 s, and the ad is there.
  Run(0.9);
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_TRUE(seen.events.empty());
  Run(0.2);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(seen.events, std::vector<AdEvent>{AdEvent::Loaded});

  // The first ad was loaded but never shown, and still this one gets the second creative: the turn
  // passes on with each fill, and both kinds of ad draw on the same inventory.
  auto second = client->CreateInterstitialAd("interstitial");
  Seen other;
  Loaded(second, other);
  second->Show();
  engine->RunFrame(kDt);
  EXPECT_EQ(engine->scene()->Find("AdLayer/AdCreative/AdTitle")->GetComponent<Text>()->text, "Tavreen");
}

TEST_F(AdsClientTest, NoAdsWhenOffOrWithAnEmptyInventory) {
  AdsClientConfig off;
  off.source = AdsClientConfig::Source::Off;
  for (const AdsClientConfig& config : {off, HouseConfig({})}) {
    Make(config);
    Seen seen;
    auto ad = client->CreateRewardedAd("rewarded");
    Record(*ad, seen);
    ad->LoadAd({});
    // Well past the fill delay, so a Loaded event that came late would show up next to the
    // failure.
    Run(2.0);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_EQ(seen.events, std::vector<AdEvent>{AdEvent::FailedToLoad});
    // Showing an ad that never loaded has to be harmless: it reports the failure and leaves the
    // game running with no layer over it. Were the engine paused here, there would be no ad to
    // close and resume it.
    ad->Show();
    engine->RunFrame(kDt);
    EXPECT_TRUE(seen.Has(AdEvent::FailedToShow));
    EXPECT_FALSE(engine->paused());
    EXPECT_EQ(Layer(), nullptr);
  }
}

TEST_F(AdsClientTest, EveryFailureOfTheAdServerIsAFailedLoad) {
  // Left without its closing brace on purpose, so that a case can add an image field before
  // closing the object.
  const std::string good = R"({"title":"T","body":"B","click_url":"https://x.test/","seconds":5)";
  struct Case {
    const char* name;
    HttpReply answer;
    HttpReply image;
    bool refused = false;
  };
  // Each case spoils one thing. The damaged picture keeps 40 bytes: the 8-byte signature, the
  // 25-byte header chunk and 7 bytes of the next chunk, so its size can be read but its pixels
  // cannot. The one that is too large exceeds the limit by a single pixel in width and is one
  // pixel high. A picture that fails takes the whole ad with it; the ad is not offered without it.
  const Case cases[] = {
      {"nobody listening", {}, {}, true},
      {"error status", {404, "missing"}, {}},
      {"server error with a valid body", {500, good + "}"}, {}},
      {"not JSON", {200, "{\"title\":"}, {}},
      {"not an object", {200, "[1,2]"}, {}},
      {"no click address", {200, R"({"title":"T","body":"B","seconds":5})"}, {}},
      {"empty title", {200, R"({"title":"","body":"B","click_url":"https://x.test/","seconds":5})"}, {}},
      {"click address not a web address",
       {200, R"({"title":"T","body":"B","click_url":"file:///etc","seconds":5})"},
       {}},
      {"seconds not whole", {200, R"({"title":"T","body":"B","click_url":"https://x.test/","seconds":2.5})"}, {}},
      {"seconds out of range", {200, R"({"title":"T","body":"B","click_url":"https://x.test/","seconds":0})"}, {}},
      {"image not a PNG", {200, good + R"(,"image":"IMAGE"})"}, {200, "GIF89a\x01\x00\x01\x00"}},
      {"image damaged", {200, good + R"(,"image":"IMAGE"})"}, {200, TinyPng(4, 4).substr(0, 40)}},
      {"image too large", {200, good + R"(,"image":"IMAGE"})"}, {200, TinyPng(kMaxPictureSide + 1, 1)}},
      {"image missing", {200, good + R"(,"image":"IMAGE"})"}, {404, "missing"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LoopbackHttpServer server;
    HttpReply answer = k.answer;
    const std::string imageUrl = server.url("/img.png");
    // The server's address is known only once it runs, so the table carries the word IMAGE, five
    // letters, and the real address is put in its place here.
    if (const size_t at = answer.body.find("IMAGE"); at != std::string::npos) answer.body.replace(at, 5, imageUrl);
    server.SetReply("/ads", answer);
    server.SetReply("/img.png", k.image);
    AdsClientConfig config;
    config.source = AdsClientConfig::Source::Server;
    // The refused case goes to a loopback address with no listener, so the replies set above are
    // not asked for.
    config.serverUrl = k.refused ? testing::UnusedLoopbackUrl("/ads") : server.url("/ads");
    Make(config);
    Seen seen;
    auto ad = client->CreateRewardedAd("rewarded");
    Record(*ad, seen);
    ad->LoadAd({});
    RunUntilSettled(seen);
    // Comparing the whole list demands exactly one failure and nothing else, and also catches a
    // load that never settled, since the list would then be empty.
    EXPECT_EQ(seen.events, std::vector<AdEvent>{AdEvent::FailedToLoad});
    EXPECT_FALSE(ad->IsLoaded());
  }
}

TEST_F(AdsClientTest, AServerAdWithItsPictureLoadsAndShows) {
  LoopbackHttpServer server;
  server.SetReply("/ads",
                  {200, R"({"title":"Jump","body":"Play it","click_url":"https://x.test/jump","seconds":3,"image":")" +
                            server.url("/img.png") + "\"}"});
  server.SetReply("/img.png", {200, TinyPng(40, 20)});
  AdsClientConfig config;
  config.source = AdsClientConfig::Source::Server;
  // The address already has a query, so the ad unit has to be joined with "&" rather than a second
  // "?".
  config.serverUrl = server.url("/ads?app=tagalong");
  Make(config);
  Seen seen;
  // The space and the slash are there to be escaped: they must arrive as %20 and %2F.
  auto ad = client->CreateRewardedAd("unit 1/a");
  Record(*ad, seen);
  ad->LoadAd({});
  RunUntilSettled(seen);
  ASSERT_EQ(seen.events, std::vector<AdEvent>{AdEvent::Loaded});
  // The first request is the one for the ad, as the picture's address is only learned from its
  // answer.
  EXPECT_EQ(server.targets().front(), "/ads?app=tagalong&ad_unit_id=unit%201%2Fa");

  ad->Show();
  engine->RunFrame(kDt);
  GameObject* image = engine->scene()->Find("AdLayer/AdCreative/AdImage");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->GetComponent<Image>()->picture, nullptr);
  EXPECT_EQ(image->GetComponent<Image>()->picture->width, 40);
  EXPECT_EQ(engine->scene()->Find("AdLayer/AdCreative/AdTitle")->GetComponent<Text>()->text, "Jump");
}

// Watched to the end or closed early; the reward comes only with the end of the countdown.
TEST_F(AdsClientTest, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    double closeAfter;
    bool earned;
  };
  // The creative lasts 5 s, or 300 frames: 4.9 s is 294 frames and earns nothing, 5.1 s is 306 and
  // earns the reward.
  for (const Case& k : {Case{2.0, false}, Case{4.9, false}, Case{5.1, true}}) {
    SCOPED_TRACE(k.closeAfter);
    Make(HouseConfig());
    Seen seen;
    auto ad = Loaded(client->CreateRewardedAd("rewarded"), seen);
    const double gameTime = engine->time().time;
    ad->Show();
    EXPECT_TRUE(engine->paused());
    EXPECT_TRUE(audio.paused());
    EXPECT_FALSE(ad->IsLoaded()) << "an ad is shown once";
    // The countdown must advance with the frames even though the engine is paused; if it ran on
    // game time, the ad would never end.
    Run(k.closeAfter);
    EXPECT_EQ(engine->time().time, gameTime) << "game time stands still under the ad";
    AdOnScreen on;
    ASSERT_TRUE(client->onScreen(on));
    // A rewarded ad may be closed from the start, at the price of the reward, unlike an
    // interstitial.
    EXPECT_TRUE(on.closable);
    EXPECT_EQ(on.countdownOver, k.earned);
    EXPECT_TRUE(client->Close());
    // The events of the close are looked at after one more frame, which delivers them on the main
    // thread.
    engine->RunFrame(kDt);
    EXPECT_EQ(seen.Has(AdEvent::EarnedReward), k.earned);
    EXPECT_TRUE(seen.Has(AdEvent::Opening));
    EXPECT_TRUE(seen.Has(AdEvent::Closed));
    EXPECT_FALSE(engine->paused());
    EXPECT_FALSE(audio.paused());
    EXPECT_GT(engine->time().time, gameTime);
    EXPECT_EQ(Layer(), nullptr);
    EXPECT_FALSE(client->onScreen(on));
  }
}

// The frame's words are the game's, with the seconds left put in their countdowns.
TEST_F(AdsClientTest, TheFrameShowsTheWordsItWasGivenWithItsSecondsLeft) {
  AdsClientConfig config = HouseConfig();
  // In order: the badge, the link, the text once the reward is earned, the countdown to the reward
  // and the countdown to closing. The braces mark where the seconds go.
  config.texts = {"Ad", "More", "Earned", "Reward in {} s", "Close in {} s"};
  Make(config);
  // The lookup is not checked for null, so call it only while the ad is on screen.
  auto text = [&](const char* path) { return engine->scene()->Find(path)->GetComponent<Text>()->text; };
  Seen seen;
  Loaded(client->CreateRewardedAd("rewarded"), seen)->Show();
  // 1.2 s of the 5 are gone and the 3.8 left are shown as 4, not cut to 3. After 4 s more the
  // total is 5.2 s and the countdown gives way to the earned text.
  Run(1.2);
  EXPECT_EQ(text("AdLayer/AdBadge"), "Ad");
  EXPECT_EQ(text("AdLayer/AdCreative/AdLink/Text"), "More");
  EXPECT_EQ(text("AdLayer/AdCountdown"), "Reward in 4 s");
  Run(4.0);
  EXPECT_EQ(text("AdLayer/AdCountdown"), "Earned");
  ASSERT_TRUE(client->Close());
  engine->RunFrame(kDt);

  Loaded(client->CreateInterstitialAd("interstitial"), seen)->Show();
  // The wait to close an interstitial is 3 s whatever the creative's own 5 say: 2.5 s left are
  // shown as 3, and after 3.2 s in all the text is empty.
  Run(0.5);
  EXPECT_EQ(text("AdLayer/AdCountdown"), "Close in 3 s");
  Run(2.7);
  EXPECT_EQ(text("AdLayer/AdCountdown"), "");
}

TEST_F(AdsClientTest, AnInterstitialClosesOnlyAfterThreeSeconds) {
  Make(HouseConfig());
  Seen seen;
  auto ad = Loaded(client->CreateInterstitialAd("interstitial"), seen);
  ad->Show();
  Run(2.9);
  EXPECT_FALSE(client->Close());
  // The close control is in the scene from the start but inactive, so it can be found and its
  // state compared before and after the three seconds.
  EXPECT_FALSE(engine->scene()->Find("AdLayer/AdClose")->activeSelf());
  Run(0.2);
  EXPECT_TRUE(engine->scene()->Find("AdLayer/AdClose")->activeSelf());
  Vec2 at;
  ASSERT_TRUE(CanvasCenterOf(*engine->scene(), *engine->scene()->Find("AdLayer/AdClose"), at));
  EXPECT_TRUE(PressAt(*engine->scene(), at)) << "the close control, as a finger presses it";
  engine->RunFrame(kDt);
  EXPECT_TRUE(seen.Has(AdEvent::Closed));
  EXPECT_FALSE(seen.Has(AdEvent::EarnedReward));
}

TEST_F(AdsClientTest, ThePressOnTheCreativeOpensItsAddressAndNothingUnderTheAdIsReached) {
  Make(HouseConfig());
  Seen seen;
  auto ad = Loaded(client->CreateInterstitialAd("interstitial"), seen);
  int under = 0;
  // The button lies under the whole ad, so any press that the ad lets through is counted.
  engine->scene()->Find("Canvas")->GetComponent<Button>()->onClick = Operation{"Under", [&] { ++under; }};
  ad->Show();
  engine->RunFrame(kDt);
  // PressAt tells whether a control took the press. The backdrop has none and gives false, which
  // alone could also mean a miss; the count of zero below shows that the press did not fall
  // through to the game's button.
  EXPECT_TRUE(PressAt(*engine->scene(), {540, 960}));  // the creative, mid-screen
  EXPECT_FALSE(PressAt(*engine->scene(), {540, 30}));  // the backdrop at the bottom edge
  engine->RunFrame(kDt);
  EXPECT_EQ(under, 0);
  EXPECT_TRUE(seen.Has(AdEvent::LeavingApplication));
  EXPECT_EQ(browser.opened(), std::vector<std::string>{"https://games.test/Pirrup"});
}

TEST_F(AdsClientTest, TheAdStaysUpOverASceneReload) {
  Make(HouseConfig());
  Seen seen;
  auto ad = Loaded(client->CreateRewardedAd("rewarded"), seen);
  ad->Show();
  engine->RunFrame(kDt);
  engine->scenes().Load("Empty");
  engine->RunFrames(2, kDt);
  ASSERT_NE(Layer(), nullptr);
  // The last root is drawn over the others, so the layer has to be placed after whatever the new
  // scene brought.
  EXPECT_EQ(engine->scene()->roots().back(), Layer()) << "still over everything";
  ad.reset();  // its owner went with the old scene
  // Beyond the 5 s countdown, so the reward would have been due; the screen must still close
  // properly with its ad object gone.
  Run(6.0);
  EXPECT_TRUE(client->Close());
  engine->RunFrame(kDt);
  EXPECT_EQ(Layer(), nullptr);
  EXPECT_FALSE(seen.Has(AdEvent::EarnedReward)) << "nothing reaches an ad that is gone";
}

TEST_F(AdsClientTest, EventsRaisedOffTheMainThreadArriveOnIt) {
  Make(HouseConfig());
  Seen seen;
  auto ad = client->CreateRewardedAd("rewarded");
  Record(*ad, seen);
  std::thread other([&] {
    for (int i = 0; i < 100; ++i) ad->Post(AdEvent::Loaded);
  });
  // Joining first means that no other thread is running while the events are checked, and that all
  // 100 are queued before the frame that delivers them.
  other.join();
  EXPECT_TRUE(seen.events.empty()) << "nothing runs before the next frame";
  engine->RunFrame(kDt);
  EXPECT_EQ(seen.events.size(), 100u);
  EXPECT_FALSE(seen.offMainThread);
}

TEST_F(AdsClientTest, ADestroyedAdRaisesNothingMore) {
  Make(HouseConfig());
  Seen seen;
  auto ad = client->CreateInterstitialAd("interstitial");
  Record(*ad, seen);
  ad->LoadAd({});
  // Two things are pending when the ad is destroyed: a load still waiting out its delay and an
  // event queued for the next frame. The 2 s run gives both the time to appear, and neither may.
  ad->Post(AdEvent::Opening);
  ad->Destroy();
  Run(2.0);
  EXPECT_TRUE(seen.events.empty());
  EXPECT_FALSE(ad->IsLoaded());
}

// The game destroys an ad from its own handler (a closed interstitial, a reload): the handlers
// subscribed after that one must not run on the dead ad, whether the event was posted or raised.
TEST_F(AdsClientTest, AHandlerThatDestroysTheAdStopsTheHandlersAfterIt) {
  Make(HouseConfig());
  // A posted event waits for the next frame, a raised one runs its handlers within the call. Both
  // paths have to notice the destruction between two handlers.
  for (const bool posted : {true, false}) {
    SCOPED_TRACE(posted ? "posted" : "raised");
    auto ad = client->CreateInterstitialAd("interstitial");
    std::vector<std::string> ran;
    ad->Subscribe(AdEvent::Closed, [&](AdObject& sender, const AdEventArgs&) {
      ran.push_back("first");
      // The test's own pointer keeps the object in memory here, so what is tested is the destroyed
      // state, not the lifetime.
      sender.Destroy();
    });
    ad->Subscribe(AdEvent::Closed, [&](AdObject&, const AdEventArgs&) { ran.push_back("second"); });
    if (posted) {
      ad->Post(AdEvent::Closed);
      engine->RunFrame(kDt);
    } else {
      ad->Raise(AdEvent::Closed, {});
    }
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    ad->Raise(AdEvent::Closed, {});
    EXPECT_EQ(ran.size(), 1u) << "nothing more once destroyed";
  }
}

}  // namespace
}  // namespace tg

namespace tg {
namespace {

// Counts copies, not characters: 260000 copies of a four-character string make 1,040,000
// characters.
std::string Repeat(const std::string& s, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += s;
  return out;
}

TEST(AdText, ServerTextsAreCutToTheirLimitsAndLoseControlCharacters) {
  const std::string tail = R"(,"click_url":"https://x.test/","seconds":5})";
  struct Case {
    const char* name;
    std::string title, body;  // JSON string contents
    std::string shownTitle;   // "" when only the lengths are checked
  };
  // Each control character becomes one space, which gives the spaces in the first expected title.
  // A title one over the limit keeps one character less than the limit and gets an ellipsis, so
  // the result is exactly at the limit.
  const Case cases[] = {
      {"terminal escapes", R"(\u001b]0;owned\u0007Hi\u001b[2J)", R"(a\nb)", " ]0;owned Hi [2J"},
      {"a million letters", Repeat("Шум ", 260000), Repeat("x", 100000), ""},
      {"combining marks", "a" + Repeat(R"(\u0301)", 2000), "b", ""},
      {"just at the limit", Repeat("W", kMaxAdTitleChars), "b", Repeat("W", kMaxAdTitleChars)},
      {"one past it", Repeat("W", kMaxAdTitleChars + 1), "b", Repeat("W", kMaxAdTitleChars - 1) + "…"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdCreative c;
    std::string imageUrl, why;
    // The case texts are pasted between the quotes as raw JSON, so their escapes are decoded by
    // the parser and the controls reach the cleaning as real characters.
    ASSERT_TRUE(ParseCreative(R"({"title":")" + k.title + R"(","body":")" + k.body + "\"" + tail, c, imageUrl, why))
        << why;
    // The limits count decoded characters, not bytes; a Cyrillic letter takes two bytes but counts
    // once.
    EXPECT_LE(DecodeUtf8(c.title).size(), kMaxAdTitleChars);
    EXPECT_LE(DecodeUtf8(c.body).size(), kMaxAdBodyChars);
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so checking byte by byte is
    // enough; as a signed char they would compare as negative.
    for (unsigned char b : c.title + c.body) EXPECT_GE(b, 0x20) << "no control byte";
    if (!k.shownTitle.empty()) {
      EXPECT_EQ(c.title, k.shownTitle);
    }
  }
}

// The ad's card holds the longest texts allowed, in the widest letters, with and without a picture.
TEST_F(AdsClientTest, TheLongestAllowedTextsStayInsideTheCard) {
  std::string why;
  // The check of the layout measures the texts, so it needs a real font with these letters.
  auto font = FontAtlas::Load(TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf", &why);
  ASSERT_TRUE(font) << why;
  auto picture = std::make_shared<Picture>();
  picture->width = 40, picture->height = 20;
  picture->rgba.assign(40 * 20 * 4, 200);
  // Three ways to strain the card: a single word with no place to break, words that can wrap over
  // many lines, and one letter under a pile of combining accents, which counts as many characters
  // but takes hardly any width.
  const std::string wide = Repeat("Ш", 400), words = Repeat("Шшш ", 400), marks = "a" + Repeat("\xcc\x81", 400);
  const std::pair<std::string, std::string> texts[] = {{wide, wide}, {words, words}, {marks, marks}, {"Ok", words}};
  for (const auto& [title, body] : texts) {
    for (const auto& image : {std::shared_ptr<const Picture>(), std::shared_ptr<const Picture>(picture)}) {
      AdCreative c = House("x");
      // House texts are shown as given, so they are cut here as a server's would be.
      c.title = AdText(title, kMaxAdTitleChars);
      c.body = AdText(body, kMaxAdBodyChars);
      c.image = image;
      Make(HouseConfig({c}));
      Seen seen;
      auto ad = Loaded(client->CreateInterstitialAd("i"), seen);
      ad->Show();
      Run(3.5);  // the close control shows too
      for (Vec2 window : {Vec2{540, 960}, Vec2{360, 640}, Vec2{960, 540}, Vec2{412, 915}, Vec2{915, 412}})
        for (const UiFinding& f : LintUi(*engine->scene(), window, *font))
          ADD_FAILURE() << title.substr(0, 12) << (image ? " with picture" : "") << " at " << window.x << "x"
                        << window.y << ": " << f.path << ": " << f.what << " " << f.other;
    }
  }
}

}  // namespace
}  // namespace tg

namespace tg {
namespace {

// What automation prints of the screen keeps an ad's escapes from the terminal.
TEST_F(AdsClientTest, TheScreenAsPrintedCarriesNoTerminalEscapesOfAnAd) {
  AdCreative c = House("x");
  c.title = "\x1b]0;owned\x07\x1b[2J";  // a house ad's text is not cleaned: the printing must hold
  c.body = "line\nbreak \"quoted\"";
  Make(HouseConfig({c}));
  Seen seen;
  auto ad = Loaded(client->CreateInterstitialAd("i"), seen);
  ad->Show();
  engine->RunFrame(kDt);
  const std::string screen = DescribeVisibleUi(*engine->scene());
  // A newline is allowed because it separates the printed lines; any other control byte must have
  // been written out as an escape.
  for (char b : screen) EXPECT_TRUE(b == '\n' || static_cast<unsigned char>(b) >= 0x20) << static_cast<int>(b);
  // In the raw string the backslashes are literal: the escape byte must appear as the four visible
  // characters \x1b.
  EXPECT_NE(screen.find(R"("\x1b]0;owned\x07\x1b[2J")"), std::string::npos) << screen;
  EXPECT_NE(screen.find(R"("line\nbreak \"quoted\"")"), std::string::npos) << screen;
  EXPECT_EQ(QuotedUiText(c.body), R"("line\nbreak \"quoted\"")");
}

}  // namespace
}  // namespace tg
