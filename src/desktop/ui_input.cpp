#include "desktop/ui_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/joystick.h"
#include "platform/ui/layout.h"

namespace tg {
namespace {

constexpr float kStickDeadZone = 0.2f;  // worn sticks rest a little off centre
// A press this far down the screen or lower, on no button, takes the shown joystick: a thumb lands
// anywhere near the pad, not on it. The stick then reads the drag from where the press landed.
constexpr float kStickAreaTop = 0.5f;
enum Direction { kLeft, kRight, kUp, kDown };

bool Alive(const Scene& scene, const GameObject* object) {
  for (const auto& o : scene.objects())
    if (o.get() == object) return true;
  return false;
}

// The canvas node of an object among the scene's canvases.
const UiNode* FindNode(const std::vector<CanvasLayout>& layouts, const GameObject* object, const CanvasLayout** owner) {
  for (const CanvasLayout& l : layouts)
    if (const UiNode* n = l.Find(object)) {
      if (owner) *owner = &l;
      return n;
    }
  return nullptr;
}

FixedJoystick* ShownJoystick(const std::vector<CanvasLayout>& layouts) {
  for (const CanvasLayout& layout : layouts)
    for (const UiNode& n : layout.nodes())
      if (auto* j = n.object->GetComponent<FixedJoystick>(); j && j->enabled) return j;
  return nullptr;
}

int DirectionOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A:
      return kLeft;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D:
      return kRight;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W:
      return kUp;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S:
      return kDown;
    default:
      return -1;
  }
}

}  // namespace

UiInput::~UiInput() { CloseControllers(); }

void UiInput::CloseControllers() {
  for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
  controllers_.clear();
  sticks_.clear();
}

void UiInput::OpenControllers() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i))
      controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
  }
}

void UiInput::Reset() {
  pointers_.clear();
  for (bool& k : keys_) k = false;
  sticks_.clear();
}

bool UiInput::SyncScene(Engine& engine) {
  Scene* scene = engine.scene();
  const int loads = engine.scenes().loadsDone();
  if (scene != scene_ || loads != sceneLoads_) {
    // Whatever the pointers held belonged to the scene that is gone.
    pointers_.clear();
    lastDriven_ = {0.0f, 0.0f};
    scene_ = scene;
    sceneLoads_ = loads;
  }
  return scene_ != nullptr;
}

bool UiInput::dragging() const {
  for (const auto& [id, p] : pointers_)
    if (p.grab == Grab::Joystick) return true;
  return false;
}

const GameObject* UiInput::heldButton() const {
  for (const auto& [id, p] : pointers_)
    if (p.grab == Grab::Button && p.over) return p.object;
  return nullptr;
}

void UiInput::HandleEvent(Engine& engine, const SDL_Event& e, Vec2 windowSize, Vec2 drawableSize) {
  const Vec2 toPixels = windowSize.x > 0 && windowSize.y > 0 ? drawableSize / windowSize : Vec2(1.0f);
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches come as finger events too; the mouse copies of them would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        PointerDown(engine, kMouse, Vec2(e.button.x, e.button.y) * toPixels, drawableSize);
      else
        PointerUp(engine, kMouse, Vec2(e.button.x, e.button.y) * toPixels, drawableSize);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      PointerMove(engine, kMouse, Vec2(e.motion.x, e.motion.y) * toPixels, drawableSize);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // a copy of a mouse event, handled as one
      const Vec2 pixel = Vec2(e.tfinger.x, e.tfinger.y) * drawableSize;
      const int64_t id = static_cast<int64_t>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN)
        PointerDown(engine, id, pixel, drawableSize);
      else if (e.type == SDL_FINGERUP)
        PointerUp(engine, id, pixel, drawableSize);
      else
        PointerMove(engine, id, pixel, drawableSize);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (int d = DirectionOf(e.key.keysym.scancode); d >= 0) keys_[d] = e.type == SDL_KEYDOWN;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (controllers_.count(id))
          SDL_GameControllerClose(c);  // already open
        else
          controllers_[id] = c;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
      }
      sticks_.erase(e.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const float v = std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) sticks_[e.caxis.which].x = v;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) sticks_[e.caxis.which].y = -v;  // SDL's y points down
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Let go of everything: the key-up and button-up events will not come to us.
        if (SyncScene(engine))
          for (auto& [id, p] : pointers_)
            if (p.grab == Grab::Joystick && Alive(*scene_, p.object))
              if (auto* j = p.object->GetComponent<FixedJoystick>()) j->Release();
        Reset();
      }
      break;
    default:
      break;
  }
}

