// One game on the real scene: mode choice, countdown, clock, counters, end and finish.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "menu/startup_fixture.h"
#include "platform/physics/collider.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

using testing::kDt;

// First-run progress: "Time" 30, "Multiplier" 1, look 0 worn.
class GameFlow : public testing::MenuFixture {
 protected:
  // The joystick's static state outlives a scene and would leak from one test into the next, so it
  // is cleared before the base fixture brings up the menu.
  void SetUp() override {
    PlayerJoystick::ResetStatics();
    MenuFixture::SetUp();
  }
  // Runs game time; the clock ticks on whole seconds after LestPlay.
  void RunSeconds(double s) { engine->RunFrames(static_cast<int>(std::lround(s / kDt)), kDt); }
  // From the mode choice through the countdown to the first tick.
  void StartCollectGame() {
    c().FirstMode();
    // StartGame turns true together with the first tick, so on return a 30 second game already
    // shows 29 and has paid once. A failed ASSERT leaves just this helper, not the test that
    // called it.
    ASSERT_GT(engine->RunUntil([] { return ButtonsScripts::StartGame; }, kDt, 600), 0);
  }
  void PlayToTheEnd() {
    ASSERT_GT(engine->RunUntil([&] { return Shown(c().LosePanel); }, kDt, 60 * 3600), 0);
  }
  // Finishes the result panel and lets the reloaded menu pass its connectivity check.
  void BackToTheMenu() {
    // Counted before finishing, so that the reloaded menu's check shows up as a new request, which
    // Respond then answers.
    const size_t requests = http.requests().size();
    c().SimpleFinish();
    ASSERT_GT(engine->RunUntil([&] { return http.requests().size() > requests; }, kDt, 10), 0);
    Respond();
  }
  float Earnings() { return SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f); }
  tg::Vec2 Size(tg::Image* i) { return i->gameObject().GetComponent<tg::RectTransform>()->sizeDelta; }
  tg::Vec2 Place(tg::Image* i) { return i->gameObject().GetComponent<tg::RectTransform>()->anchoredPosition; }
};

TEST_F(GameFlow, ThirtySecondGameTicksThirtyTimesAndEndsTwentyNineSecondsAfterTheStart) {
  // This bonus pays 1 coin per tick, which turns the earnings into a count of ticks.
  SafePrefs::SetInt(keys::StatusOf_SulkaBonus, 1);
  c().FirstMode();
  EXPECT_EQ(c().TimerText->text, "30");
  EXPECT_TRUE(Shown(c().GamePanel));
  EXPECT_FALSE(Shown(c().MenuPanel));
  EXPECT_EQ(c().InGameMoney->text, "0");
  ASSERT_GT(engine->RunUntil([] { return ButtonsScripts::StartGame; }, kDt, 600), 0);
  EXPECT_EQ(c().TimerText->text, "29");
  EXPECT_FLOAT_EQ(Earnings(), 1.0f);  // the first tick pays at once
  const double started = engine->time().time;

  // The first tick falls at 0 and the others on whole seconds after it, so 29 of the 30 have run
  // by 28.5 and the last comes at 29.
  RunSeconds(28.5);
  EXPECT_FALSE(Shown(c().LosePanel));
  PlayToTheEnd();
  EXPECT_NEAR(engine->time().time - started, 29.0, 2 * kDt);
  EXPECT_EQ(c().TimerText->text, "0");
  // Pedestrians may wander into the standing avatar: each pays 1 on top of the clock's 30.
  const int met = FollowersMet();
  const float earned = 30.0f + static_cast<float>(met);
  EXPECT_FLOAT_EQ(Earnings(), earned);
  EXPECT_FALSE(ButtonsScripts::StartGame);
  EXPECT_EQ(c().EarningsPerGameWithoutMultiply->text, std::to_string(30 + met));
  EXPECT_EQ(c().EarningsPerGameWithMultiply->text, std::to_string(3 * (30 + met)));
  EXPECT_FALSE(Shown(c().Joystick));
  RunSeconds(3);
  EXPECT_FLOAT_EQ(Earnings(), earned) << "the clock stops with the game";
  EXPECT_EQ(FollowersMet(), met) << "and so do the encounters";
}

TEST_F(GameFlow, WheelTimeLengthensOneGameOnly) {
  ButtonsScripts::AdditionalTime = 15;
  c().FirstMode();
  EXPECT_EQ(c().TimerText->text, "45");
  ASSERT_GT(engine->RunUntil([] { return ButtonsScripts::StartGame; }, kDt, 600), 0);
  PlayToTheEnd();
  // Both extras end at their neutral values: 0 because the time is added, 1 because the factor
  // multiplies.
  EXPECT_EQ(ButtonsScripts::AdditionalTime, 0);
  EXPECT_EQ(ButtonsScripts::AdditionalMultiply, 1);
}

