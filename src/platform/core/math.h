#pragma once
// The game's math rules, on top of glm. The thresholds are part of the game's behaviour.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tg {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// Interpolation with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

// Triangle wave rising from 0 to length and back, period 2 * length.
float PingPong(float t, float length);

// Zero vector for lengths of 1e-5 or less.
Vec3 Normalize(const Vec3& v);

// True when the squared distance is below 1e-10.
bool ApproxEqual(const Vec3& a, const Vec3& b);

// Turns current towards target by at most maxRadians and changes its length by at most maxMagnitudeDelta.
Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitudeDelta);

// Rotation whose forward (+z) is the given direction, with world up; identity for a zero direction.
Quat LookRotation(const Vec3& forward);

// Equal bit for bit (NaNs included, -0 apart from 0): what a cache compares its inputs with.
// Compared a word at a time: WebAssembly builds call a byte-by-byte memcmp for it, on every cached
// transform read.
template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  if constexpr (sizeof(T) % sizeof(uint32_t) == 0) {
    constexpr size_t kWords = sizeof(T) / sizeof(uint32_t);
    uint32_t x[kWords], y[kWords];
    std::memcpy(x, &a, sizeof(T));
    std::memcpy(y, &b, sizeof(T));
    uint32_t differ = 0;
    for (size_t i = 0; i < kWords; ++i) differ |= x[i] ^ y[i];
    return differ == 0;
  } else {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
}

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int32_t RoundToInt(float value);

// A sum or product of stored amounts as the nearest 32-bit value: a wallet at its largest stays there
// rather than wrapping round to a debt.
inline int32_t ClampToInt32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace tg
