// The two ad slots on the real scene, with the ads SDK double: requests, handlers, the interstitial
// cadence at game end, and what the reward buttons do.
#include <gtest/gtest.h>

#include "menu/startup_fixture.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

using testing::kDt;
using E = tg::AdEvent;

class AdSlots : public testing::MenuFixture {
 protected:
  void SetUp() override {
    PlayerJoystick::ResetStatics();
    MenuFixture::SetUp();
  }
  // A one-second game: its first tick ends it.
  void EndAGame() {
    SafePrefs::SetInt(keys::Time, 1);
    c().FirstMode();
    ASSERT_GT(engine->RunUntil([&] { return Shown(c().LosePanel); }, kDt, 600), 0);
  }
  void BackToTheMenu() {
    const size_t requests = http.requests().size();
    c().SimpleFinish();
    ASSERT_GT(engine->RunUntil([&] { return http.requests().size() > requests; }, kDt, 10), 0);
    Respond();
  }
};

TEST_F(AdSlots, EveryMenuLoadRequestsBothSlotsWithTheirHandlersInOrder) {
  auto rewarded = ads.lastRewarded();
  auto interstitial = ads.lastInterstitial();
  ASSERT_NE(rewarded, nullptr);
  ASSERT_NE(interstitial, nullptr);
  EXPECT_EQ(rewarded->adUnitId(), settings.rewardedAdUnitId);
  EXPECT_EQ(interstitial->adUnitId(), settings.interstitialAdUnitId);
  EXPECT_EQ(rewarded->loads, 1);
  EXPECT_EQ(interstitial->loads, 1);
  EXPECT_EQ(rewarded->subscriptions(),
            (std::vector<E>{E::Loaded, E::FailedToLoad, E::Opening, E::FailedToShow, E::EarnedReward, E::Closed}));
  EXPECT_EQ(interstitial->subscriptions(),
            (std::vector<E>{E::Loaded, E::FailedToLoad, E::Opening, E::Closed, E::LeavingApplication}));

  MenuLoad();
  EXPECT_EQ(ads.rewardedMade(), 2u);
  EXPECT_EQ(ads.interstitialsMade(), 2u);
  EXPECT_EQ(rewarded.use_count(), 1) << "the old controller let its ad go";
}

// Game ends with the interstitial loaded or not, and what each one shows.
TEST_F(AdSlots, InterstitialShowsAtTheThirdGameEndSinceTheLastOneIfLoaded) {
  struct End {
    bool loaded;
    bool shown;
    int32_t counterAfter;
  };
  const End ends[] = {
      {true, false, 1}, {true, false, 2}, {false, false, 3},  // not loaded at the third: skipped
      {true, true, 0},                                        // the fourth tries again
      {true, false, 1}, {true, false, 2}, {true, true, 0},
  };
  int n = 0;
  for (const End& e : ends) {
    SCOPED_TRACE("game end " + std::to_string(++n));
    auto ad = ads.lastInterstitial();
    ASSERT_NE(ad, nullptr);
    ad->loaded = e.loaded;
    const int shows = ad->shows;
    EndAGame();
    EXPECT_EQ(ad->shows - shows, e.shown ? 1 : 0);
    EXPECT_EQ(ButtonsScripts::GameNumberForInterstitial, e.counterAfter);
    BackToTheMenu();  // the counter keeps counting over the reload
  }
}

TEST_F(AdSlots, ClosingTheInterstitialDestroysItAndLoadsAnotherForTheSameUnit) {
  auto first = ads.lastInterstitial();
  first->FinishLoading();
  first->Post(E::Opening);
  first->Post(E::Closed);
  EXPECT_TRUE(first->destroyed);
  ASSERT_EQ(ads.interstitialsMade(), 2u);
  auto second = ads.lastInterstitial();
  EXPECT_EQ(second->adUnitId(), first->adUnitId());
  EXPECT_EQ(second->loads, 1);
  EXPECT_EQ(c().interstitial, second);
  first->Post(E::Closed);  // a destroyed ad raises nothing more
  EXPECT_EQ(ads.interstitialsMade(), 2u);
}

TEST_F(AdSlots, FailuresAndOtherEventsChangeNothingAndRetryNothing) {
  auto rewarded = ads.lastRewarded();
  auto interstitial = ads.lastInterstitial();
  for (E e : {E::FailedToLoad, E::Opening, E::FailedToShow, E::Closed}) rewarded->Post(e);
  for (E e : {E::FailedToLoad, E::Opening, E::LeavingApplication}) interstitial->Post(e);
  EXPECT_EQ(rewarded->loads, 1);
  EXPECT_EQ(interstitial->loads, 1);
  EXPECT_EQ(ads.rewardedMade(), 1u);
  EXPECT_EQ(ads.interstitialsMade(), 1u);
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 60);
}

// Each button sets its code, even when the show presents nothing (no ad loaded).
TEST_F(AdSlots, RewardButtonsSetTheirCodeAndAskTheRewardedAdToShow) {
  const std::pair<void (ButtonsScripts::*)(), int32_t> buttons[] = {
      {&ButtonsScripts::GetMoneyBonus, 1}, {&ButtonsScripts::LuckyWheel, 2}, {&ButtonsScripts::Multiply, 3}};
  auto ad = ads.lastRewarded();
  int shows = 0;
  for (const auto& [press, code] : buttons) {
    (c().*press)();
    EXPECT_EQ(c().WhichReward, code);
    EXPECT_EQ(ad->shows, ++shows);
  }
}

TEST_F(AdSlots, AnEarnedRewardWithoutACodeChangesNothing) {
  EndAGame();
  const std::string shown = c().EarningsPerGameWithoutMultiply->text;
  SafePrefs::SetFloat(keys::EarningsPerGame, 7.0f);
  ads.lastRewarded()->Post(E::EarnedReward);
  EXPECT_EQ(c().WhichReward, 0);
  EXPECT_FLOAT_EQ(SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f), 7.0f);
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 60);
  EXPECT_EQ(c().EarningsPerGameWithoutMultiply->text, shown);
  EXPECT_EQ(ButtonsScripts::AdditionalMultiply, 1);
  EXPECT_EQ(ButtonsScripts::AdditionalTime, 0);
  EXPECT_FALSE(engine->scenes().loadPending());
}

// Closed before the reward: the code stays, nothing is granted, the offer stays on screen.
TEST_F(AdSlots, ARewardedAdClosedEarlyGrantsNothing) {
  EndAGame();
  auto ad = ads.lastRewarded();
  ad->FinishLoading();
  engine->RunFrame(kDt);
  ASSERT_TRUE(Shown(c().ButtonOfMultiplyBalance));
  SafePrefs::SetFloat(keys::EarningsPerGame, 5.0f);
  c().Multiply();
  ad->Post(E::Opening);
  ad->Post(E::Closed);
  engine->RunFrame(kDt);
  EXPECT_EQ(c().WhichReward, 3);
  EXPECT_FLOAT_EQ(SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f), 5.0f);
  EXPECT_FALSE(c().MultiplyAlreadyWas);
  EXPECT_TRUE(Shown(c().ButtonOfMultiplyBalance));
  EXPECT_EQ(ads.rewardedMade(), 1u) << "no new rewarded ad before the next menu load";
}

}  // namespace
}  // namespace tagalong
