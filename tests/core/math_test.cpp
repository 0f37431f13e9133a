/*
 * Checks the math helpers against tables of inputs and expected results, with tolerances where
 * float rounding enters and exact comparison for integers and bit patterns. Two small helpers
 * reduce vector results to a distance or an angle, so that a test can state one limit for a whole
 * vector. The cases gather at the edges: clamped factors, vectors of no length, opposite
 * directions, halves, values beyond the integer range and NaN. The tests share no state and can
 * run in any order.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace tg {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tol = 1e-5f) {
  // The limit applies to the distance between the points, not to each axis. A NaN in either vector
  // fails, because a comparison with NaN is false.
  if (glm::length(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

float AngleBetween(const Vec3& a, const Vec3& b) {
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN,
  // hence the clamp. Neither argument may be zero, as it would have no direction to normalize.
  return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

TEST(CoreMath, LerpClampsT) {
  struct Case {
    float a, b, t, expected;
  };
  // From 10 to 0 at t = 0.25 the result is 10 - 2.5 = 7.5. With t = 2 the factor is held at 1, so
  // 0 to 10 gives 10 and not 20.
  const Case cases[] = {
      {0, 10, 0.5f, 5}, {0, 10, 0, 0},        {0, 10, 1, 10},    {0, 10, -1, 0},
      {0, 10, 2, 10},   {10, 0, 0.25f, 7.5f}, {-4, 4, 0.75f, 2}, {3, 3, 0.4f, 3},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Lerp(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
    EXPECT_TRUE(Near(Lerp(Vec3(c.a, 0, -c.a), Vec3(c.b, 0, -c.b), c.t), Vec3(c.expected, 0, -c.expected)))
        << c.a << " " << c.b << " " << c.t;
  }
}

TEST(CoreMath, PingPongIsATriangleWave) {
  struct Case {
    float t, length, expected;
  };
  // The wave repeats after twice the length. With length 0.25, t = 1.1 drops two periods of 0.5
  // and leaves 0.1 on the way up, while t = 0.375 is 0.125 past the peak and gives 0.25 - 0.125 =
  // 0.125. A negative t continues the same wave, and a length of 0 gives 0.
  const Case cases[] = {
      {0.0f, 0.25f, 0.0f},     {0.125f, 0.25f, 0.125f}, {0.25f, 0.25f, 0.25f}, {0.375f, 0.25f, 0.125f},
      {0.5f, 0.25f, 0.0f},     {0.6f, 0.25f, 0.1f},     {1.1f, 0.25f, 0.1f},   {0.875f, 0.25f, 0.125f},
      {3.0f, 2.0f, 1.0f},      {4.0f, 2.0f, 0.0f},      {5.0f, 2.0f, 1.0f},    {-0.1f, 0.25f, 0.1f},
      {100.25f, 0.25f, 0.25f}, {7.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PingPong(c.t, c.length), c.expected, 1e-5f) << "t=" << c.t << " length=" << c.length;
}

TEST(CoreMath, PingPongStaysWithinZeroAndLength) {
  // With length 0.7 a period is 1.4, so this sweep covers more than four periods on both sides of
  // zero. The bounds have no tolerance: even a rounding error outside them fails.
  for (float t = -3.0f; t < 3.0f; t += 0.01f) {
    const float v = PingPong(t, 0.7f);
    EXPECT_GE(v, 0.0f) << t;
    EXPECT_LE(v, 0.7f) << t;
  }
}

TEST(CoreMath, NormalizeGivesZeroAtOrBelowTheThreshold) {
  struct Case {
    Vec3 v;
    Vec3 expected;
  };
  // The rows at 0.9e-5 and 1.1e-5 bracket the cut-off. Just above it a tiny vector already comes
  // back at full unit length.
  const Case cases[] = {
      {Vec3(0.0f), Vec3(0.0f)},
      {Vec3(1e-6f, 0, 0), Vec3(0.0f)},
      {Vec3(0.9e-5f, 0, 0), Vec3(0.0f)},
      {Vec3(5e-6f, 5e-6f, 5e-6f), Vec3(0.0f)},  // length 8.7e-6
      {Vec3(1.1e-5f, 0, 0), Vec3(1, 0, 0)},
      {Vec3(0, -2e-5f, 0), Vec3(0, -1, 0)},
      {Vec3(3, 4, 0), Vec3(0.6f, 0.8f, 0)},
      {Vec3(0, 0, -1000), Vec3(0, 0, -1)},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(Normalize(c.v), c.expected)) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(CoreMath, NormalizeAboveTheThresholdIsUnitLength) {
  for (const Vec3 v : {Vec3(1.5e-5f, 0, 0), Vec3(1, 2, 3), Vec3(-7, 0.001f, 250), Vec3(1e4f, -1e4f, 1e4f)})
    EXPECT_NEAR(glm::length(Normalize(v)), 1.0f, 1e-5f);
}

TEST(CoreMath, ApproxEqualUsesSquaredDistanceBelow1e10) {
  struct Case {
    Vec3 a, b;
    bool equal;
  };
  // A squared limit of 1e-10 means a distance of about 1e-5. An offset of 9e-6 squares to 8.1e-11
  // and is equal, while 1.1e-5 squares to 1.21e-10 and is not.
  const Case cases[] = {
      {Vec3(0.0f), Vec3(0.0f), true},
      {Vec3(1, 2, 3), Vec3(1, 2, 3), true},
      {Vec3(0.0f), Vec3(1e-6f, 0, 0), true},
      {Vec3(0.0f), Vec3(9e-6f, 0, 0), true},           // 8.1e-11
      {Vec3(0.0f), Vec3(6e-6f, 6e-6f, 6e-6f), false},  // 1.08e-10: each axis is small, the sum is not
      {Vec3(0.0f), Vec3(1.1e-5f, 0, 0), false},
      {Vec3(0.0f), Vec3(0, 0, -0.001f), false},
      {Vec3(5, 5, 5), Vec3(5, 5, 5.1f), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApproxEqual(c.a, c.b), c.equal) << c.b.x << " " << c.b.y << " " << c.b.z;
    EXPECT_EQ(ApproxEqual(c.b, c.a), c.equal);
  }
}

TEST(CoreMath, RotateTowardsTurnsByAtMostTheLimit) {
  struct Case {
    Vec3 current, target;
    float maxRadians;
  };
  // Each pair must be further apart than its maxRadians, or the turn would stop at the target and
  // the angles expected below would be wrong.
  const Case cases[] = {
      {Vec3(1, 0, 0), Vec3(0, 0, 1), kPi / 4},
      {Vec3(1, 0, 0), Vec3(0, 0, 1), 0.1f},
      {Vec3(0, 0, 2), Vec3(-1, 0, -0.2f), 1.0f},
      {Vec3(1, 1, 0), Vec3(0, -1, 1), 0.3f},
  };
  for (const Case& c : cases) {
    // A maxMagnitude of 0 freezes the length, so the result keeps the length of current whatever
    // the target's length is.
    const Vec3 r = RotateTowards(c.current, c.target, c.maxRadians, 0.0f);
    const float before = AngleBetween(c.current, c.target);
    EXPECT_NEAR(AngleBetween(c.current, r), c.maxRadians, 1e-4f);
    EXPECT_NEAR(AngleBetween(r, c.target), before - c.maxRadians, 1e-4f);  // turned towards, in the same plane
    EXPECT_NEAR(glm::length(r), glm::length(c.current), 1e-5f);
  }
}

TEST(CoreMath, RotateTowardsReachesTheTargetDirectionAndLimitsTheLength) {
  struct Case {
    Vec3 current, target;
    float maxRadians, maxMagnitude;
    Vec3 expected;
  };
  // In the first row the quarter turn fits within the limit of pi, and the length may grow by 1,
  // from 1 towards 5, which gives (0, 0, 2). In the last row the target has no direction, so
  // current keeps its own and shrinks from 2 to 1.5.
  const Case cases[] = {
      {Vec3(1, 0, 0), Vec3(0, 0, 5), kPi, 1.0f, Vec3(0, 0, 2)},    // direction reached, length grows by 1
      {Vec3(1, 0, 0), Vec3(0, 0, 5), kPi, 100.0f, Vec3(0, 0, 5)},  // reached outright
      {Vec3(2, 0, 0), Vec3(10, 0, 0), 0.0f, 3.0f, Vec3(5, 0, 0)},  // same direction: only the length moves
      {Vec3(10, 0, 0), Vec3(2, 0, 0), 0.0f, 3.0f, Vec3(7, 0, 0)},  // and it shrinks as well
      {Vec3(0, 3, 0), Vec3(0, 3, 0), 0.0f, 0.0f, Vec3(0, 3, 0)},
      {Vec3(0.0f), Vec3(0, 0, 3), 1.0f, 1.0f, Vec3(0, 0, 1)},  // no direction yet: moves straight
      {Vec3(0.0f), Vec3(0, 0, 3), 1.0f, 5.0f, Vec3(0, 0, 3)},
      {Vec3(0, 0, 2), Vec3(0.0f), 1.0f, 0.5f, Vec3(0, 0, 1.5f)},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(RotateTowards(c.current, c.target, c.maxRadians, c.maxMagnitude), c.expected, 1e-4f));
}

TEST(CoreMath, RotateTowardsStepsConvergeOnTheTarget) {
  Vec3 v(1, 0, 0);
  const Vec3 target(-0.3f, 0.2f, 2.0f);
  int steps = 0;
  // The turn is about 1.72 rad, nine steps of 0.2, and the length grows by about 1.03, eleven
  // steps of 0.1. The cap of 100 only keeps a failure to converge from looping forever.
  while (!ApproxEqual(v, target) && steps < 100) {
    v = RotateTowards(v, target, 0.2f, 0.1f);
    ++steps;
  }
  EXPECT_TRUE(ApproxEqual(v, target)) << "after " << steps << " steps";
  EXPECT_LT(steps, 100);
}

TEST(CoreMath, RotateTowardsOppositeVectorsTurnsAwayFromTheAxis) {
  // The cross product of opposite vectors is zero, so it gives no axis to turn about and another
  // must be chosen. The inputs lie along x, y and z in turn, so one fixed fallback axis would be
  // parallel to one of them and fail.
  for (const Vec3 from : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, -1), Vec3(0, -2, 0)}) {
    const Vec3 r = RotateTowards(from, -from, kPi / 2, 0.0f);
    ASSERT_FALSE(std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.z));
    EXPECT_NEAR(glm::dot(glm::normalize(r), glm::normalize(from)), 0.0f, 1e-5f);  // a quarter turn, some axis
    EXPECT_NEAR(glm::length(r), glm::length(from), 1e-5f);
    // A half turn about any perpendicular axis ends at -from, so here the exact result can be
    // checked.
    EXPECT_TRUE(Near(RotateTowards(from, -from, kPi, 0.0f), -from, 1e-4f));
  }
}

TEST(CoreMath, LookRotationMapsForwardToTheDirection) {
  // Straight up, straight down and (0, 5, 1e-4) are parallel or nearly parallel to world up, which
  // then can't fix the roll. For those, only the unit length and the forward direction are
  // checked.
  const Vec3 dirs[] = {Vec3(0, 0, 1), Vec3(1, 0, 0),  Vec3(0, 0, -1),    Vec3(-1, 0, 0),     Vec3(1, 1, 1),
                       Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 5, 1e-4f), Vec3(3, -0.5f, -2), Vec3(0, 0, 0.01f)};
  for (const Vec3& d : dirs) {
    const Quat q = LookRotation(d);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * Vec3(0, 0, 1), glm::normalize(d), 1e-4f)) << d.x << " " << d.y << " " << d.z;
    if (std::fabs(glm::normalize(d).y) < 0.99f) {
      // World up is kept: the right axis stays level and up points up.
      EXPECT_NEAR((q * Vec3(1, 0, 0)).y, 0.0f, 1e-4f);
      EXPECT_GT((q * Vec3(0, 1, 0)).y, 0.0f);
    }
  }
  EXPECT_TRUE(Near(LookRotation(Vec3(0, 0, 1)) * Vec3(1, 2, 3), Vec3(1, 2, 3)));  // forward is already +z
  EXPECT_TRUE(Near(LookRotation(Vec3(1, 0, 0)) * Vec3(0, 0, -1), Vec3(-1, 0, 0)));
}

TEST(CoreMath, LookRotationOfZeroIsIdentity) {
  const Quat q = LookRotation(Vec3(0.0f));
  EXPECT_FLOAT_EQ(q.w, 1.0f);
  EXPECT_TRUE(Near(q * Vec3(1, 2, 3), Vec3(1, 2, 3)));
}

TEST(CoreMath, RoundToIntRoundsHalvesToEven) {
  struct Case {
    float value;
    int32_t expected;
  };
  // 2.5 is as near to 2 as to 3, and the even one wins; 1.5 also goes to 2. At 8388609, which is
  // 2^23 + 1, neighbouring floats are 1 apart, so adding 0.5 makes a tie that rounds to 8388610.
  const Case cases[] = {
      {0.5f, 0},
      {1.5f, 2},
      {2.5f, 2},
      {3.5f, 4},
      {-0.5f, 0},
      {-1.5f, -2},
      {-2.5f, -2},
      {-3.5f, -4},
      {9.4f, 9},
      {9.6f, 10},
      {-9.6f, -10},
      {0.0f, 0},
      {0.49999997f, 0},  // floor(x + 0.5f) gets this one wrong
      {8388609.0f, 8388609},
      {-8388609.0f, -8388609},  // odd integers where x + 0.5f rounds up
      {1e9f, 1000000000},
      {-123456.5f, -123456},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
}

TEST(CoreMath, RoundToIntSaturatesOutOfRange) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Converting a float outside the int32 range is undefined in C++, so the limits must be applied
  // before the cast. INT32_MAX has no exact float: the nearest ones are 2147483520, which fits,
  // and 2^31, which is one too many.
  EXPECT_EQ(RoundToInt(3e9f), INT32_MAX);
  EXPECT_EQ(RoundToInt(2147483648.0f), INT32_MAX);
  EXPECT_EQ(RoundToInt(inf), INT32_MAX);
  EXPECT_EQ(RoundToInt(-3e9f), INT32_MIN);
  EXPECT_EQ(RoundToInt(-inf), INT32_MIN);
  EXPECT_EQ(RoundToInt(std::numeric_limits<float>::max()), INT32_MAX);
  EXPECT_EQ(RoundToInt(2147483520.0f), 2147483520);  // the largest float below 2^31 still fits
  // NaN has no nearest integer; it must simply not be undefined behaviour (the sanitizers check).
  (void)RoundToInt(std::numeric_limits<float>::quiet_NaN());
}

// A cache hit must mean the very same input: the word-wise compare differs from memcmp nowhere.
TEST(CoreMath, SameBitsIsEqualityOfEveryByte) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Quat a, b;
    bool same;
  };
  // Float comparison would get two of these rows wrong: 0.0 equals -0.0 although the sign bit
  // differs, and NaN never equals itself although the bits match.
  const Case cases[] = {
      {Quat(1, 2, 3, 4), Quat(1, 2, 3, 4), true},
      {Quat(1, 2, 3, 4), Quat(1, 2, 3, std::nextafter(4.0f, 5.0f)), false},  // the last word only
      {Quat(0.0f, 1, 1, 1), Quat(-0.0f, 1, 1, 1), false},                    // the first word only
      {Quat(nan, 0, 0, 0), Quat(nan, 0, 0, 0), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameBits(c.a, c.b), c.same) << c.a.x << " " << c.a.w << " / " << c.b.x << " " << c.b.w;
    EXPECT_EQ(SameBits(c.a, c.b), std::memcmp(&c.a, &c.b, sizeof(Quat)) == 0);
  }
  // A size that is not whole words.
  struct Three {
    uint8_t v[3];
  };
  EXPECT_TRUE(SameBits(Three{{1, 2, 3}}, Three{{1, 2, 3}}));
  // The difference is in the third byte, which a compare that stopped at whole words would miss.
  EXPECT_FALSE(SameBits(Three{{1, 2, 3}}, Three{{1, 2, 4}}));
}

}  // namespace
}  // namespace tg
