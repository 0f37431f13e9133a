// Start-up of the game's scene: consent, the connectivity check and the menu build-up.
#include <algorithm>
#include <set>

#include "menu/startup_fixture.h"
#include "platform/services/curl_http_client.h"
#include "support/loopback_http_server.h"

namespace tagalong::testing {
namespace {

using Kind = tg::RecordingAudioBackend::Event::Kind;

// Built on SceneFixture and not MenuFixture: nothing is loaded or stored beforehand, so each test
// sets its own progress and static counters and then loads.
class Startup : public SceneFixture {};

// Without stored consent, start-up stops at the consent panel: no connectivity request goes out,
// the ads stay uninitialised and no playlist is drawn.
TEST_F(Startup, FirstLaunchShowsConsentAndWritesDefaultsOnly) {
  Load();
  ButtonsScripts& c = controller();
  EXPECT_TRUE(Shown(c.GDPRPanel));
  EXPECT_FALSE(Shown(c.LoadingPanel));
  EXPECT_FALSE(Shown(c.NoInternetConnectionPanel));
  EXPECT_TRUE(http.requests().empty());
  EXPECT_EQ(ads.initializeCalls(), 0);
  // 33 stored values, each a value entry and a check entry.
  EXPECT_EQ(prefs.writes().size(), 66u);
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 60);
  EXPECT_EQ(SafePrefs::GetInt(keys::GDPR, 0), 0);
  EXPECT_TRUE(ButtonsScripts::StaticListOfCovers.empty());
  EXPECT_TRUE(audio.events().empty());
}

TEST_F(Startup, AcceptingConsentReloadsIntoTheConnectivityCheck) {
  Load();
  ASSERT_TRUE(PressButton(*engine, "AcceptButton"));
  EXPECT_EQ(SafePrefs::GetInt(keys::GDPR, 0), 1);
  // The press stores the consent and only asks for the load; the scene is replaced during the
  // frames that follow.
  EXPECT_TRUE(engine->scenes().loadPending());
  engine->RunFrames(2, kDt);

  // Fetched after the reload, because the controller belongs to the scene and the earlier one went
  // with it.
  ButtonsScripts& c = controller();
  EXPECT_EQ(engine->scenes().loadsDone(), 2);
  EXPECT_FALSE(Shown(c.GDPRPanel));
  EXPECT_TRUE(Shown(c.LoadingPanel));
  EXPECT_TRUE(c.gameObject().GetComponent<tg::ClipPlayer>()->IsPlaying("LoadingPanelAnimation"));
  ASSERT_EQ(http.requests().size(), 1u);
  EXPECT_EQ(http.requests()[0], settings.connectivityUrl);

  // Emptying the log here limits the check below to writes made while the response is handled.
  prefs.ClearWriteLog();
  Respond();
  EXPECT_FALSE(Shown(c.LoadingPanel));
  // The defaults are written only while consent is missing.
  EXPECT_TRUE(prefs.writes().empty());
}

// A value that no longer matches its check entry reads as absent, so start-up takes the consent as
// never given and writes the defaults again. The balance falls from 5000 to 60, while the selected
// and purchased looks are not among the defaults and keep their values.
TEST_F(Startup, ConsentLostRewritesDefaultsButKeepsOtherKeys) {
  SafePrefs::SetInt(keys::GDPR, 1);
  SafePrefs::SetInt(keys::Balance, 5000);
  SafePrefs::SetInt(keys::SelectedZorvan, 3);
  SafePrefs::SetInt(keys::NumberOfPurchasedSkins, 4);
  // Tamper with the consent flag's stored value.
  prefs.SetInt(SafePrefs::StringHash(keys::GDPR), 12345);
  Load();
  EXPECT_TRUE(Shown(controller().GDPRPanel));
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 60);
  EXPECT_EQ(SafePrefs::GetInt(keys::SelectedZorvan, 0), 3);
  EXPECT_EQ(SafePrefs::GetInt(keys::NumberOfPurchasedSkins, 0), 4);
}

