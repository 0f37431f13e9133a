#pragma once
// User-interface elements as data: the desktop draws them and turns clicks and touches into presses.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/clip_player.h"
#include "platform/core/game_object.h"

namespace tg {

// The canvas root; its reference size is what the anchored positions and sizes are measured in.
class Canvas : public Component {
 public:
  Vec2 referenceSize{1080.0f, 1920.0f};
};

// Rectangle of a UI element inside its parent's rectangle.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};
};

class Text : public Component {
 public:
  std::string text;  // UTF-8
  float fontSize = 48.0f;
  // Above 0: a text too long for its rectangle at fontSize is drawn smaller, down to this size, and
  // cut with "…" past what fits at it. For texts from outside (ads).
  float minFontSize = 0.0f;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 outline{0.0f};  // a rim around the letters, for text over the 3D world; alpha 0 draws none
  enum class Align { Left, Center, Right } align = Align::Center;
};

// Decoded pixels an image can show: 8-bit RGBA, rows top first. Shared, never changed once made.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

class Image : public Component {
 public:
  std::string sprite;  // the look, named; the renderer draws it
  // When set, drawn instead of the sprite, tinted by color.
  std::shared_ptr<const Picture> picture;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  void SetFillAmount(float f);
  float fillAmount() const { return fillAmount_; }

 private:
  float fillAmount_ = 1.0f;  // kept in [0, 1]
};

class Button : public Component {
 public:
  bool interactable = true;
  Operation onClick;
  // Calls the bound operation if the button is shown, enabled and interactable. True if it did.
  // Presses answered by one frame (two fingers, a double click, a script's press and a click) saw
  // one screen: the first runs, the rest do nothing. Nothing is pressed while the scene is being
  // replaced: its operations would act on a scene that is going.
  bool Press();

 private:
  uint64_t pressedInFrame_ = UINT64_MAX;
};

}  // namespace tg
