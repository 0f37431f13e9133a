#include "desktop/gl_scene_renderer.h"

#include <epoxy/gl.h>

#include "platform/core/scene.h"

namespace tg {

struct GlSceneRenderer::Impl {};

GlSceneRenderer::GlSceneRenderer() : impl_(std::make_unique<Impl>()) {}
GlSceneRenderer::~GlSceneRenderer() = default;

RenderStats GlSceneRenderer::Draw(Scene&, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(0.53f, 0.74f, 0.93f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return {};
}

}  // namespace tg
