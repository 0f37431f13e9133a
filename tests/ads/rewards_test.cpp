// What each reward grants, the wheel, the menu money bonus and the result panel's displays, on the
// real scene with the ads SDK double.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "menu/startup_fixture.h"
#include "platform/physics/collider.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

using testing::kDt;
using E = tg::AdEvent;

class Rewards : public testing::MenuFixture {
 protected:
  void SetUp() override {
    PlayerJoystick::ResetStatics();
    MenuFixture::SetUp();
  }
  // A game of this many seconds in which only the clock pays: the avatar's trigger goes off as the
  // game starts, so a pedestrian walking into the standing avatar pays nothing.
  void EndAGame(int32_t seconds = 1) {
    SafePrefs::SetInt(keys::Time, seconds);
    c().FirstMode();
    engine->RunUntil([&] { return ButtonsScripts::StartGame; }, kDt, 60 * 10);
    if (ButtonsScripts::StartGame)
      c().zorvan.at(static_cast<size_t>(SafePrefs::GetInt(keys::SelectedZorvan, 0)))
          ->GetComponent<tg::CapsuleCollider>()
          ->enabled = false;
    ASSERT_GT(engine->RunUntil([&] { return Shown(c().LosePanel); }, kDt, 60 * 120), 0);
  }
  void BackToTheMenu() {
    const size_t requests = http.requests().size();
    c().SimpleFinish();
    ASSERT_GT(engine->RunUntil([&] { return http.requests().size() > requests; }, kDt, 10), 0);
    Respond();
  }
  // The rewarded video for `press` watched to its end.
  void Watch(void (ButtonsScripts::*press)()) {
    auto ad = ads.lastRewarded();
    ASSERT_NE(ad, nullptr);
    (c().*press)();
    ad->Post(E::Opening);
    ad->Post(E::EarnedReward, {{}, "coins", 1.0});
    ad->Post(E::Closed);
  }
  float Earnings() { return SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f); }
};

TEST_F(Rewards, TripleEarningsTriplesOnceAndTheButtonIsGoneForGood) {
  EndAGame();
  ads.lastRewarded()->FinishLoading();
  SafePrefs::SetFloat(keys::EarningsPerGame, 12.5f);  // as if the game had earned it
  c().EarningsPerGameWithMultiply->text = "36";
  engine->RunFrame(kDt);
  ASSERT_TRUE(Shown(c().ButtonOfMultiplyBalance));

  Watch(&ButtonsScripts::Multiply);
  EXPECT_FLOAT_EQ(Earnings(), 37.5f);
  EXPECT_EQ(c().EarningsPerGameWithoutMultiply->text, "38");  // 37.5 halves to even
  EXPECT_EQ(c().EarningsPerGameWithMultiply->text, "36") << "left as it was";
  EXPECT_TRUE(c().MultiplyAlreadyWas);
  EXPECT_FALSE(Shown(c().ButtonOfMultiplyBalance));

  ads.lastRewarded()->loaded = true;  // even with a video ready again
  engine->RunFrames(30, kDt);
  EXPECT_FALSE(Shown(c().ButtonOfMultiplyBalance));
  const int32_t before = SafePrefs::GetInt(keys::Balance, 0);
  BackToTheMenu();
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), before + 38);
}

