/*
 * Checks the draws of Random: which bounds a range includes, that a seed fixes the sequence, and
 * that small ranges come out evenly. Draws collects n integers into a vector, so two sequences can
 * be compared with a single EXPECT_EQ. The generators are built from fixed seeds, so a result
 * repeats from run to run.
 */
#include "platform/core/random.h"

#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace tg {
namespace {

std::vector<int32_t> Draws(Random& r, int n, int32_t a, int32_t b) {
  std::vector<int32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.RandomInt(a, b));
  return out;
}

TEST(CoreRandom, RandomIntStaysInHalfOpenRange) {
  struct Case {
    int32_t a, b;
  };
  // INT32_MIN..INT32_MAX spans 4294967295 values, more than a width b - a held in int32_t can
  // express. {0, 1} may yield nothing but 0.
  const Case cases[] = {{0, 1},         {0, 2},        {0, 10}, {-5, 5}, {100, 103}, {-7, -6}, {INT32_MIN, INT32_MAX},
                        {0, INT32_MAX}, {INT32_MIN, 0}};
  Random r(99);
  for (const Case& c : cases)
    for (int32_t v : Draws(r, 5000, c.a, c.b)) {
      ASSERT_GE(v, c.a) << c.a << ".." << c.b;
      ASSERT_LT(v, c.b) << c.a << ".." << c.b;
    }
}

TEST(CoreRandom, RandomIntOfAnEmptyRangeIsItsStart) {
  Random r(5);
  for (int32_t a : {0, 7, -3, INT32_MIN, INT32_MAX}) EXPECT_EQ(r.RandomInt(a, a), a);
}

TEST(CoreRandom, RandomIntWithReversedBoundsCoversTheUpperSide) {
  // Uniform over b < n <= a.
  Random r(8);
  std::map<int32_t, int> seen;
  for (int32_t v : Draws(r, 3000, 5, 2)) ++seen[v];
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen.count(3) && seen.count(4) && seen.count(5));
}

TEST(CoreRandom, SameSeedSameSequence) {
  Random a(42), b(42);
  EXPECT_EQ(Draws(a, 1000, 0, 1000), Draws(b, 1000, 0, 1000));
  // The integer draws come first, so this also shows that both generators stay in step across a
  // mix of draw kinds.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(-1.0f, 1.0f), b.Range(-1.0f, 1.0f));

  Random c(42);
  const std::vector<int32_t> first = Draws(c, 50, 0, 1 << 30);
  c.Seed(42);
  EXPECT_EQ(Draws(c, 50, 0, 1 << 30), first);  // reseeding starts the sequence over
}

TEST(CoreRandom, EnginesWithTheSameSeedDrawAlike) {
  Engine e1({}, 7), e2({}, 7), e3({}, 8);
  const std::vector<int32_t> d1 = Draws(e1.random(), 200, 0, 1000);
  EXPECT_EQ(d1, Draws(e2.random(), 200, 0, 1000));
  EXPECT_NE(d1, Draws(e3.random(), 200, 0, 1000));
}

TEST(CoreRandom, DifferentSeedsDiffer) {
  const uint64_t seeds[] = {0, 1, 2, 42, 0xffffffffffffffffULL};
  std::vector<std::vector<int32_t>> sequences;
  for (uint64_t s : seeds) {
    Random r(s);
    // With 64 draws from 2^30 values, two equal sequences cannot be put down to chance.
    sequences.push_back(Draws(r, 64, 0, 1 << 30));
  }
  for (size_t i = 0; i < sequences.size(); ++i)
    for (size_t j = i + 1; j < sequences.size(); ++j)
      EXPECT_NE(sequences[i], sequences[j]) << seeds[i] << " vs " << seeds[j];
}

TEST(CoreRandom, EveryValueOfASmallRangeOccursEvenly) {
  struct Case {
    int32_t a, b;
  };
  for (const Case c : {Case{0, 2}, Case{0, 6}, Case{-3, 4}, Case{10, 13}}) {
    Random r(2024);
    const int n = 60000;
    std::map<int32_t, int> counts;
    for (int32_t v : Draws(r, n, c.a, c.b)) ++counts[v];
    const int values = c.b - c.a;
    // A value that was never drawn has no map entry, so the loop below would miss it; the size
    // check does not.
    ASSERT_EQ(static_cast<int>(counts.size()), values) << c.a << ".." << c.b;
    const double expected = static_cast<double>(n) / values;
    // For {0, 6} each value is expected 10000 times, give or take 500.
    for (const auto& [v, count] : counts) EXPECT_NEAR(count, expected, expected * 0.05) << "value " << v;
  }
}

TEST(CoreRandom, RangeStaysWithinBounds) {
  Random r(3);
  for (int i = 0; i < 10000; ++i) {
    const float v = r.Range(-2.0f, 5.0f);
    ASSERT_GE(v, -2.0f);
    // Unlike RandomInt, the upper bound is accepted here.
    ASSERT_LE(v, 5.0f);
  }
}

}  // namespace
}  // namespace tg
