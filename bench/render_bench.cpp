// Drawing a crowd of identical figures through the GL scene renderer into a portrait phone-sized
// offscreen target, waiting for the GPU (llvmpipe here) every frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "desktop/gl_offscreen_context.h"
#include "desktop/gl_scene_renderer.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "scene/city/city_builder.h"
#include "scene/city/city_characters.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

tg::MeshRef Cube() {
  auto mesh = std::make_shared<tg::Mesh>();
  const tg::Vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const tg::Vec3& n : normals) {
    const tg::Vec3 u = std::abs(n.y) > 0.5f ? tg::Vec3(1, 0, 0) : tg::Vec3(0, 1, 0);
    const tg::Vec3 v = glm::cross(n, u);
    const auto base = static_cast<uint32_t>(mesh->vertices.size());
    for (const tg::Vec2 c : {tg::Vec2(-1, -1), tg::Vec2(1, -1), tg::Vec2(1, 1), tg::Vec2(-1, 1)})
      mesh->vertices.push_back({0.5f * (n + c.x * u + c.y * v), n, tg::Vec4(1.0f)});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->indices.push_back(base + i);
  }
  return mesh;
}

tg::GlOffscreenContext* Context(std::string* why) {
  static std::string reason;
  static const std::unique_ptr<tg::GlOffscreenContext> context = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
    return tg::GlOffscreenContext::Create(kWidth, kHeight, &reason);
  }();
  *why = reason;
  return context.get();
}

// 1000 figures on a 40 x 25 grid, 1.5 m apart, seen from the game's follow camera height.
void BuildCrowd(tg::Scene& scene, bool transparent) {
  tg::GameObject& cam = scene.CreateObject("Camera");
  cam.transform().localPosition = {0.0f, 15.0f, -19.0f};
  cam.transform().localRotation = tg::LookRotation({0.0f, -0.62f, 0.78f});
  cam.AddComponent<tg::Camera>();
  scene.CreateObject("Light").AddComponent<tg::Lighting>();
  const tg::MeshRef cube = Cube();
  auto material = std::make_shared<tg::Material>();
  material->transparent = transparent;
  if (transparent) material->color.w = 0.6f;
  for (int i = 0; i < 1000; ++i) {
    tg::GameObject& o = scene.CreateObject("Figure");
    o.transform().localPosition = {static_cast<float>(i % 40) * 1.5f - 30.0f, 0.9f, static_cast<float>(i / 40) * 1.5f};
    o.transform().localScale = {0.5f, 1.8f, 0.5f};
    auto& r = o.AddComponent<tg::MeshRenderer>();
    r.mesh = cube;
    r.material = material;
    r.tint = {0.4f + 0.6f * static_cast<float>(i % 7) / 6.0f, 0.5f, 0.4f + 0.6f * static_cast<float>(i % 5) / 4.0f,
              1.0f};
  }
}

// Draws the scene that `build` makes, frame after frame, waiting for the GPU each time.
void MeasureDrawing(benchmark::State& state, const std::function<void(tg::Scene&)>& build, const std::string& png) {
  std::string why;
  tg::GlOffscreenContext* context = Context(&why);
  if (!context) {
    state.SkipWithError(("no GL context: " + why).c_str());
    return;
  }
  context->Bind();
  tg::Engine engine{tg::Services{}};
  tg::Scene scene(engine, "Measured");
  build(scene);
  tg::GlSceneRenderer renderer;
  tg::RenderStats stats;
  for (auto _ : state) {
    stats = renderer.Draw(scene, kWidth, kHeight);
    glFinish();
  }
  // A look at what was measured, for whoever runs the benchmark by hand.
  if (const char* dir = std::getenv("TAGALONG_BENCH_PNG_DIR")) context->WritePng(std::string(dir) + "/" + png);
  state.counters["draws"] = stats.drawCalls;
  state.counters["triangles"] = stats.triangles;
}

void RunCrowd(benchmark::State& state, bool transparent) {
  MeasureDrawing(
      state, [transparent](tg::Scene& scene) { BuildCrowd(scene, transparent); },
      transparent ? "transparent_crowd.png" : "crowd.png");
}

void BM_RenderInstancedCrowd(benchmark::State& state) { RunCrowd(state, false); }
BENCHMARK(BM_RenderInstancedCrowd)->Unit(benchmark::kMillisecond);

