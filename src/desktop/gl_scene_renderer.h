#pragma once
// Draws the 3D part of a scene (every active MeshRenderer seen by the first active Camera, lit by the
// first active Lighting) with OpenGL 3.3 core; the shaders stay GLES 3.0-compatible.
#include <memory>

namespace tg {

class Scene;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
};

class GlSceneRenderer {
 public:
  // Needs a current GL context; GPU resources are made lazily, per mesh, on first use.
  GlSceneRenderer();
  ~GlSceneRenderer();
  GlSceneRenderer(const GlSceneRenderer&) = delete;
  GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

  // Clears to the camera's colour and draws opaque renderers, then transparent ones, into the
  // current framebuffer's viewport of the given size.
  RenderStats Draw(Scene& scene, int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