// Spins until every outcome has come up once; each one's clip, picture and effect. The prizes are
// assigned, not added: each spin starts from a factor of 2 and 15 seconds already won.
TEST_F(Rewards, EachWheelOutcomeGrantsItsPrize) {
  const char* const clips[] = {"LuckyWheel_X2", "LuckyWheel_X3", "LuckyWheel_100Coins", "LuckyWheel_Plus15",
                               "LuckyWheel_Plus30"};
  const int32_t factor[] = {2, 3, 2, 2, 2};
  const int32_t seconds[] = {15, 15, 15, 15, 30};
  const float coins[] = {0, 0, 100, 0, 0};
  std::set<int32_t> seen;
  for (int spin = 0; spin < 200 && seen.size() < 5; ++spin) {
    ButtonsScripts::AdditionalMultiply = 2;
    ButtonsScripts::AdditionalTime = 15;
    SafePrefs::SetFloat(keys::EarningsPerGame, 10.0f);
    for (tg::GameObject* item : c().WinningPanelItems) item->SetActive(false);
    c().WhichReward = 2;
    ads.lastRewarded()->Post(E::EarnedReward);
    const int32_t lucky = c().lucky;
    ASSERT_GE(lucky, 0);
    ASSERT_LT(lucky, 5);
    seen.insert(lucky);
    SCOPED_TRACE(clips[lucky]);
    EXPECT_TRUE(c().gameObject().GetComponent<tg::ClipPlayer>()->IsPlaying(clips[lucky]));
    EXPECT_TRUE(c().WinningPanelItems[static_cast<size_t>(lucky)]->activeSelf());
    EXPECT_EQ(ButtonsScripts::AdditionalMultiply, factor[lucky]);
    EXPECT_EQ(ButtonsScripts::AdditionalTime, seconds[lucky]);
    EXPECT_FLOAT_EQ(Earnings(), 10.0f + coins[lucky]);
    EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 60) << "the wheel never pays the wallet itself";
    c().gameObject().GetComponent<tg::ClipPlayer>()->Stop(clips[lucky]);
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(Rewards, WheelFactorAndSecondsServeExactlyTheNextGame) {
  SafePrefs::SetInt(keys::StatusOf_SulkaBonus, 1);  // one coin a tick, times the factor
  ButtonsScripts::AdditionalMultiply = 3;
  ButtonsScripts::AdditionalTime = 15;
  MenuLoad();
  EXPECT_TRUE(c().MoneyBonusPanel->gameObject().activeSelf());
  EndAGame(2);  // 2 + 15 seconds, 17 ticks at 3 coins
  EXPECT_FLOAT_EQ(Earnings(), 51.0f);
  EXPECT_EQ(ButtonsScripts::AdditionalMultiply, 1);
  EXPECT_EQ(ButtonsScripts::AdditionalTime, 0);
  BackToTheMenu();
  EndAGame(2);
  EXPECT_FLOAT_EQ(Earnings(), 2.0f);
}

TEST_F(Rewards, HundredCoinsReachTheWalletOnlyAtFinish) {
  EndAGame();
  SafePrefs::SetFloat(keys::EarningsPerGame, 20.0f);
  c().lucky = -1;
  for (int spin = 0; spin < 200 && c().lucky != 2; ++spin) {
    SafePrefs::SetFloat(keys::EarningsPerGame, 20.0f);
    c().WhichReward = 2;
    ads.lastRewarded()->Post(E::EarnedReward);
  }
  ASSERT_EQ(c().lucky, 2);
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 60);
  engine->RunFrames(static_cast<int>(4.0f / kDt), kDt);  // the spin, then the prize panel
  EXPECT_TRUE(Shown(c().GetWinningPanel));
  ASSERT_TRUE(PressButton(*engine, "Canvas/GetWinningPanel/TakePrizeButton"));
  EXPECT_FALSE(Shown(c().GetWinningPanel));
  EXPECT_FALSE(Shown(c().WheelSpinPanel));
  EXPECT_EQ(c().EarningsPerGameWithoutMultiply->text, "120");
  EXPECT_EQ(c().EarningsPerGameWithMultiply->text, "360");
  BackToTheMenu();
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 180);
}

TEST_F(Rewards, MoneyBonusPaysOneAndAHalfTimesTheTwoGamesThenReloads) {
  struct Case {
    const char* name;
    int32_t first, second;  // -1: missing, -2: tampered
    int32_t paid;
  };
  const Case cases[] = {
      // Halves to the even neighbour, down and up: neither cut off nor always rounded up.
      {"1 and 2", 1, 2, 4},       {"3 and 4", 3, 4, 10},  {"2 and 3", 2, 3, 8},    {"0 and 1", 0, 1, 2},
      {"100 and 0", 100, 0, 150}, {"missing", -1, -1, 0}, {"tampered", -2, -2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (auto [key, v] : {std::pair{keys::MoneyBonusFirst, k.first}, std::pair{keys::MoneyBonusSecond, k.second}}) {
      if (v == -1)
        SafePrefs::DeleteKey(key);
      else
        SafePrefs::SetInt(key, v == -2 ? 77 : v);
      if (v == -2) prefs.SetInt(SafePrefs::StringHash(key), 12345);  // edited by hand
    }
    ButtonsScripts::GameNumberForMenuMoneyBonus = 2;
    ads.loadInstantly = true;
    MenuLoad();
    ads.loadInstantly = false;
    ASSERT_TRUE(Shown(c().BonusMoneyButtons[1]));
    EXPECT_EQ(c().AmountOfMoneyBonusInfoText->text, std::to_string(k.paid));
    const int32_t before = SafePrefs::GetInt(keys::Balance, 0);
    const int loads = engine->scenes().loadsDone();
    Watch(&ButtonsScripts::GetMoneyBonus);
    EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), before + k.paid);
    engine->RunFrame(kDt);
    EXPECT_EQ(engine->scenes().loadsDone(), loads + 1);
  }
}

