#include "platform/ui/ui.h"

#include <cmath>

namespace tg {

void Image::SetFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.0f : Clamp01(f); }

bool Button::Press() {
  if (!interactable || !isActiveAndEnabled() || !onClick) return false;
  onClick();
  return true;
}

}  // namespace tg
