/*
 * Gives render tests a fixture that draws a scene into an offscreen GL target and reads pixels
 * back for comparison. One context serves the whole suite, while each test gets its own renderer
 * and scene; if the context can't be created, the tests skip. The Add helpers fill the current
 * scene, Draw renders it and stores the target's bytes, and Pixel reads only that stored copy. So
 * a test has to call Draw after changing the scene and before looking at a pixel.
 */
#include "render/render_fixture.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/scene.h"

namespace tg::test {

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

::testing::AssertionResult ColorNear(const Rgba& actual, const Vec4& expected, int tolerance, bool checkAlpha) {
  // lround rounds halves away from zero, so an expected 0.5 becomes 127.5 and then 128; with the
  // default tolerance of 2, stored values 126 to 130 pass.
  const Rgba want{static_cast<int>(std::lround(Clamp01(expected.x) * 255.0f)),
                  static_cast<int>(std::lround(Clamp01(expected.y) * 255.0f)),
                  static_cast<int>(std::lround(Clamp01(expected.z) * 255.0f)),
                  static_cast<int>(std::lround(Clamp01(expected.w) * 255.0f))};
  const bool near = std::abs(actual.r - want.r) <= tolerance && std::abs(actual.g - want.g) <= tolerance &&
                    std::abs(actual.b - want.b) <= tolerance &&
                    (!checkAlpha || std::abs(actual.a - want.a) <= tolerance);
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << actual << ", expected " << want << " +-" << tolerance;
}

MeshRef CubeMesh(Vec4 color) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Cube";
  const Vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // Two axes spanning the face.
    const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // With v = n x u, u x v points along n, so the corner order below winds counter-clockwise seen
    // from outside. Taking u as the y axis for a y-facing side would make this cross product zero.
    const Vec3 v = glm::cross(n, u);
    // Taken before the face's four corners are added, so the indices 0 to 3 refer to this face;
    // the cube ends with 24 vertices and 36 indices.
    const auto base = static_cast<uint32_t>(mesh->vertices.size());
    for (const Vec2 c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)})
      mesh->vertices.push_back({0.5f * (n + c.x * u + c.y * v), n, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->indices.push_back(base + i);
  }
  return mesh;
}

MaterialRef MakeMaterial(Vec4 color, bool transparent, bool unlit) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->transparent = transparent;
  m->unlit = unlit;
  return m;
}

void RenderFixture::SetUpTestSuite() {
  // Has to precede context creation. With overwrite 0, a driver already set in the environment
  // wins.
  setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
  context_ = GlOffscreenContext::Create(kSize, kSize, &unavailable_);
}

void RenderFixture::TearDownTestSuite() { context_.reset(); }

void RenderFixture::SetUp() {
  // The skip returns from SetUp at once, leaving renderer and scene null; TearDown still runs, and
  // its resets do nothing on null.
  if (!context_) GTEST_SKIP() << "no GL context: " << unavailable_;
  context_->Bind();
  renderer = std::make_unique<GlSceneRenderer>();
  ResetScene();
}

void RenderFixture::TearDown() {
  scene_.reset();
  renderer.reset();
}

void RenderFixture::ResetScene() {
  // Destroys the old scene before the new one is constructed on the same engine; assignment alone
  // would have both alive for a moment. References returned by the Add helpers dangle afterwards.
  scene_.reset();
  scene_ = std::make_unique<Scene>(engine_, "Render");
}

GameObject& RenderFixture::AddCamera(Vec3 position, Quat rotation) {
  GameObject& o = scene_->CreateObject("Camera");
  o.transform().localPosition = position;
  o.transform().localRotation = rotation;
  o.AddComponent<Camera>().clearColor = {0.1f, 0.2f, 0.3f, 1.0f};
  return o;
}

Lighting& RenderFixture::AddLighting() {
  auto& l = scene_->CreateObject("Light").AddComponent<Lighting>();
  l.sunDirection = {0.0f, 0.0f, 1.0f};
  l.sunColor = Vec3(0.5f);
  l.ambient = Vec3(0.2f);
  l.fogStart = 1000.0f;
  l.fogEnd = 2000.0f;
  return l;
}

MeshRenderer& RenderFixture::AddCube(Vec3 position, MaterialRef material, Vec4 tint, float scale, GameObject* parent) {
  GameObject& o = scene_->CreateObject("Cube", parent);
  o.transform().localPosition = position;
  o.transform().localScale = Vec3(scale);
  auto& r = o.AddComponent<MeshRenderer>();
  r.mesh = cube;
  r.material = std::move(material);
  r.tint = tint;
  return r;
}

RenderStats RenderFixture::Draw(int width, int height) {
  context_->Bind();
  const RenderStats stats = renderer->Draw(*scene_, width, height);
  pixels_ = context_->ReadPixels();
  return stats;
}

Rgba RenderFixture::Pixel(int x, int y) const {
  // Rows are kSize wide even when Draw used a smaller area. The centre (32, 32) starts at byte (32
  // * 64 + 32) * 4 = 8320. Before any Draw the buffer is empty and at() throws.
  const size_t i = (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
  return {pixels_.at(i), pixels_.at(i + 1), pixels_.at(i + 2), pixels_.at(i + 3)};
}

}  // namespace tg::test