// Every gain that reaches the wallet, at the top of what it can hold: the wallet stays at its
// largest instead of wrapping round to a debt.
TEST_F(Rewards, AWalletAtItsLargestStaysThere) {
  constexpr int32_t kTop = INT32_MAX;
  struct Case {
    const char* name;
    std::function<void()> gain;
  };
  const Case cases[] = {
      {"finish",
       [&] {
         EndAGame();
         SafePrefs::SetFloat(keys::EarningsPerGame, 10.0f);
         BackToTheMenu();
       }},
      {"Kresh2",
       [&] {
         SafePrefs::SetInt(keys::StatusOf_Kresh2, 0);
         c().Kresh2();
       }},
      {"money bonus of two games at the top",
       [&] {
         SafePrefs::SetInt(keys::MoneyBonusFirst, kTop);
         SafePrefs::SetInt(keys::MoneyBonusSecond, kTop);
         ButtonsScripts::GameNumberForMenuMoneyBonus = 2;
         ads.loadInstantly = true;
         MenuLoad();
         ads.loadInstantly = false;
         Watch(&ButtonsScripts::GetMoneyBonus);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MenuLoad();
    SafePrefs::SetInt(keys::Balance, kTop - 5);
    k.gain();
    EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), kTop);
  }
}

TEST_F(Rewards, MoneyBonusRecheckAfterFiveSeconds) {
  struct Case {
    double loadedAfter;
    int button;
  };
  for (const Case& k : {Case{4.5, 1}, Case{6.0, 2}}) {
    SCOPED_TRACE(k.loadedAfter);
    ButtonsScripts::GameNumberForMenuMoneyBonus = 2;
    MenuLoad();
    ASSERT_TRUE(Shown(c().BonusMoneyButtons[2]));
    const double start = engine->time().time;
    auto ad = ads.lastRewarded();
    engine->RunUntil([&] { return engine->time().time - start >= k.loadedAfter; }, kDt, 600);
    ad->FinishLoading();
    engine->RunFrames(static_cast<int>(2.0 / kDt), kDt);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(Shown(c().BonusMoneyButtons[static_cast<size_t>(b)]), b == k.button) << b;
  }
}

// The wheel bar glides to its level for counters 1 to 3; the triple button shows except at the fourth.
TEST_F(Rewards, ResultPanelDisplaysByWheelCounter) {
  struct Case {
    int32_t counter;
    float target;  // < 0: the bar is left alone
    const char* percentage;
    bool triple;
  };
  const Case cases[] = {{0, -1, "0%", true},
                        {1, 0.75f, "25%", true},
                        {2, 0.5f, "50%", true},
                        {3, 0.25f, "75%", true},
                        {4, -1, "0%", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE("counter " + std::to_string(k.counter));
    MenuLoad();
    ads.lastRewarded()->FinishLoading();
    c().SetWheelBlockPanel = true;
    c().WheelPercentage->text = "0%";
    c().WheelBlockPanel->SetFillAmount(1.0f);
    ButtonsScripts::GameNumberForWheel = k.counter;
    engine->RunFrame(kDt);
    if (k.target >= 0) {
      EXPECT_NEAR(c().WheelBlockPanel->fillAmount(), 1.0f + (k.target - 1.0f) * kDt, 1e-5f);
      engine->RunFrames(60 * 20, kDt);
      EXPECT_NEAR(c().WheelBlockPanel->fillAmount(), k.target, 1e-3f);
    } else {
      engine->RunFrames(60, kDt);
      EXPECT_FLOAT_EQ(c().WheelBlockPanel->fillAmount(), 1.0f);
    }
    EXPECT_EQ(c().WheelPercentage->text, k.percentage);
    EXPECT_EQ(c().ButtonOfMultiplyBalance->activeSelf(), k.triple);  // the result panel itself is not up
    if (k.triple) {
      const float s = c().ButtonOfMultiplyBalance->transform().localScale.x;
      EXPECT_GE(s, 0.85f);
      EXPECT_LE(s, 1.0f);
    }
  }
}

TEST_F(Rewards, NoVideoNoTripleButtonAndTheWheelUnavailableAtTheFourthEnd) {
  for (int game = 1; game <= 4; ++game) {
    SCOPED_TRACE(game);
    EndAGame();
    engine->RunFrames(30, kDt);
    EXPECT_FALSE(Shown(c().ButtonOfMultiplyBalance));
    if (game < 4) BackToTheMenu();
  }
  EXPECT_TRUE(Shown(c().WheelNoInternetConnection));
  EXPECT_FALSE(Shown(c().VideoButtonForWheel));
  EXPECT_FLOAT_EQ(c().WheelBlockPanel->fillAmount(), 1.0f);
  ads.lastRewarded()->FinishLoading();  // too late: the offer was made at game end
  engine->RunFrames(30, kDt);
  EXPECT_FALSE(Shown(c().VideoButtonForWheel));
}

}  // namespace
}  // namespace tagalong
