#pragma once
// Small helpers for building the canvas in code.
#include <string>

#include "platform/core/scene.h"
#include "platform/ui/ui.h"

namespace tagalong {

struct Rect {
  tg::Vec2 anchorMin{0.5f, 0.5f};
  tg::Vec2 anchorMax{0.5f, 0.5f};
  tg::Vec2 position{0.0f, 0.0f};
  tg::Vec2 size{100.0f, 100.0f};
  tg::Vec2 pivot{0.5f, 0.5f};

  static Rect Fill() { return {{0, 0}, {1, 1}, {0, 0}, {0, 0}}; }
  static Rect At(tg::Vec2 anchor, tg::Vec2 position, tg::Vec2 size) { return {anchor, anchor, position, size}; }
  static Rect At(tg::Vec2 anchor, tg::Vec2 position, tg::Vec2 size, tg::Vec2 pivot) {
    return {anchor, anchor, position, size, pivot};
  }
  // Centred in the parent, offset from its middle.
  static Rect Mid(tg::Vec2 position, tg::Vec2 size) { return At({0.5f, 0.5f}, position, size); }
};

class UiBuilder {
 public:
  explicit UiBuilder(tg::Scene& scene) : scene_(scene) {}

  tg::GameObject& Node(const std::string& name, tg::GameObject* parent, const Rect& rect, bool active = true);
  // Sprites are procedural shapes the renderer knows: "rect", "rounded", "circle", "ring".
  tg::Image& Panel(const std::string& name, tg::GameObject* parent, const Rect& rect, tg::Vec4 color,
                   bool active = true, const char* sprite = "rounded");
  // A full-screen backdrop.
  tg::Image& Backdrop(const std::string& name, tg::GameObject* parent, tg::Vec4 color, bool active = false) {
    return Panel(name, parent, Rect::Fill(), color, active, "rect");
  }
  tg::Text& Label(const std::string& name, tg::GameObject* parent, const Rect& rect, const std::string& text,
                  float fontSize = 48.0f, tg::Vec4 color = {1, 1, 1, 1});
  // A button with an image background and a centred label child named "Text".
  tg::Button& ButtonWithLabel(const std::string& name, tg::GameObject* parent, const Rect& rect,
                              const std::string& label, tg::Vec4 color, bool active = true, float fontSize = 52.0f);

 private:
  tg::Scene& scene_;
};

}  // namespace tagalong