TEST_F(GameFlow, PassiveIncomeOfBothBonusesWithAndWithoutAFactor) {
  // A tick pays (sulka x 1 + zemblaxo x 2) x factor, so both bonuses with factor 3 give (1 + 2) x
  // 3 = 9, and a factor alone pays nothing.
  const struct {
    int sulka, zemblaxo, factor;
    float perTick;
  } cases[] = {{1, 0, 1, 1.0f}, {0, 1, 1, 2.0f}, {1, 1, 1, 3.0f}, {1, 1, 3, 9.0f}, {0, 0, 3, 0.0f}};
  for (const auto& k : cases) {
    SafePrefs::SetInt(keys::StatusOf_SulkaBonus, k.sulka);
    SafePrefs::SetInt(keys::StatusOf_ZemblaxoBonus, k.zemblaxo);
    ButtonsScripts::AdditionalMultiply = k.factor;
    // The load gives each case a fresh menu, while the static factor set above survives it.
    MenuLoad();
    StartCollectGame();
    // Only the clock may pay here: a pedestrian wandering into the standing avatar would pay too.
    c().zorvan.at(static_cast<size_t>(SafePrefs::GetInt(keys::SelectedZorvan, 0)))
        ->GetComponent<tg::CapsuleCollider>()
        ->enabled = false;
    // Ticks at 0, 1, 2 and 3 seconds make four payments; the extra half second keeps the check
    // clear of a tick boundary.
    RunSeconds(3.5);
    EXPECT_FLOAT_EQ(Earnings(), 4 * k.perTick) << k.sulka << k.zemblaxo << " x" << k.factor;
    ButtonsScripts::StartGame = false;  // stop this game's clock before the next case
  }
}

TEST_F(GameFlow, TimerLayoutFollowsTheDigitsLeft) {
  const tg::Vec2 kept{1, 1};  // what a tick must leave alone
  const struct {
    float before;  // seconds left before the tick
    tg::Vec2 size, badge;
  } cases[] = {
      {10, {276.3f, 170}, {468.9f, -232}},  {11, {362.3f, 170}, {554.9f, -232}},   {100, {362.3f, 170}, {554.9f, -232}},
      {101, {448.3f, 170}, {640.9f, -232}}, {1000, {448.3f, 170}, {640.9f, -232}}, {1001, kept, kept},
  };
  StartCollectGame();
  auto* image = c().TimerImage->gameObject().GetComponent<tg::RectTransform>();
  auto* badge = c().TimerBonusPanel->gameObject().GetComponent<tg::RectTransform>();
  // The layout goes by the digits shown after the tick: 11 becomes 10 and gets the two-digit width
  // 362.3, while 1001 becomes 1000 and matches no band. Each further digit adds 86 to the width
  // and moves the badge by the same 86.
  for (const auto& k : cases) {
    c().TimeForGame = k.before;
    image->sizeDelta = kept;
    badge->anchoredPosition = kept;
    RunSeconds(1);
    EXPECT_EQ(c().TimerText->text, std::to_string(static_cast<int>(k.before) - 1));
    EXPECT_EQ(image->sizeDelta, k.size) << k.before;
    EXPECT_EQ(badge->anchoredPosition, k.badge) << k.before;
  }
}

TEST_F(GameFlow, MoneyCounterLayoutAndRoundingHalfToEven) {
  const tg::Vec2 sceneSize = Size(c().InGameMoneyCounterImage);
  const tg::Vec2 scenePlace = Place(c().MoneyBonusPanel);
  const struct {
    float earnings;
    const char* text;
    tg::Vec2 size, badge;  // {0, 0}: the previous layout stays
  } cases[] = {
      {2.5f, "2", {}, {}},
      {9.4f, "9", {}, {}},
      {9.6f, "10", {363.96f, 170}, {-477.3f, -231.998f}},
      {99.0f, "99", {363.96f, 170}, {-477.3f, -231.998f}},
      {100.0f, "100", {449.96f, 170}, {-563.3f, -231.998f}},
      {1000.0f, "1000", {535.95996f, 170}, {-649.3f, -231.998f}},
      {10000.0f, "10000", {621.95996f, 170}, {-735.3f, -231.998f}},
      {99999.0f, "99999", {621.95996f, 170}, {-735.3f, -231.998f}},
      {100000.0f, "100000", {}, {}},
  };
  // Carried from row to row, since one digit and six digits leave the layout alone. The digits are
  // those of the rounded amount: 9.4 shows 9 and changes nothing, 9.6 shows 10 and takes the
  // two-digit layout.
  tg::Vec2 size = sceneSize, place = scenePlace;
  for (const auto& k : cases) {
    SafePrefs::SetFloat(keys::EarningsPerGame, k.earnings);
    c().UpdateCounter();
    if (k.size != tg::Vec2(0, 0)) {
      size = k.size;
      place = k.badge;
    }
    EXPECT_EQ(c().InGameMoney->text, k.text);
    EXPECT_EQ(Size(c().InGameMoneyCounterImage), size) << k.earnings;
    EXPECT_EQ(Place(c().MoneyBonusPanel), place) << k.earnings;
  }
}