TEST_F(Startup, NetworkErrorKeepsLoadingPanelAndMovesNothing) {
  // Each counter is set to a value that a successful build-up would change: 1, 2 and 4 would all
  // become 0. Finding them unmoved proves that none of those steps ran.
  ButtonsScripts::GameNumberForOurGamesButtons = 1;
  ButtonsScripts::GameNumberForMenuMoneyBonus = 2;
  ButtonsScripts::GameNumberForWheel = 4;
  LoadWithConsent();
  FailNetwork();

  ButtonsScripts& c = controller();
  EXPECT_TRUE(Shown(c.NoInternetConnectionPanel));
  EXPECT_TRUE(Shown(c.LoadingPanel));
  EXPECT_EQ(ButtonsScripts::GameNumberForOurGamesButtons, 1);
  EXPECT_EQ(ButtonsScripts::GameNumberForMenuMoneyBonus, 2);
  EXPECT_EQ(ButtonsScripts::GameNumberForWheel, 4);
  EXPECT_TRUE(ButtonsScripts::StaticListOfCovers.empty());
  EXPECT_EQ(ads.initializeCalls(), 0);
  EXPECT_FALSE(Shown(c.OurGamesButtons[0]));
  EXPECT_FALSE(Shown(c.OurGamesButtons[1]));
  EXPECT_FALSE(c.Cam->GetComponent<tg::AudioSource>()->isPlaying());
  // The routine has ended, so nothing is left to retry on its own; the next check comes from the
  // button.
  EXPECT_EQ(c.runningRoutines(), 0u);

  // The panel's button loads the scene again, which checks again.
  ASSERT_TRUE(PressButton(*engine, "RetryButton"));
  engine->RunFrames(2, kDt);
  EXPECT_EQ(http.requests().size(), 2u);
  Respond();
  EXPECT_FALSE(Shown(controller().LoadingPanel));
  // The successful build-up showed the second button and moved the counter from 1 to 0.
  EXPECT_EQ(ButtonsScripts::GameNumberForOurGamesButtons, 0);
}

// 600 frames are ten seconds. With no answer the routine is still waiting, and silence is not
// treated as a network error.
TEST_F(Startup, NoResponseKeepsWaiting) {
  LoadWithConsent();
  engine->RunFrames(600, kDt);
  EXPECT_TRUE(Shown(controller().LoadingPanel));
  EXPECT_FALSE(Shown(controller().NoInternetConnectionPanel));
  EXPECT_EQ(controller().runningRoutines(), 1u);
}

TEST_F(Startup, ResponseBuildsTheMenu) {
  MenuLoad();
  ButtonsScripts& c = controller();
  EXPECT_FALSE(Shown(c.LoadingPanel));
  EXPECT_FALSE(Shown(c.NoInternetConnectionPanel));
  EXPECT_EQ(ads.initializeCalls(), 1);
  // With the money bonus counter at 0 the offer is not due, so the first of the three buttons
  // shows.
  EXPECT_TRUE(Shown(c.BonusMoneyButtons[0]));
  EXPECT_FALSE(Shown(c.BonusMoneyButtons[1]));
  EXPECT_FALSE(Shown(c.BonusMoneyButtons[2]));
  EXPECT_FALSE(Shown(&c.MoneyBonusPanel->gameObject()));
  EXPECT_FALSE(Shown(&c.TimerBonusPanel->gameObject()));
  EXPECT_EQ(c.runningRoutines(), 0u);
}

TEST_F(Startup, OurGamesButtonsAlternateAcrossLoads) {
  // The counter is static and outlives the scene. Load 0 shows button 0 and leaves 1, load 1 shows
  // button 1 and leaves 0, and load 2 is back at button 0.
  for (int load = 0; load < 3; ++load) {
    MenuLoad();
    const int expected = load % 2;
    EXPECT_TRUE(Shown(controller().OurGamesButtons[expected])) << "load " << load;
    EXPECT_FALSE(Shown(controller().OurGamesButtons[1 - expected])) << "load " << load;
    EXPECT_EQ(ButtonsScripts::GameNumberForOurGamesButtons, 1 - expected);
  }
}

// The ads double belongs to the fixture, so its count runs on across scene loads: the first load
// makes it 1, the load after a game leaves it there, and the one after the reset makes it 2.
TEST_F(Startup, AdsSdkInitialisedOnlyBeforeTheFirstGameEnds) {
  MenuLoad();
  EXPECT_EQ(ads.initializeCalls(), 1);
  ButtonsScripts::GameNumnerForInitialize = 1;  // a game has ended in this process
  MenuLoad();
  EXPECT_EQ(ads.initializeCalls(), 1);
  ButtonsScripts::ResetStatics();  // a new process
  MenuLoad();
  EXPECT_EQ(ads.initializeCalls(), 2);
}

