#pragma once
// The UI's pictures of 3D things (a look's avatar on its shop card): each PictureShot of a scene is
// drawn once by the scene renderer into a square of one texture, then drawn by the UI as a quad.
#include <map>
#include <string>
#include <string_view>

#include "desktop/gl_render_target.h"
#include "platform/core/math.h"

namespace tg {

class GlSceneRenderer;
class Scene;

// Where a picture sits in the texture: texture coordinates of its top-left and bottom-right corners.
struct PictureSlot {
  Vec2 uvMin, uvMax;
};

class PictureAtlas {
 public:
  static constexpr int kPictureSize = 128;  // pixels, square
  static constexpr int kColumns = 8, kRows = 4;

  // Needs the current GL context, as every later call does.
  PictureAtlas();
  ~PictureAtlas();
  PictureAtlas(const PictureAtlas&) = delete;
  PictureAtlas& operator=(const PictureAtlas&) = delete;

  // Takes the pictures of the scene's PictureShots not taken yet (by name; a full atlas takes no more).
  // Leaves the framebuffer binding and viewport to the caller.
  void TakeNew(Scene& scene, GlSceneRenderer& renderer);
  const PictureSlot* Find(std::string_view name) const;
  const std::map<std::string, PictureSlot, std::less<>>& slots() const { return slots_; }
  unsigned texture() const { return texture_; }

 private:
  std::map<std::string, PictureSlot, std::less<>> slots_;
  unsigned texture_ = 0;
  GlRenderTarget target_;
};

}  // namespace tg
