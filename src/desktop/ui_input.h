#pragma once
// Turns window input into UI actions: mouse and touch press buttons (a press is a release inside the
// button it started on) and drag the fixed joystick, on its pad or from anywhere in the lower half of
// the screen that is no button; the arrow keys, WASD and a gamepad's left stick
// move the joystick while no finger holds it.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui.h"

namespace tg {

class Engine;
class GameObject;
class Scene;

class UiInput {
 public:
  UiInput() = default;
  ~UiInput();
  UiInput(const UiInput&) = delete;
  UiInput& operator=(const UiInput&) = delete;

  // windowSize: the window in SDL's window coordinates (mouse events use them); drawableSize: in
  // pixels (the UI is laid out in them). Button operations are posted to the engine and run at the
  // start of its next frame, in the frame's input step.
  void HandleEvent(Engine& engine, const SDL_Event& event, Vec2 windowSize, Vec2 drawableSize);
  // After the frame's events: keyboard and gamepad into the joystick.
  void Update(Engine& engine, Vec2 drawableSize);
  // Forgets held pointers and keys (focus lost, scene changed).
  void Reset();

  // The button under a pointer that pressed it and has not let go, for the pressed look.
  const GameObject* heldButton() const;
  // Opens the game controllers already plugged in; later ones arrive as events.
  void OpenControllers();
  void CloseControllers();

 private:
  enum class Grab { Button, Joystick };
  struct Pointer {
    Grab grab;
    GameObject* object;  // the button's or the joystick's object
    bool over = true;    // a button's pointer is still inside it
    // A joystick taken off its pad: where the press landed, the stick's centre for this drag.
    std::optional<Vec2> origin = std::nullopt;
  };
  static constexpr int64_t kMouse = INT64_MIN;

  bool SyncScene(Engine& engine);
  void PointerDown(Engine& engine, int64_t id, Vec2 pixel, Vec2 drawableSize);
  void PointerMove(Engine& engine, int64_t id, Vec2 pixel, Vec2 drawableSize);
  void PointerUp(Engine& engine, int64_t id, Vec2 pixel, Vec2 drawableSize);
  void Drag(GameObject* joystickObject, Vec2 pixel, Vec2 drawableSize, std::optional<Vec2> origin = {});
  bool dragging() const;
  Vec2 KeyboardStick() const;
  Vec2 GamepadStick() const;

  Scene* scene_ = nullptr;
  int sceneLoads_ = -1;
  std::map<int64_t, Pointer> pointers_;
  // Held directions: left, right, up, down.
  bool keys_[4] = {false, false, false, false};
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  std::map<SDL_JoystickID, Vec2> sticks_;  // left stick, -1..1, y up
  Vec2 lastDriven_{0.0f};                  // what keys or stick last set; zero when they let go
};

}  // namespace tg
