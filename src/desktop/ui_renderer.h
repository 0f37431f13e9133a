#pragma once
// Draws the scene's canvases over the 3D frame: every shown image and text, in hierarchy order, in one
// vertex batch (one draw call while everything fits one atlas, one more per stretch of a picture, such
// as an ad's creative). OpenGL 3.3 core or GLES 3.0.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui.h"

namespace tg {

class FontAtlas;
class GameObject;
class PictureAtlas;
class Scene;

// The looks an image's sprite name picks; unknown names draw a rectangle.
// "picture:<name>" shows a baked picture (see PictureAtlas), or a disc while there is none.
enum class UiShape : uint8_t { Text = 0, Rect = 1, Rounded = 2, Circle = 3, Ring = 4, Picture = 5 };
UiShape ShapeForSprite(std::string_view sprite);

struct UiVertex {
  float x, y;  // window pixels, y down
  float u, v;  // atlas coordinates for text; pixels from the shape's centre for shapes
  uint8_t rgba[4];
  float shape;         // a UiShape
  float halfW, halfH;  // the shape's half size, pixels
  float param;         // corner radius (rounded) or thickness (ring), pixels; a text's outline width, in field units
  uint8_t outline[4];  // a text's outline colour
};

// A stretch of the batch's indices drawn with one texture: the font atlas, or a picture.
struct UiBatchRun {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  std::shared_ptr<const Picture> picture;  // null: the atlas
};

struct UiBatch {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;  // two triangles per quad
  std::vector<UiBatchRun> runs;   // in drawing order, covering every index
  void Clear() { vertices.clear(), indices.clear(), runs.clear(); }
};

// How the pointer is acting on the UI, for the pressed look.
struct UiPointerState {
  const GameObject* heldButton = nullptr;  // pressed and still under the pointer
};

// The quads for every canvas of the scene in a window of this size, in drawing order. Texts are laid
// out with the font (which bakes the glyphs they need); with no font they are left out.
void BuildUiBatch(Scene& scene, Vec2 windowSize, FontAtlas* font, const UiPointerState& pointer, UiBatch& out,
                  const PictureAtlas* pictures = nullptr);

class UiRenderer {
 public:
  // Needs a current GL context. The font is not owned and may be null (texts are then not drawn).
  explicit UiRenderer(FontAtlas* font);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Pictures drawn by images named "picture:<name>"; not owned, may be null.
  void SetPictures(const PictureAtlas* pictures);
  // Blends the canvases over the current framebuffer's viewport; returns the draw calls made.
  int Draw(Scene& scene, int width, int height, const UiPointerState& pointer);
  // False with the compiler's or linker's message when the shaders did not build: nothing is drawn.
  bool ready() const;
  const std::string& error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
