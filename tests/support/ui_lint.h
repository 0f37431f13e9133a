#pragma once
// Checks what a player would see of the canvases at one window size: every shown text drawn inside
// the panel or button that holds it and inside the window, no two texts drawn over each other, no
// text partly hidden under a later element, no text hidden under a button that leaves its own element
// in view, and every button inside the panel it sits on.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace tg {

class FontAtlas;
class GameObject;
class Scene;

struct UiFinding {
  std::string path;   // the element at fault, "Canvas/ShopPanel/Title"
  std::string other;  // the element it clashes with (or leaves); empty for the window
  std::string what;   // one line for a person
};

std::vector<UiFinding> LintUi(Scene& scene, Vec2 windowSize, FontAtlas& font);

// The object's path from its root, names joined by '/'.
std::string ObjectPath(const GameObject& object);

}  // namespace tg
