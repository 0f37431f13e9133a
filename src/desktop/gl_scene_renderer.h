#pragma once
// Draws the 3D part of a scene (every active MeshRenderer seen by the first active Camera, lit by the
// first active Lighting) with OpenGL 3.3 core; the shaders stay GLES 3.0-compatible.
//
// The camera's local axes map onto the screen: +z (its forward) into the screen, +y up, +x right.
// Only outside faces are drawn: triangles wind counter-clockwise seen from outside the mesh (in the
// mesh's own right-handed space; negatively scaled objects are handled).
// Faces are lit by the sun (travelling along sunDirection) plus ambient, or not at all when unlit, then
// fade to the fog colour between fogStart and fogEnd from the camera. With no active Lighting, a
// default-constructed one is used. Renderers sharing mesh and material go in one instanced draw;
// transparent ones are drawn after, far to near, blended, without writing depth. A renderer whose
// mesh's bounding sphere lies wholly outside the camera's view is left out (not drawn, not counted);
// one partly inside is drawn whole, except a large mesh drawn once, which is drawn only in the runs
// of its triangles that reach into view (and counted so). Only renderers active in the hierarchy are
// visited. Faces at equal depth resolve the same however the drawing is split: the first drawn, in
// the order renderers were added, wins.
#include <cstddef>
#include <memory>

namespace tg {

class Scene;

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
};

class GlSceneRenderer {
 public:
  // Needs a current GL context, the one every later call runs in; GPU resources are made lazily, per
  // mesh, on first use. Throws std::runtime_error with the driver's log when the shaders do not build.
  GlSceneRenderer();
  ~GlSceneRenderer();
  GlSceneRenderer(const GlSceneRenderer&) = delete;
  GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

  // Clears to the camera's colour and draws opaque renderers, then transparent ones, into the
  // current framebuffer's viewport of the given size.
  // With no active camera it only clears (to a default Camera's colour). A size of zero draws nothing.
  // Leaves depth test, blending and culling off, depth writes on, no program and no vertex array bound.
  RenderStats Draw(Scene& scene, int width, int height);

  // Meshes with GPU buffers; a mesh not drawn for a while (about ten seconds of frames) is let go.
  size_t cachedMeshCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
