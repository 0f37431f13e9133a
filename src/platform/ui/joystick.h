#pragma once
// The on-screen fixed joystick: a base and a handle. Dragging the handle (finger or mouse), the arrow
// keys and WASD, or a gamepad's left stick set the two values.
#include "platform/core/game_object.h"

namespace tg {

class FixedJoystick : public Component {
 public:
  // -1..1 each, 0 at rest; with snapping on, an axis reads -1, 0 or 1.
  float Horizontal() const;
  float Vertical() const;

  bool snapX = false;
  bool snapY = false;
  float handleRange = 1.0f;  // handle travel as a fraction of the base's radius
  float deadZone = 0.0f;     // below this magnitude the stick reads 0
  GameObject* handle = nullptr;

  // Input side: the raw stick position in -1..1 (longer vectors are clamped to length 1).
  void SetInput(Vec2 input);
  Vec2 input() const { return input_; }
  void Release() { SetInput({0.0f, 0.0f}); }

 private:
  float Axis(float value, bool snap) const;
  Vec2 input_{0.0f, 0.0f};
};

}  // namespace tg