// The static counter before a load, the block panel's fill after it, and the counter that the load
// leaves.
struct WheelCase {
  int32_t counter;
  float fill;
  int32_t counterAfter;
};

TEST_F(Startup, WheelProgressByCounter) {
  // From 0 to 3 the panel loses a quarter per game, so 3 gives 1 - 3/4 = 0.25. At 4 the round
  // starts over: the panel is full and the counter returns to 0. A 5 matches no step, so the panel
  // is full and the counter stays.
  const WheelCase cases[] = {{0, 1.0f, 0}, {1, 0.75f, 1}, {2, 0.5f, 2}, {3, 0.25f, 3}, {4, 1.0f, 0}, {5, 1.0f, 5}};
  for (const WheelCase& wc : cases) {
    ButtonsScripts::GameNumberForWheel = wc.counter;
    MenuLoad();
    EXPECT_FLOAT_EQ(controller().WheelBlockPanel->fillAmount(), wc.fill) << "counter " << wc.counter;
    EXPECT_EQ(ButtonsScripts::GameNumberForWheel, wc.counterAfter) << "counter " << wc.counter;
  }
}

// The badges sit in the in-game display, which the menu hides: their own flag is what start-up sets.
TEST_F(Startup, PrizeBadgesShowPendingPrizesOnly) {
  MenuLoad();
  EXPECT_FALSE(controller().MoneyBonusPanel->gameObject().activeSelf());
  EXPECT_FALSE(controller().TimerBonusPanel->gameObject().activeSelf());
  EXPECT_EQ(controller().AmountOfAdditionalMultiplyBonus->text, "X1");  // the scene's text, untouched
  EXPECT_EQ(controller().AmountOfAdditionalTimeBonus->text, "+0");

  // The pending prizes are static, and the badges are set during start-up, so a second load is
  // needed to show them.
  ButtonsScripts::AdditionalMultiply = 3;
  ButtonsScripts::AdditionalTime = 15;
  MenuLoad();
  EXPECT_TRUE(controller().MoneyBonusPanel->gameObject().activeSelf());
  EXPECT_TRUE(controller().TimerBonusPanel->gameObject().activeSelf());
  EXPECT_EQ(controller().AmountOfAdditionalMultiplyBonus->text, "X3");
  EXPECT_EQ(controller().AmountOfAdditionalTimeBonus->text, "+15");
}

TEST_F(Startup, MoneyBonusDueWithVideoReadyShowsItsAmount) {
  // Two is the count at which the bonus falls due, and laying out the offer sets it back to 0. The
  // second button is the offer with a video ready, the third stands in while there is none, and
  // the first shows when nothing is due.
  ButtonsScripts::GameNumberForMenuMoneyBonus = 2;
  SafePrefs::SetInt(keys::MoneyBonusFirst, 31);
  SafePrefs::SetInt(keys::MoneyBonusSecond, 40);
  ads.loadInstantly = true;  // a video already at hand when the menu lays out the offer
  LoadWithConsent();
  Respond();

  ButtonsScripts& c = controller();
  EXPECT_EQ(ButtonsScripts::GameNumberForMenuMoneyBonus, 0);
  EXPECT_FALSE(Shown(c.BonusMoneyButtons[0]));
  EXPECT_TRUE(Shown(c.BonusMoneyButtons[1]));
  EXPECT_FALSE(Shown(c.BonusMoneyButtons[2]));
  EXPECT_EQ(c.AmountOfMoneyBonusInfoText->text, "106");  // 71 * 1.5 = 106.5, halves to even
}

