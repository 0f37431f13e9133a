/*
 * Expands one seed into four state words, then derives bounded integers and floats from the 64-bit
 * stream, so each draw advances the shared state and call order matters.
 */
#include "platform/core/random.h"

namespace tg {
namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
  // SplitMix advances seed by reference, so the words differ and cannot all be zero, a state the
  // generator would never leave.
  for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::NextU64() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

uint64_t Random::Below(uint64_t bound) {
  // Rejection keeps the draw unbiased.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t x;
  // For bound 10 the limit is a multiple of 10, and the top six values are redrawn.
  do x = NextU64();
  while (x >= limit);
  return x % bound;
}

int32_t Random::RandomInt(int32_t a, int32_t b) {
  if (a == b) return a;
  if (a < b)
    return static_cast<int32_t>(static_cast<int64_t>(a) +
                                static_cast<int64_t>(Below(static_cast<uint64_t>(int64_t{b} - a))));
  // Counts down from a: 5 and 2 give 5, 4 or 3.
  return static_cast<int32_t>(static_cast<int64_t>(a) -
                              static_cast<int64_t>(Below(static_cast<uint64_t>(int64_t{a} - b))));
}

float Random::Range(float a, float b) {
  const double u = static_cast<double>(NextU64() >> 11) * (1.0 / 9007199254740991.0);
  return static_cast<float>(a + (b - a) * u);
}

}  // namespace tg
