/*
 * Keeps fill amounts in range and runs a button's operation at most once per input frame.
 */
#include "platform/ui/ui.h"

#include <cmath>

#include "platform/core/engine.h"

namespace tg {

void Image::SetFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.0f : Clamp01(f); }

bool Button::Press() {
  if (!interactable || !isActiveAndEnabled() || !onClick) return false;
  Engine& e = engine();
  const uint64_t frame = e.inputFrame();
  if (frame == pressedInFrame_ || e.scenes().loadPending()) return false;
  // Set before onClick, so a nested press is refused.
  pressedInFrame_ = frame;
  onClick();
  return true;
}

}  // namespace tg