TEST_F(Startup, MoneyBonusDueWithoutVideoChecksAgainAfterFiveSeconds) {
  ButtonsScripts::GameNumberForMenuMoneyBonus = 2;
  SafePrefs::SetInt(keys::MoneyBonusFirst, 10);
  SafePrefs::SetInt(keys::MoneyBonusSecond, 20);
  LoadWithConsent();
  Respond();
  // The rewarded ad that start-up asked for. It is not loaded yet, so the third button shows and
  // one routine stays on to check again.
  auto ad = ads.lastRewarded();
  ASSERT_NE(ad, nullptr);

  ButtonsScripts& c = controller();
  EXPECT_EQ(ButtonsScripts::GameNumberForMenuMoneyBonus, 0);
  EXPECT_TRUE(Shown(c.BonusMoneyButtons[2]));
  EXPECT_EQ(c.runningRoutines(), 1u);

  ad->loaded = true;  // the video arrives while the re-check waits
  // About 294 frames, just short of five seconds: the video is ready by now, but nothing changes
  // until the re-check. The next 12 or so frames carry the time past it.
  engine->RunFrames(static_cast<int>(4.9f / kDt), kDt);
  EXPECT_TRUE(Shown(c.BonusMoneyButtons[2]));
  engine->RunFrames(static_cast<int>(0.2f / kDt), kDt);
  EXPECT_FALSE(Shown(c.BonusMoneyButtons[0]));
  EXPECT_TRUE(Shown(c.BonusMoneyButtons[1]));
  EXPECT_FALSE(Shown(c.BonusMoneyButtons[2]));
  // (10 + 20) * 1.5 = 45.
  EXPECT_EQ(c.AmountOfMoneyBonusInfoText->text, "45");
  EXPECT_EQ(c.runningRoutines(), 0u);
}

TEST_F(Startup, MoneyBonusNotDueShowsTheWaitingButton) {
  ButtonsScripts::GameNumberForMenuMoneyBonus = 1;
  MenuLoad();
  // Start-up leaves a counter below 2 as it is.
  EXPECT_EQ(ButtonsScripts::GameNumberForMenuMoneyBonus, 1);
  EXPECT_TRUE(Shown(controller().BonusMoneyButtons[0]));
  EXPECT_FALSE(Shown(controller().BonusMoneyButtons[2]));
}

TEST_F(Startup, PlaylistIsDrawnOncePerCycleOfFourGames) {
  MenuLoad();
  // A copy, so that it can be compared with the static list after later loads.
  const auto first = ButtonsScripts::StaticListOfCovers;
  ASSERT_EQ(first.size(), 4u);
  // A set drops duplicates, so a size of 4 means four different clips.
  EXPECT_EQ(std::set<tg::AudioClipRef>(first.begin(), first.end()).size(), 4u);
  // Drawn clips are gone from this load's list.
  for (const auto& clip : first)
    EXPECT_EQ(std::count(controller().ListOfCovers.begin(), controller().ListOfCovers.end(), clip), 0);

  // While the games counter is 1 to 3, a load keeps the playlist as it was, order included.
  for (int game = 1; game <= 3; ++game) {
    ButtonsScripts::GameNumberForCovers = game;
    MenuLoad();
    EXPECT_EQ(ButtonsScripts::StaticListOfCovers, first) << "after game " << game;
  }
  // The fourth game's end clears the playlist and the counter.
  ButtonsScripts::StaticListOfCovers.clear();
  ButtonsScripts::GameNumberForCovers = 0;
  MenuLoad();
  const auto second = ButtonsScripts::StaticListOfCovers;
  // The reloaded scene brings a full list of covers again, so four different clips can be drawn
  // once more.
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(std::set<tg::AudioClipRef>(second.begin(), second.end()).size(), 4u);
}

TEST_F(Startup, PlaylistWithTooFewCoversStaysShortInsteadOfFailing) {
  LoadWithConsent();
  // Cut down between the load and the response, while the routine waits, because the playlist is
  // drawn only after the answer. Two covers give a playlist of two, and the build-up still
  // finishes.
  controller().ListOfCovers.resize(2);
  Respond();
  EXPECT_EQ(ButtonsScripts::StaticListOfCovers.size(), 2u);
  EXPECT_FALSE(Shown(controller().LoadingPanel));
}

