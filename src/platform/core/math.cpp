/*
 * Stateless helpers that settle the degenerate inputs of each formula, such as zero lengths,
 * opposite or vertical directions and out-of-range floats, before they can turn into NaN or an
 * undefined cast.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <climits>

namespace tg {

float PingPong(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  const float period = 2.0f * length;
  // floor, unlike fmod, also wraps negative t into the period: t = -1 with length 3 gives r = 5
  // and a result of 1.
  float r = t - std::floor(t / period) * period;
  return length - std::fabs(r - length);
}

Vec3 Normalize(const Vec3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0.0f);
}

bool ApproxEqual(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitudeDelta) {
  const float curLen = glm::length(current);
  const float tgtLen = glm::length(target);
  // Length changes separately from direction: from 2 towards 5 with a delta of 1 gives 3.
  const float newLen =
      curLen + std::clamp(tgtLen - curLen, -std::fabs(maxMagnitudeDelta), std::fabs(maxMagnitudeDelta));
  if (curLen <= 1e-5f || tgtLen <= 1e-5f) {
    // No direction to turn from or to: move straight towards the target.
    const Vec3 d = target - current;
    const float dl = glm::length(d);
    if (dl <= std::fabs(maxMagnitudeDelta) || dl == 0.0f) return target;
    return current + d / dl * std::fabs(maxMagnitudeDelta);
  }
  const Vec3 from = current / curLen;
  const Vec3 to = target / tgtLen;
  // Rounding can push the dot product just past 1, where acos returns NaN.
  const float cosAngle = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
  const float angle = std::acos(cosAngle);
  if (angle <= maxRadians || angle < 1e-6f) return to * newLen;
  Vec3 axis = glm::cross(from, to);
  if (glm::dot(axis, axis) < 1e-12f) {
    // Opposite vectors: turn about any axis perpendicular to from, preferring world up.
    axis = glm::cross(from, Vec3(0, 1, 0));
    if (glm::dot(axis, axis) < 1e-12f) axis = glm::cross(from, Vec3(1, 0, 0));
  }
  axis = glm::normalize(axis);
  const Vec3 dir = glm::angleAxis(maxRadians, axis) * from;
  return glm::normalize(dir) * newLen;
}

Quat LookRotation(const Vec3& forward) {
  const Vec3 f = Normalize(forward);
  if (f == Vec3(0.0f)) return Quat(1, 0, 0, 0);
  Vec3 up(0, 1, 0);
  // Near vertical, the cross product with world up vanishes. The substitute keeps right at +x for
  // both straight up and straight down.
  if (std::fabs(glm::dot(f, up)) > 0.9999f) up = Vec3(0, 0, f.y > 0 ? -1.0f : 1.0f);
  const Vec3 right = glm::normalize(glm::cross(up, f));
  const Vec3 realUp = glm::cross(f, right);
  glm::mat3 m(right, realUp, f);
  return glm::quat_cast(m);
}

int32_t RoundToInt(float value) {
  const double v = value;
  if (std::isnan(v)) return 0;
  // Limits are tested before the cast, which is undefined for values outside int32_t.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  const double f = std::floor(v);
  const double frac = v - f;
  double r = f;
  // floor rounds down for negatives too: -2.5 gives f = -3, which is odd, so the result is -2.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0.0)) r = f + 1.0;
  return static_cast<int32_t>(r);
}

}  // namespace tg
