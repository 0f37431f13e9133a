#pragma once
// Mouse and touch as SDL events through the desktop's input, aimed at shown UI objects. The window is
// the canvas's reference size in both window and drawable units, so a canvas point is a pixel.
#include <SDL.h>

#include <gtest/gtest.h>

#include "desktop/ui_input.h"
#include "platform/core/engine.h"
#include "platform/ui/layout.h"

namespace tagalong::testing {

inline constexpr tg::Vec2 kWindow{1080.0f, 1920.0f};

// The pixel at the centre of a shown object (a name or a path); the origin when it is not shown.
inline tg::Vec2 PixelOf(tg::Engine& engine, const char* path) {
  tg::GameObject* object = engine.scene() ? engine.scene()->Find(path) : nullptr;
  tg::Vec2 centre{0.0f};
  EXPECT_TRUE(object && tg::CanvasCenterOf(*engine.scene(), *object, centre)) << path << " is not shown";
  return {centre.x, kWindow.y - centre.y};
}

class Pointers {
 public:
  explicit Pointers(tg::Engine& engine) : engine_(engine) {}

  void MouseDown(tg::Vec2 pixel) { Mouse(SDL_MOUSEBUTTONDOWN, pixel); }
  void MouseUp(tg::Vec2 pixel) { Mouse(SDL_MOUSEBUTTONUP, pixel); }
  void FingerDown(SDL_FingerID id, tg::Vec2 pixel) { Finger(SDL_FINGERDOWN, id, pixel); }
  void FingerMove(SDL_FingerID id, tg::Vec2 pixel) { Finger(SDL_FINGERMOTION, id, pixel); }
  void FingerUp(SDL_FingerID id, tg::Vec2 pixel) { Finger(SDL_FINGERUP, id, pixel); }
  // A press and release at the object, as one finger; the operation runs in the next frame.
  void Tap(const char* path, SDL_FingerID id = 1) {
    const tg::Vec2 at = PixelOf(engine_, path);
    FingerDown(id, at);
    FingerUp(id, at);
  }
  // After the frame's events, as the window does.
  void Update() { input_.Update(engine_, kWindow); }

 private:
  void Mouse(Uint32 type, tg::Vec2 pixel) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(pixel.x);
    e.button.y = static_cast<Sint32>(pixel.y);
    input_.HandleEvent(engine_, e, kWindow, kWindow);
  }
  void Finger(Uint32 type, SDL_FingerID id, tg::Vec2 pixel) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = pixel.x / kWindow.x;
    e.tfinger.y = pixel.y / kWindow.y;
    input_.HandleEvent(engine_, e, kWindow, kWindow);
  }

  tg::Engine& engine_;
  tg::UiInput input_;
};

}  // namespace tagalong::testing