TEST_F(Startup, MusicFollowsTheSetting) {
  MenuLoad();
  tg::GameObject* cam = controller().Cam;
  EXPECT_TRUE(cam->GetComponent<tg::AudioSource>()->isPlaying());
  EXPECT_TRUE(cam->GetComponent<tg::AudioListener>()->enabled);
  // Whether the backend is listening is checked after a frame has run with the listener's new
  // state.
  engine->RunFrame(kDt);
  EXPECT_TRUE(audio.listening());
  ASSERT_FALSE(audio.events().empty());
  EXPECT_EQ(audio.events().back().kind, Kind::Play);
  EXPECT_EQ(audio.events().back().clip, "MenuMusic");

  SafePrefs::SetInt(keys::Music, 1);
  // Removes the first load's Play event, which would fail the loop at the end.
  audio.Clear();
  MenuLoad();
  cam = controller().Cam;
  EXPECT_FALSE(cam->GetComponent<tg::AudioSource>()->isPlaying());
  EXPECT_FALSE(cam->GetComponent<tg::AudioListener>()->enabled);
  engine->RunFrame(kDt);
  EXPECT_FALSE(audio.listening());
  for (const auto& e : audio.events()) EXPECT_NE(e.kind, Kind::Play);
}

TEST_F(Startup, FailureInsideBuildUpEndsItWithLoadingPanelUp) {
  LoadWithConsent();
  controller().OurGamesButtons.clear();  // a reference the scene failed to supply
  // Answered directly and run for three frames, where Respond would also require start-up to
  // settle.
  http.Respond(0, 200, "");
  engine->RunFrames(3, kDt);
  ButtonsScripts& c = controller();
  EXPECT_TRUE(Shown(c.LoadingPanel));
  EXPECT_EQ(c.runningRoutines(), 0u);
  EXPECT_EQ(ads.initializeCalls(), 1);  // the steps before the failure ran
  // The playlist comes after the step that failed, so it was never drawn, while the ads come
  // before it.
  EXPECT_TRUE(ButtonsScripts::StaticListOfCovers.empty());
}

// Reading the policy does not count as consent: the page opens in the browser and the consent
// panel stays up.
TEST_F(Startup, PolicyButtonOpensThePrivacyPage) {
  Load();
  ASSERT_TRUE(PressButton(*engine, "PrivacyPolicyButton"));
  ASSERT_EQ(browser.opened().size(), 1u);
  EXPECT_EQ(browser.opened()[0], settings.privacyPolicyUrl);
  EXPECT_TRUE(Shown(controller().GDPRPanel));
}

// The real HTTP client against a server on this machine.
class StartupOverHttp : public SceneFixture {
 protected:
  // The base builds an engine on the recording client, so it is built again here on the real one.
  void SetUp() override {
    SceneFixture::SetUp();
    MakeEngine(&curl);
  }
  // Allows 100000 frames where Settle allows 600, because a real exchange takes its own time
  // however many frames go by. RunUntil gives a positive result when the condition was met.
  bool RunToRest() {
    return engine->RunUntil([&] { return StartupSettled(*engine); }, kDt, 100000) > 0;
  }
  // The engine is given its address. TearDown drops the engine before the fixture's members are
  // destroyed, so the client outlives it.
  tg::CurlHttpClient curl;
};

// Any answer from the server proves the connection, even a 404, so the menu is built after a
// single request.
TEST_F(StartupOverHttp, HttpErrorStatusCountsAsConnected) {
  tg::testing::LoopbackHttpServer server(404, "not here");
  // The address is known only once the server exists, and the engine has to be rebuilt afterwards
  // to pass it to the scene.
  settings.connectivityUrl = server.url("/ping");
  MakeEngine(&curl);
  LoadWithConsent();
  ASSERT_TRUE(RunToRest());
  EXPECT_FALSE(Shown(controller().NoInternetConnectionPanel));
  EXPECT_FALSE(Shown(controller().LoadingPanel));
  EXPECT_EQ(server.requestCount(), 1);
}

// Here no answer comes at all. The request itself fails, which leads to the same two panels as a
// failure reported by the test double.
TEST_F(StartupOverHttp, UnreachableServerShowsNoInternet) {
  settings.connectivityUrl = tg::testing::UnusedLoopbackUrl("/ping");
  MakeEngine(&curl);
  LoadWithConsent();
  ASSERT_TRUE(RunToRest());
  EXPECT_TRUE(Shown(controller().NoInternetConnectionPanel));
  EXPECT_TRUE(Shown(controller().LoadingPanel));
}

}  // namespace
}  // namespace tagalong::testing
