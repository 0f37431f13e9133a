#pragma once
// The success pulse as a short rumble: on the first haptic device that can rumble, else on the first
// game controller that can. Without either it does nothing.
#include <memory>

#include "platform/services/haptics.h"

struct _SDL_Haptic;
struct _SDL_GameController;

namespace tg {

class SdlHaptics final : public Haptics {
 public:
  // Never fails: without a rumble device the result simply stays quiet.
  static std::unique_ptr<SdlHaptics> Open();
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void PlaySuccess() override;
  // Whether a device was found to rumble on.
  bool hasDevice() const { return haptic_ != nullptr || controller_ != nullptr; }

 private:
  SdlHaptics() = default;

  unsigned initialized_ = 0;  // the SDL subsystems this object started
  _SDL_Haptic* haptic_ = nullptr;
  _SDL_GameController* controller_ = nullptr;
};

}  // namespace tg
