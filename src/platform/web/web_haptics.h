#pragma once
// The success haptic through the Vibration API; nothing where the browser has none (iOS Safari).
#include "platform/services/haptics.h"

namespace tg {

class WebHaptics final : public Haptics {
 public:
  void PlaySuccess() override;
};

}  // namespace tg
