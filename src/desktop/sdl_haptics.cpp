/*
 * Holds at most one rumble device for the object's whole life. Open tries the haptic devices first
 * and starts the controller subsystem only if none of them will do, so haptic_ and controller_ are
 * never both set. PlaySuccess uses whichever one is there.
 */
#include "desktop/sdl_haptics.h"

#include <SDL.h>

namespace tg {
namespace {

// Short and medium: a tick felt in the hand, not a buzz.
constexpr Uint32 kSuccessMs = 40;
constexpr float kSuccessStrength = 0.5f;
// About half of the 16-bit range, to match the 0.5 used for haptic devices.
constexpr Uint16 kControllerStrength = 0x8000;

}  // namespace

std::unique_ptr<SdlHaptics> SdlHaptics::Open() {
  std::unique_ptr<SdlHaptics> h(new SdlHaptics());
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
    // Recorded only on success, so the destructor quits exactly what was started here.
    h->initialized_ |= SDL_INIT_HAPTIC;
    for (int i = 0; i < SDL_NumHaptics() && !h->haptic_; ++i) {
      SDL_Haptic* haptic = SDL_HapticOpen(i);
      if (!haptic) continue;
      if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
        h->haptic_ = haptic;
      } else {
        SDL_HapticClose(haptic);
      }
    }
  }
  if (!h->haptic_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    h->initialized_ |= SDL_INIT_GAMECONTROLLER;
    for (int i = 0; i < SDL_NumJoysticks() && !h->controller_; ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* gc = SDL_GameControllerOpen(i);
      if (!gc) continue;
      if (SDL_GameControllerHasRumble(gc) == SDL_TRUE) {
        h->controller_ = gc;
      } else {
        SDL_GameControllerClose(gc);
      }
    }
  }
  return h;
}

SdlHaptics::~SdlHaptics() {
  // Devices close first, while their subsystems still run.
  if (haptic_) SDL_HapticClose(haptic_);
  if (controller_) SDL_GameControllerClose(controller_);
  if (initialized_) SDL_QuitSubSystem(initialized_);
}

void SdlHaptics::PlaySuccess() {
  if (haptic_) {
    SDL_HapticRumblePlay(haptic_, kSuccessStrength, kSuccessMs);
  } else if (controller_) {
    SDL_GameControllerRumble(controller_, kControllerStrength, kControllerStrength, kSuccessMs);
  }
}

}  // namespace tg
