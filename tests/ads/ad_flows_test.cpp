// Whole-scene flows of the economy loop on "LowPolyCity_Demo", headless, with our own ads client and its
// house ads (or with ads off): games, the interstitial, the triple earnings, the wheel and the money
// bonus, all by pressing the buttons a player presses.
#include <gtest/gtest.h>

#include <sstream>

#include "app/script.h"
#include "menu/ads_scene_fixture.h"

namespace tagalong {
namespace {

using testing::kDt;

// The helpers hand over to each other: PlayAGame ends with the lose panel up, WatchAndClose with
// no ad left over it, and Finish with the server answered, so the next game can start. An ASSERT
// that fails in a helper leaves only that helper; the test itself runs on.
class AdFlows : public testing::AdsSceneFixture {
 protected:
  // Empty so that the inherited SetUp does not run: each test calls Start itself, because it has
  // to choose between ads on and off first.
  void SetUp() override {}
  void Start(bool adsOff) {
    AdsSceneFixture::Start(adsOff);
    SafePrefs::SetInt(keys::StatusOf_SulkaBonus, 1);  // one coin a tick: 30 a game
  }
  // These flows count passive income only: nobody walks into the standing avatar.
  void EmptyTheStreets() {
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag("Follower")) o->SetActive(false);
  }
  // The streets are emptied anew for every game, before the play button, so the earnings depend on
  // the clock alone.
  void PlayAGame() {
    EmptyTheStreets();
    Press("PlayButton");
    engine->RunFrames(2, kDt);
    Press("FirstModeButton");
    ASSERT_GT(engine->RunUntil([&] { return Shown(controller().LosePanel); }, kDt, 60 * 120), 0);
  }
  // Fills out even when no ad is up, so callers go by the return value first.
  bool AdOnScreen(tg::AdOnScreen* out = nullptr) {
    tg::AdOnScreen on;
    const bool shown = client->onScreen(on);
    if (out) *out = on;
    return shown;
  }
  // Watches the ad on screen to its end, then closes it with its close control.
  void WatchAndClose() {
    ASSERT_GT(engine->RunUntil(
                  [&] {
                    tg::AdOnScreen on;
                    return AdOnScreen(&on) && on.countdownOver;
                  },
                  kDt, 60 * 30),
              0);
    Press("AdClose");
    engine->RunFrame(kDt);
    ASSERT_FALSE(AdOnScreen());
  }
  // The requests are counted before the press: one sent during the press itself would otherwise be
  // taken as old, and the wait would run out.
  void Finish() {
    const size_t requests = http.requests().size();
    Press("FinishButton");
    ASSERT_GT(engine->RunUntil([&] { return http.requests().size() > requests; }, kDt, 10), 0);
    Respond();
  }
  // Games to their result panel and back, closing the interstitial where one comes.
  void PlayAndFinish(int games) {
    for (int g = 0; g < games; ++g) {
      PlayAGame();
      engine->RunFrame(kDt);
      // The ad has to go before Finish, since it covers the finish button.
      if (AdOnScreen()) WatchAndClose();
      Finish();
    }
  }
  int32_t Balance() { return SafePrefs::GetInt(keys::Balance, 0); }
};

TEST_F(AdFlows, FourGamesThenTheWheelItsPrizeServesTheNextGame) {
  Start(false);
  for (int game = 1; game <= 3; ++game) {
    SCOPED_TRACE(game);
    PlayAGame();
    engine->RunFrame(kDt);
    EXPECT_EQ(AdOnScreen(), game == 3) << "the interstitial comes at the third game end";
    if (game == 3) {
      tg::AdOnScreen on;
      AdOnScreen(&on);
      EXPECT_FALSE(on.rewarded);
      EXPECT_FALSE(PressButton(*engine, "FinishButton")) << "the ad covers the result panel";
      WatchAndClose();
    }
    Finish();
  }
  PlayAGame();
  engine->RunFrames(10, kDt);
  ASSERT_TRUE(Shown(controller().VideoButtonForWheel));
  EXPECT_FALSE(Shown(controller().ButtonOfMultiplyBalance));
  const int32_t before = Balance();
  Press("VideoButtonForWheel");
  engine->RunFrame(kDt);
  ASSERT_TRUE(AdOnScreen());
  WatchAndClose();
  // The outcome is already settled when the ad is closed; the winning panel comes up only later,
  // after the spin.
  const int32_t lucky = controller().lucky;
  ASSERT_GT(engine->RunUntil([&] { return Shown(controller().GetWinningPanel); }, kDt, 60 * 10), 0);
  Press("TakePrizeButton");
  EXPECT_FALSE(Shown(controller().GetWinningPanel));
  // Outcome 2 is the hundred coins, added to this game's own 30; the other outcomes leave this
  // game at 30 and work on the next.
  EXPECT_EQ(controller().EarningsPerGameWithoutMultiply->text, lucky == 2 ? "130" : "30");
  Finish();
  EXPECT_EQ(Balance(), before + (lucky == 2 ? 130 : 30));

  // The next game, with the prize; the one after, without.
  const int32_t earned[] = {60, 90, 30, 45, 60};
  // By outcome, from 30 ticks at one coin: factor 2 gives 60, factor 3 gives 90, the coins were
  // already paid, 15 more seconds give 45 and 30 more give 60. The second pass expects 30 again,
  // as a prize serves one game.
  for (int32_t expected : {earned[lucky], 30}) {
    const int32_t start = Balance();
    PlayAGame();
    EXPECT_EQ(controller().EarningsPerGameWithoutMultiply->text, std::to_string(expected)) << "outcome " << lucky;
    engine->RunFrame(kDt);
    // The sixth game end is the third since the last interstitial, so one may come here.
    if (AdOnScreen()) WatchAndClose();
    Finish();
    EXPECT_EQ(Balance(), start + expected);
  }
}

TEST_F(AdFlows, TwoGamesThenTheMoneyBonusIsPaidAndTheSceneReloaded) {
  Start(false);
  PlayAndFinish(2);
  EXPECT_EQ(Balance(), 120);
  ASSERT_TRUE(Shown(controller().BonusMoneyButtons[2]));  // the video is still on its way
  // Just past the menu's second look for a video, five seconds after it loads.
  RunSeconds(5.1);
  ASSERT_TRUE(Shown(controller().BonusMoneyButtons[1]));
  // One and a half times the two games: (30 + 30) * 1.5 = 90.
  EXPECT_EQ(controller().AmountOfMoneyBonusInfoText->text, "90");
  Press("BonusMoneyButton1");
  engine->RunFrames(30, kDt);
  Press("GetMoneyBonusButton");
  engine->RunFrame(kDt);
  ASSERT_TRUE(AdOnScreen());
  // Both counts are taken while the ad still runs, because the reward pays and reloads the scene
  // without waiting for the ad to be closed.
  const int loads = engine->scenes().loadsDone();
  const size_t requests = http.requests().size();
  ASSERT_GT(engine->RunUntil([&] { return engine->scenes().loadsDone() > loads; }, kDt, 60 * 30), 0);
  EXPECT_EQ(Balance(), 210);
  ASSERT_GT(engine->RunUntil([&] { return http.requests().size() > requests; }, kDt, 10), 0);
  EXPECT_TRUE(AdOnScreen()) << "the reload happens under the ad";
  Respond();
  WatchAndClose();
  EXPECT_TRUE(Shown(controller().MenuPanel));
  EXPECT_TRUE(Shown(controller().BonusMoneyButtons[0]));
  // Still 120 + 90: closing the ad pays nothing more.
  EXPECT_EQ(Balance(), 210);
}

TEST_F(AdFlows, TheTripleButtonTakesAGameFromNToThreeN) {
  Start(false);
  PlayAGame();
  EXPECT_FALSE(Shown(controller().ButtonOfMultiplyBalance)) << "no video yet: the button waits hidden";
  EXPECT_EQ(controller().EarningsPerGameWithoutMultiply->text, "30");
  ASSERT_GT(engine->RunUntil([&] { return Shown(controller().ButtonOfMultiplyBalance); }, kDt, 60 * 5), 0);
  Press("ButtonOfMultiplyBalance");
  engine->RunFrame(kDt);
  WatchAndClose();
  EXPECT_EQ(controller().EarningsPerGameWithoutMultiply->text, "90");
  EXPECT_FALSE(Shown(controller().ButtonOfMultiplyBalance));
  Finish();
  // The wallet starts at 60, and the tripled 90 replaces the game's 30 rather than adding to it.
  EXPECT_EQ(Balance(), 60 + 90);
}

TEST_F(AdFlows, AScriptWatchesAnAdToItsEndAndClosesIt) {
  Start(false);
  PlayAGame();
  std::ostringstream out, err;
  // Each call starts a new runner with emptied streams, so output and line numbers belong to that
  // script alone, while the engine carries the scene and any open ad over to the next call.
  auto run = [&](const std::string& text) {
    out.str("");
    err.str("");
    ScriptRunner runner(ParseScript(text), {&out, &err, nullptr});
    for (int i = 0; i < 60 * 60 && runner.Advance(*engine); ++i) engine->RunFrame(kDt);
    return !runner.failed();
  };
  EXPECT_FALSE(run("ad close\n"));
  EXPECT_EQ(err.str(), "line 1: no ad on screen\n");
  ASSERT_TRUE(run("until ButtonOfMultiplyBalance 5\npress ButtonOfMultiplyBalance\n")) << err.str();
  EXPECT_FALSE(run("wait 2\npress FinishButton\n")) << "the ad covers the finish button";
  EXPECT_NE(err.str().find("line 2: \"FinishButton\" is covered by AdLayer/"), std::string::npos) << err.str();
  // Picks up the ad that the failed script before it left on screen.
  ASSERT_TRUE(run("ad watch 20\nad close\ntext EarningsPerGameWithoutMultiply\n")) << err.str();
  EXPECT_EQ(out.str(), "closed the ad\ntext EarningsPerGameWithoutMultiply = \"90\"\n");
}

TEST_F(AdFlows, WithAdsOffTheWheelIsUnavailableAndTheBonusHasNoVideo) {
  Start(true);
  for (int game = 1; game <= 4; ++game) {
    SCOPED_TRACE(game);
    PlayAGame();
    RunSeconds(3.0);
    EXPECT_FALSE(AdOnScreen());
    EXPECT_FALSE(Shown(controller().ButtonOfMultiplyBalance));
    // Stops before Finish, so that the fourth result panel is still up for the wheel checks below.
    if (game == 4) break;
    Finish();
    if (game == 2) {
      // Longer than the five-second recheck, which must not turn up a video either.
      RunSeconds(6.0);
      EXPECT_FALSE(Shown(controller().BonusMoneyButtons[1]));
      EXPECT_TRUE(Shown(controller().BonusMoneyButtons[2]));
    }
  }
  EXPECT_TRUE(Shown(controller().WheelNoInternetConnection));
  EXPECT_FALSE(Shown(controller().VideoButtonForWheel));
  EXPECT_FLOAT_EQ(controller().WheelBlockPanel->fillAmount(), 1.0f);
}

}  // namespace
}  // namespace tagalong
