#pragma once
// Draws the scene from its camera as flat ids instead of colours, into a target of its own, and reads
// the picture back: for measuring what a view shows (how much of an object, how much of the screen),
// not for looking at. Each mesh renderer active in the scene is drawn opaque, one draw each, in the
// colour of its id, with the same camera, depth test and face culling as the scene renderer, so a
// pixel's id is the object a player sees there. Needs the current GL context for every call.
#include <memory>

#include "platform/core/scene.h"
#include "platform/render/render.h"

namespace tg {

class GlIdPass {
 public:
  GlIdPass();
  ~GlIdPass();
  GlIdPass(const GlIdPass&) = delete;
  GlIdPass& operator=(const GlIdPass&) = delete;

  // The picture at this size; all zero without an active camera. Ids above 2^24 - 1 wrap. Leaves the
  // framebuffer, viewport and GL state as the scene renderer expects to find them.
  IdPicture Draw(Scene& scene, int width, int height, const IdOf& idOf);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
