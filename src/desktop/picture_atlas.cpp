/*
 * Renders small 3D views into squares of one shared texture, so that a view already taken is
 * looked up by name and not drawn again. For a new shot the scene is changed briefly, drawn
 * offscreen, copied into the atlas and put back; the number of slots recorded so far picks the
 * square.
 */
#include "desktop/picture_atlas.h"

#include <epoxy/gl.h>

#include <vector>

#include "desktop/gl_scene_renderer.h"
#include "desktop/gl_shader.h"
#include "platform/core/scene.h"
#include "platform/render/render.h"

namespace tg {

PictureAtlas::PictureAtlas() {
  constexpr int w = kPictureSize * kColumns, h = kPictureSize * kRows;
  const std::vector<uint8_t> clear(static_cast<size_t>(w) * h * 4, 0);
  texture_ = MakeGlTexture(GL_RGBA8, w, h, GL_RGBA, clear.data());

  target_.Ensure(kPictureSize, kPictureSize);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

PictureAtlas::~PictureAtlas() { glDeleteTextures(1, &texture_); }

// The pointer stays good while the atlas lives: map entries do not move and none is erased.
const PictureSlot* PictureAtlas::Find(std::string_view name) const {
  auto it = slots_.find(name);
  return it == slots_.end() ? nullptr : &it->second;
}

void PictureAtlas::TakeNew(Scene& scene, GlSceneRenderer& renderer) {
  std::vector<PictureShot*> shots;
  scene.ForEach<PictureShot>([&](PictureShot& p) {
    if (!p.name.empty() && !slots_.count(p.name) && p.gameObject().GetComponent<Camera>()) shots.push_back(&p);
  });
  if (shots.empty()) return;
  for (PictureShot* shot : shots) {
    const int index = static_cast<int>(slots_.size());
    if (index >= kColumns * kRows) return;
    GameObject& o = shot->gameObject();
    // The shot's camera alone, its object and the objects above it shown while it draws.
    std::vector<Camera*> others;
    scene.ForEach<Camera>([&](Camera& c) {
      // Only cameras that were enabled are noted, so switching them back on later does not wake
      // one that was off.
      if (&c.gameObject() != &o && c.enabled) others.push_back(&c), c.enabled = false;
    });
    std::vector<std::pair<GameObject*, bool>> chain;
    for (Transform* t = &o.transform(); t; t = t->parent())
      chain.emplace_back(&t->gameObject(), t->gameObject().activeSelf());
    for (auto& [object, was] : chain) object->SetActive(true);

    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    renderer.Draw(scene, kPictureSize, kPictureSize);
    // Squares fill row by row: index 10 is column 2, row 1, so x = 256 and y = 128.
    const int x = (index % kColumns) * kPictureSize, y = (index / kColumns) * kPictureSize;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer());
    glBindTexture(GL_TEXTURE_2D, texture_);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, 0, 0, kPictureSize, kPictureSize);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->first->SetActive(it->second);
    for (Camera* c : others) c->enabled = true;
    // GL rows run bottom up: the picture's top is at the higher v.
    constexpr float w = kPictureSize * kColumns, h = kPictureSize * kRows;
    // For index 10 the corners are (0.25, 0.5) and (0.375, 0.25): v falls from the picture's top
    // to its bottom.
    slots_[shot->name] = {{static_cast<float>(x) / w, static_cast<float>(y + kPictureSize) / h},
                          {static_cast<float>(x + kPictureSize) / w, static_cast<float>(y) / h}};
  }
}

}  // namespace tg
