#pragma once
#include <cstdint>

namespace tg {

// Seedable random source, the same sequence for the same seed on every platform.
class Random {
 public:
  explicit Random(uint64_t seed = 0x7a6c5d4e3f2a1b0cULL) { Seed(seed); }
  void Seed(uint64_t seed);

  // Uniform over a <= n < b; a when b == a; for b < a, uniform over b < n <= a.
  int32_t RandomInt(int32_t a, int32_t b);
  // Uniform float in [a, b].
  float Range(float a, float b);
  uint64_t NextU64();

 private:
  uint64_t Below(uint64_t bound);  // uniform in [0, bound), bound > 0
  uint64_t s_[4]{};
};

}  // namespace tg
