/*
 * Turns a raw stick vector into the stored input that the axis readers use, and moves the handle
 * to match.
 */
#include "platform/ui/joystick.h"

#include <cmath>

#include "platform/ui/ui.h"

namespace tg {

void FixedJoystick::SetInput(Vec2 v) {
  // NaN would pass both length checks below, since comparisons with it are false.
  if (std::isnan(v.x) || std::isnan(v.y)) v = {0.0f, 0.0f};
  const float len = glm::length(v);
  // Dividing both parts keeps the direction: (3, 4) becomes (0.6, 0.8).
  if (len > 1.0f) v /= len;
  if (len < deadZone) v = {0.0f, 0.0f};
  input_ = v;
  if (handle)
    if (auto* rt = handle->GetComponent<RectTransform>()) {
      const RectTransform* base = gameObject().GetComponent<RectTransform>();
      const float radius = base ? base->sizeDelta.x * 0.5f : 100.0f;
      rt->anchoredPosition = v * radius * handleRange;
    }
}

float FixedJoystick::Axis(float value, bool snap) const {
  if (!snap || value == 0.0f) return value;
  return value > 0.0f ? 1.0f : -1.0f;
}

float FixedJoystick::Horizontal() const { return Axis(input_.x, snapX); }
float FixedJoystick::Vertical() const { return Axis(input_.y, snapY); }

}  // namespace tg
