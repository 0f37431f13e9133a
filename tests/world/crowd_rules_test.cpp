// The crowd's decisions on their own: the goal draw, the hold at a goal and the follow rules.
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "world/crowd/follow.h"
#include "world/crowd/wanderer.h"

namespace tagalong {
namespace {

TEST(GoalDraw, FourGoalsFavourTheFirstAndNeverTheLast) {
  tg::Random random(11);
  constexpr int kDraws = 240000;
  std::array<int, 4> counts{};
  for (int k = 0; k < kDraws; ++k) {
    const int32_t i = DrawGoalIndex(random, 4);
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 4);
    ++counts[static_cast<size_t>(i)];
  }
  const double expected[] = {17.0 / 24, 5.0 / 24, 2.0 / 24, 0.0};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(static_cast<double>(counts[i]) / kDraws, expected[i], 0.005) << "goal " << i;
  EXPECT_EQ(counts[3], 0);
}

TEST(GoalDraw, OneOrTwoGoalsAlwaysGiveTheFirst) {
  tg::Random random(3);
  for (int32_t n : {1, 2})
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(DrawGoalIndex(random, n), 0) << n << " goals";
}

// Feeds a wanderer's hold the remaining distances of a walk, frame by frame (dt 0.25 s, exact in
// binary, so 30 frames are 7.5 s on the dot).
class Hold : public ::testing::Test {
 protected:
  WanderStep Frame(float remaining) { return NextWanderStep(remaining, kDt, letsGo, timer); }
  // Frames at the goal; how many of them drew a new goal.
  int AtGoal(int frames, float remaining = 1.0f) {
    int draws = 0;
    for (int k = 0; k < frames; ++k) {
      const WanderStep s = Frame(remaining);
      EXPECT_TRUE(s.hold);
      draws += s.drawGoal ? 1 : 0;
    }
    return draws;
  }
  static constexpr float kDt = 0.25f;
  bool letsGo = true;
  float timer = 0.0f;
};

TEST_F(Hold, StandsSevenAndAHalfSecondsAtItsGoalThenDrawsOnce) {
  EXPECT_FALSE(Frame(10.0f).hold) << "walking";
  EXPECT_EQ(AtGoal(29), 0) << "7.25 s at the goal";
  EXPECT_EQ(AtGoal(1), 1) << "7.5 s";
  EXPECT_FALSE(letsGo);
  // The new goal reads near from its first frame (the same goal, for instance): no second draw.
  EXPECT_EQ(AtGoal(400), 0);
}

TEST_F(Hold, LeavingTheGoalArmsTheNextDraw) {
  AtGoal(30);
  const WanderStep away = Frame(2.0f);  // exactly 2 already counts as away
  EXPECT_FALSE(away.hold);
  EXPECT_TRUE(letsGo);
  EXPECT_EQ(timer, 0.0f);
  EXPECT_EQ(AtGoal(29, 1.99f), 0) << "the hold starts again from 0";
  EXPECT_EQ(AtGoal(1, 1.99f), 1);
}

TEST_F(Hold, AWalkThroughTheGoalAreaRestartsTheTimer) {
  EXPECT_EQ(AtGoal(20), 0);
  Frame(5.0f);
  EXPECT_EQ(AtGoal(29), 0) << "5 s before the break do not count";
  EXPECT_EQ(AtGoal(1), 1);
}

TEST(FollowRules, FirstMatchingRuleAtItsBoundaries) {
  using R = FollowRule;
  const struct {
    bool atRest;
    float remaining, waited;
    FollowRule expected;
  } cases[] = {
      // At rest: closer than 3 stops at once, farther only after one second.
      {true, 2.99f, 0.0f, R::Stop},
      {true, 3.0f, 0.0f, R::KeepGoing},
      {true, 20.0f, 0.99f, R::KeepGoing},
      {true, 20.0f, 1.0f, R::Stop},
      {true, 4.0f, 5.0f, R::Stop},
      // Moving: within 5 it slows, beyond 5 it catches up, at exactly 5 nothing changes.
      {false, 0.0f, 0.0f, R::SlowDown},
      {false, 4.99f, 0.0f, R::SlowDown},
      {false, 5.0f, 0.0f, R::KeepGoing},
      {false, 5.01f, 0.0f, R::CatchUp},
      // The rest count only matters at rest.
      {false, 2.0f, 3.0f, R::SlowDown},
      {false, 50.0f, 3.0f, R::CatchUp},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseFollowRule(c.atRest, c.remaining, c.waited), c.expected)
        << (c.atRest ? "at rest" : "moving") << ", " << c.remaining << " away, " << c.waited << " s";
}

}  // namespace
}  // namespace tagalong