TEST_F(GameFlow, ResultPanelRoundsHalfToEven) {
  StartCollectGame();
  // Written once the game runs, because a new game counts its earnings from zero.
  SafePrefs::SetFloat(keys::EarningsPerGame, 2.5f);
  c().TimeForGame = 1;
  PlayToTheEnd();
  EXPECT_EQ(c().EarningsPerGameWithoutMultiply->text, "2");
  // Rounding comes before tripling: 2.5 gives 2 and 2 x 3 = 6, whereas 7.5 rounded would give 8.
  EXPECT_EQ(c().EarningsPerGameWithMultiply->text, "6");
}

TEST_F(GameFlow, CountersAfterTheFirstAndTheFourthGameEnd) {
  for (int game = 1; game <= 4; ++game) {
    // The covers list stays at four entries through a cycle of four games; the fourth end empties
    // it and puts its counter back to 0.
    ASSERT_EQ(ButtonsScripts::StaticListOfCovers.size(), 4u) << game;
    StartCollectGame();
    c().TimeForGame = 1;
    PlayToTheEnd();
    if (game == 1) {
      for (int32_t v : {ButtonsScripts::GameNumberForWheel, ButtonsScripts::GameNumberForMenuMoneyBonus,
                        ButtonsScripts::GameNumberForCovers, ButtonsScripts::GameNumberForInterstitial,
                        ButtonsScripts::GameNumnerForInitialize})
        EXPECT_EQ(v, 1);
    }
    // Leaves before the reload, which refills the list, so that the emptied state can be checked.
    if (game == 4) break;
    BackToTheMenu();
  }
  EXPECT_EQ(ButtonsScripts::GameNumberForWheel, 4);
  EXPECT_EQ(ButtonsScripts::GameNumberForCovers, 0);
  EXPECT_TRUE(ButtonsScripts::StaticListOfCovers.empty());
  EXPECT_EQ(ButtonsScripts::GameNumnerForInitialize, 4);
  BackToTheMenu();
  EXPECT_EQ(ButtonsScripts::StaticListOfCovers.size(), 4u) << "a new playlist for the next cycle";
}

TEST_F(GameFlow, WheelIsShownUnavailableAtTheFourthGameWithoutAVideo) {
  // The end of this game raises the count to 4, the game at which the wheel is due.
  ButtonsScripts::GameNumberForWheel = 3;
  StartCollectGame();
  c().TimeForGame = 1;
  PlayToTheEnd();
  EXPECT_TRUE(Shown(c().WheelNoInternetConnection));
  EXPECT_FLOAT_EQ(c().WheelBlockPanel->fillAmount(), 1.0f);
  EXPECT_FALSE(Shown(&c().WheelPercentage->gameObject()));
  EXPECT_TRUE(Shown(&c().WheelBlockPanel->gameObject()));
  EXPECT_FALSE(Shown(c().VideoButtonForWheel));
}

TEST_F(GameFlow, FinishPaysTheWalletAndStoresTheMoneyBonusGames) {
  // The two slots are used in turn, so the third game goes back to the first.
  const char* expected[] = {keys::MoneyBonusFirst.data(), keys::MoneyBonusSecond.data(), keys::MoneyBonusFirst.data()};
  int32_t balance = SafePrefs::GetInt(keys::Balance, 0);
  for (int game = 0; game < 3; ++game) {
    // Both slots are emptied so that a value found later can only come from this game.
    SafePrefs::DeleteKey(keys::MoneyBonusFirst);
    SafePrefs::DeleteKey(keys::MoneyBonusSecond);
    StartCollectGame();
    SafePrefs::SetFloat(keys::EarningsPerGame, 10.0f + game);
    c().TimeForGame = 1;
    PlayToTheEnd();
    // Called without the reload helper, because the wallet must already be paid while the scene
    // load is still pending.
    c().SimpleFinish();
    balance += 10 + game;
    EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), balance);
    EXPECT_EQ(SafePrefs::GetInt(expected[game], 0), 10 + game) << game;
    EXPECT_TRUE(engine->scenes().loadPending());
    const size_t requests = http.requests().size();
    ASSERT_GT(engine->RunUntil([&] { return http.requests().size() > requests; }, kDt, 10), 0);
    Respond();
  }
}

TEST_F(GameFlow, PlayButtonPulsesWhileNoGameRuns) {
  for (double t : {0.0, 0.1, 0.25, 0.4}) {
    RunSeconds(0.05);
    // PingPong runs from 0 up to 0.25 and back every half second, so the scale swings between 0.75
    // and 1: at 0.3 s it gives 0.2 and a scale of 0.95. The listed t values only label the
    // samples.
    const float p = tg::PingPong(static_cast<float>(engine->time().time), 0.25f);
    EXPECT_NEAR(c().PlayButton->transform().localScale.x, 0.75f + p, 1e-5f) << t;
    EXPECT_EQ(c().PlayButton->transform().localScale.z, 1.0f);
  }
  StartCollectGame();
  // Whatever size the button has once the game starts, it must keep exactly while the game runs.
  const tg::Vec3 during = c().PlayButton->transform().localScale;
  RunSeconds(0.3);
  EXPECT_EQ(c().PlayButton->transform().localScale, during);
}

}  // namespace
}  // namespace tagalong