// The same crowd with a transparent material: sorted far to near every frame, then blended.
void BM_RenderTransparentCrowd(benchmark::State& state) { RunCrowd(state, true); }
BENCHMARK(BM_RenderTransparentCrowd)->Unit(benchmark::kMillisecond);

// The whole city and its whole crowd in view at once, every optional figure shown: the worst case
// of the game's draw calls.
void BuildWholeCity(tg::Scene& scene) {
  const tagalong::CityObjects city = tagalong::BuildCity(scene);
  for (const auto* group : {&city.avatars, &city.rectors, &city.masters})
    for (tg::GameObject* o : *group) o->SetActive(true);
  for (tg::GameObject* o : {city.kresh1, city.kresh2, city.sulkaBonus, city.zemblaxoBonus}) o->SetActive(true);
  // One joined follower and one faded building, so that the swapped materials are drawn too.
  city.followers.front()->transform().GetChild(0).gameObject().GetComponent<tg::MeshRenderer>()->material =
      city.followerJoinedMaterial;
  city.buildings.front()->GetComponent<tg::MeshRenderer>()->material = city.buildingFadedMaterial;
  tg::GameObject& cam = scene.CreateObject("Camera");
  cam.transform().localPosition = {0.0f, 230.0f, -120.0f};
  cam.transform().localRotation = tg::LookRotation(tg::Normalize(-cam.transform().localPosition));
  cam.AddComponent<tg::Camera>().farClip = 600.0f;
  // From this high the game's fog would hide the city.
  auto* light = scene.Find("City")->GetComponent<tg::Lighting>();
  light->fogStart = 500.0f;
  light->fogEnd = 600.0f;
}

void BM_RenderWholeCity(benchmark::State& state) { MeasureDrawing(state, BuildWholeCity, "whole_city.png"); }
BENCHMARK(BM_RenderWholeCity)->Unit(benchmark::kMillisecond);

// What a player sees in a game: the follow camera over the avatar on the plaza, with the city's
// people made up to `state.range(0)` walkers (each about ten renderers), a third of them trailing
// the avatar as a crowd and the rest spread over the city's wander goals.
void BuildGameView(tg::Scene& scene, int walkers) {
  const tagalong::CityObjects city = tagalong::BuildCity(scene);
  const tg::Vec3 avatar = city.menuAvatarPosition;
  city.avatars.front()->SetActive(true);
  int count = static_cast<int>(city.followers.size());
  for (int i = 0; count < walkers; ++i, ++count) {
    tg::Vec3 at;
    if (i % 3 == 0) {
      const float angle = static_cast<float>(i) * 2.39996f, radius = 1.0f + 0.35f * std::sqrt(static_cast<float>(i));
      at = avatar + tg::Vec3(radius * std::cos(angle), 0.0f, -radius * std::abs(std::sin(angle)));
    } else {
      at = city.wanderGoals[static_cast<size_t>(i) % city.wanderGoals.size()] +
           tg::Vec3(static_cast<float>(i % 7) - 3.0f, 0.0f, static_cast<float>(i % 5) - 2.0f);
    }
    tg::GameObject& o =
        tagalong::city::MakeFollower(scene, nullptr, "Walker_" + std::to_string(i),
                                     {{0.8f, 0.3f, 0.3f, 1.0f}, {0.9f, 0.7f, 0.6f, 1.0f}, {0.2f, 0.2f, 0.4f, 1.0f}});
    o.transform().localPosition = at;
  }
  // The follow camera's offset from the avatar.
  tg::GameObject& cam = scene.CreateObject("Camera");
  cam.transform().localPosition = avatar + tg::Vec3(3.3f, 15.0f, -19.0f);
  cam.transform().localRotation = tg::LookRotation(tg::Normalize(avatar - cam.transform().localPosition));
  cam.AddComponent<tg::Camera>().fieldOfView = 50.0f;
}

void BM_RenderGameView(benchmark::State& state) {
  const int walkers = static_cast<int>(state.range(0));
  MeasureDrawing(
      state, [walkers](tg::Scene& scene) { BuildGameView(scene, walkers); },
      "game_view_" + std::to_string(walkers) + ".png");
}
BENCHMARK(BM_RenderGameView)->Arg(113)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
