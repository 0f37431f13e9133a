#pragma once
// A 64x64 offscreen GL 3.3 core target shared by a test suite, a fresh renderer and scene per test, a unit
// cube and pixel reads. Default view: camera at (0, 0, -5) looking along +z, so the cube at the origin
// covers the centre pixel with its -z face; fog starts far beyond anything the tests place.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "desktop/gl_offscreen_context.h"
#include "desktop/gl_scene_renderer.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace tg::test {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};
std::ostream& operator<<(std::ostream& os, const Rgba& c);

// Within `tolerance` (of 255) of the expected colour on every channel; alpha is checked only if asked.
::testing::AssertionResult ColorNear(const Rgba& actual, const Vec4& expected, int tolerance = 2,
                                     bool checkAlpha = false);
// Summed rgb, for comparing brightness.
inline int Brightness(const Rgba& c) { return c.r + c.g + c.b; }

// A unit cube centred on the origin, one quad per face with the face's normal.
MeshRef CubeMesh(Vec4 color = Vec4(1.0f));
MaterialRef MakeMaterial(Vec4 color, bool transparent = false, bool unlit = false);

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  Scene& scene() { return *scene_; }
  void ResetScene();
  GameObject& AddCamera(Vec3 position = {0.0f, 0.0f, -5.0f}, Quat rotation = Quat(1, 0, 0, 0));
  // Sun along +z (onto the faces the default camera sees) at half strength, ambient 0.2, no fog in reach.
  Lighting& AddLighting();
  MeshRenderer& AddCube(Vec3 position, MaterialRef material, Vec4 tint = Vec4(1.0f), float scale = 1.0f,
                        GameObject* parent = nullptr);

  // Draws the scene into the target's lower-left width x height and reads the whole target back.
  RenderStats Draw(int width = kSize, int height = kSize);
  // x from the left, y from the bottom.
  Rgba Pixel(int x, int y) const;
  Rgba Centre() const { return Pixel(kSize / 2, kSize / 2); }
  Rgba Corner() const { return Pixel(0, 0); }

  MeshRef cube = CubeMesh();
  std::unique_ptr<GlSceneRenderer> renderer;

 private:
  static inline std::unique_ptr<GlOffscreenContext> context_;
  static inline std::string unavailable_;

  Engine engine_{Services{}};
  std::unique_ptr<Scene> scene_;
  std::vector<uint8_t> pixels_;
};

}  // namespace tg::test