void UiInput::PointerDown(Engine& engine, int64_t id, Vec2 pixel, Vec2 drawableSize) {
  if (!SyncScene(engine)) return;
  const std::vector<CanvasLayout> layouts = LayoutCanvases(*scene_, drawableSize);
  const UiHit hit = HitTestWindow(layouts, pixel);
  if (hit.button && hit.button->interactable) {
    pointers_[id] = {Grab::Button, &hit.button->gameObject(), true};
  } else if (hit.joystick && !dragging()) {
    pointers_[id] = {Grab::Joystick, &hit.joystick->gameObject(), true};
    Drag(&hit.joystick->gameObject(), pixel, drawableSize);
  } else if (pixel.y >= drawableSize.y * kStickAreaTop && !hit.button && !dragging()) {
    if (FixedJoystick* j = ShownJoystick(layouts)) {
      pointers_[id] = {Grab::Joystick, &j->gameObject(), true, pixel};
      Drag(&j->gameObject(), pixel, drawableSize, pixel);
    }
  }
}

// Each pointer event syncs with the scene before it looks its pointer up: a reload since the last
// event empties the map, and an entry looked up before that would be freed under us.
void UiInput::PointerMove(Engine& engine, int64_t id, Vec2 pixel, Vec2 drawableSize) {
  if (!SyncScene(engine)) return;
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  if (it->second.grab == Grab::Joystick) {
    Drag(it->second.object, pixel, drawableSize, it->second.origin);
    return;
  }
  const std::vector<CanvasLayout> layouts = LayoutCanvases(*scene_, drawableSize);
  const Button* under = HitTestWindow(layouts, pixel).button;
  it->second.over = under && &under->gameObject() == it->second.object;
}

void UiInput::PointerUp(Engine& engine, int64_t id, Vec2 pixel, Vec2 drawableSize) {
  if (!SyncScene(engine)) return;
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  const Pointer p = it->second;
  pointers_.erase(it);
  if (p.grab == Grab::Joystick) {
    if (Alive(*scene_, p.object))
      if (auto* j = p.object->GetComponent<FixedJoystick>()) j->Release();
    return;
  }
  const std::vector<CanvasLayout> layouts = LayoutCanvases(*scene_, drawableSize);
  const UiHit hit = HitTestWindow(layouts, pixel);
  // A finger that never left the button presses it even when the button moved from under it: a
  // panel popping in grows under a still finger, and on a slow phone one frame covers the whole tap.
  const bool sameButton = hit.button && &hit.button->gameObject() == p.object;
  const bool movedAway = !hit.button && p.over && Alive(*scene_, p.object);
  Button* button = sameButton ? hit.button : movedAway ? p.object->GetComponent<Button>() : nullptr;
  if (!button || !button->interactable) return;
  // The operation runs in the next frame's input step, like every other outside event.
  Scene* scene = scene_;
  const int loads = sceneLoads_;
  GameObject* object = p.object;
  engine.Post([&engine, button, scene, loads, object] {
    if (engine.scene() != scene || engine.scenes().loadsDone() != loads || !Alive(*scene, object)) return;
    button->Press();
  });
}

void UiInput::Drag(GameObject* joystickObject, Vec2 pixel, Vec2 drawableSize, std::optional<Vec2> origin) {
  const std::vector<CanvasLayout> layouts = LayoutCanvases(*scene_, drawableSize);
  const CanvasLayout* layout = nullptr;
  const UiNode* node = FindNode(layouts, joystickObject, &layout);
  if (!node) return;  // hidden while held: the release will still let go
  auto* joystick = joystickObject->GetComponent<FixedJoystick>();
  Vec2 local, centre = node->rect.center();
  if (!joystick || !layout->ToLocal(*node, layout->scaling().ToCanvas(pixel), local)) return;
  if (origin && !layout->ToLocal(*node, layout->scaling().ToCanvas(*origin), centre)) return;
  const float radius = node->rect.size().x * 0.5f;
  joystick->SetInput(radius > 0.0f ? (local - centre) / radius : Vec2(0.0f));
}

Vec2 UiInput::KeyboardStick() const {
  return {(keys_[kRight] ? 1.0f : 0.0f) - (keys_[kLeft] ? 1.0f : 0.0f),
          (keys_[kUp] ? 1.0f : 0.0f) - (keys_[kDown] ? 1.0f : 0.0f)};
}

Vec2 UiInput::GamepadStick() const {
  Vec2 best{0.0f};
  for (const auto& [id, v] : sticks_)
    if (glm::length(v) > glm::length(best)) best = v;
  const float len = glm::length(best);
  if (len < kStickDeadZone) return {0.0f, 0.0f};
  // Past the dead zone the stick starts again from zero, so small tilts walk slowly.
  return best / len * std::min(1.0f, (len - kStickDeadZone) / (1.0f - kStickDeadZone));
}

void UiInput::Update(Engine& engine, Vec2 drawableSize) {
  if (!SyncScene(engine) || dragging()) return;
  Vec2 wanted = KeyboardStick();
  if (wanted == Vec2(0.0f)) wanted = GamepadStick();
  if (wanted == Vec2(0.0f) && lastDriven_ == Vec2(0.0f)) return;  // idle: leave the joystick alone
  for (const CanvasLayout& layout : LayoutCanvases(*scene_, drawableSize))
    for (const UiNode& n : layout.nodes())
      if (auto* j = n.object->GetComponent<FixedJoystick>(); j && j->enabled) j->SetInput(wanted);
  lastDriven_ = wanted;
}

}  // namespace tg
