// The game's scene, headless: a reload back to the menu, and one frame of a running game.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/startup_run.h"
#include "desktop/font_atlas.h"
#include "desktop/ui_renderer.h"
#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/services/headless_services.h"
#include "platform/ui/joystick.h"
#include "scene/low_poly_city_demo.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The scene on a headless engine whose connectivity check is answered at once.
struct HeadlessGame : tg::HeadlessServices {
  HeadlessGame() : engine(services(), 7), modules(engine) {
    tagalong::ButtonsScripts::ResetStatics();
    tagalong::RegisterLowPolyCityDemo(engine.scenes(), {});
    tagalong::SafePrefs::SetInt(tagalong::keys::GDPR, 1);
    tagalong::WriteFirstRunDefaults();
    ReloadToMenu();
  }
  ~HeadlessGame() { engine.Shutdown(); }

  // Load, then the frames until the menu is usable: the first frame of the menu.
  void ReloadToMenu() {
    http.RespondNext(200, "");
    engine.scenes().Load(tagalong::kCityScene);
    engine.RunUntil([&] { return tagalong::StartupSettled(engine); }, kDt, 600);
  }
  tagalong::ButtonsScripts& controller() { return *tagalong::FindController(*engine.scene()); }

  tg::Engine engine;
  tagalong::CityModules modules;
};

// Collision shapes rebuilt per frame: a turning car must not count.
struct ShapeBuilds {
  explicit ShapeBuilds(tg::Engine& e) : world(*e.module<tg::PhysicsWorld>()), before(world.shapesBuilt()) {}
  void Report(benchmark::State& state) const {
    state.counters["shapes/frame"] =
        static_cast<double>(world.shapesBuilt() - before) / static_cast<double>(state.iterations());
  }
  const tg::PhysicsWorld& world;
  size_t before;
};

void BM_SceneReload(benchmark::State& state) {
  HeadlessGame game;
  const uint64_t framesBefore = game.engine.time().frameCount;
  for (auto _ : state) game.ReloadToMenu();
  state.counters["frames"] =
      static_cast<double>(game.engine.time().frameCount - framesBefore) / static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(game.engine.scene()->objects().size());
}
BENCHMARK(BM_SceneReload)->Unit(benchmark::kMillisecond);

void BM_GameFrame(benchmark::State& state) {
  HeadlessGame game;
  game.controller().FirstMode();
  game.engine.RunUntil([] { return tagalong::ButtonsScripts::StartGame; }, kDt, 600);
  auto* stick = game.controller().Joystick->GetComponent<tg::FixedJoystick>();
  // Long enough that the clock never ends the game; the stick circles so the avatar keeps moving.
  game.controller().TimeForGame = 1e6f;
  float angle = 0.0f;
  const ShapeBuilds shapes(game.engine);
  for (auto _ : state) {
    angle += 0.01f;
    stick->SetInput({std::cos(angle), std::sin(angle)});
    game.engine.RunFrame(kDt);
  }
  shapes.Report(state);
}
// A fixed count of frames: every run, on either build, times the very same stretch of the game
// (a count chosen from the time taken would time a different stretch each run).
BENCHMARK(BM_GameFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same frame with every pedestrian and companion of the scene shown and walking small circles,
// moved by code: transforms, colliders and animators at the crowd's size, without navigation.
void BM_GameFramePeopleMoving(benchmark::State& state) {
  HeadlessGame game;
  game.controller().FirstMode();
  game.engine.RunUntil([] { return tagalong::ButtonsScripts::StartGame; }, kDt, 600);
  auto* stick = game.controller().Joystick->GetComponent<tg::FixedJoystick>();
  game.controller().TimeForGame = 1e6f;

  tg::Scene& scene = *game.engine.scene();
  std::vector<tg::GameObject*> people;
  auto take = [&](tg::GameObject* frame) {
    for (size_t i = 0; frame && i < frame->transform().childCount(); ++i) {
      tg::GameObject& o = frame->transform().GetChild(i).gameObject();
      if (o.name().rfind("Spot_", 0) != 0) people.push_back(&o);
    }
  };
  take(scene.Find("Pedestrians"));
  take(scene.Find("BonusPedestrians"));
  for (const char* name : {"Kresh1obj", "Kresh2obj"})
    if (tg::GameObject* o = scene.Find(name)) people.push_back(o);
  std::vector<tg::Vec3> centres;
  for (tg::GameObject* o : people) {
    o->SetActive(true);
    centres.push_back(o->transform().localPosition);
  }

  constexpr float kRadius = 3.0f, kTurnRate = 0.5f;  // a walk of 1.5 m/s
  float angle = 0.0f, t = 0.0f;
  const ShapeBuilds shapes(game.engine);
  for (auto _ : state) {
    angle += 0.01f;
    t += kDt;
    stick->SetInput({std::cos(angle), std::sin(angle)});
    for (size_t i = 0; i < people.size(); ++i) {
      const float a = kTurnRate * t + static_cast<float>(i);
      tg::Transform& tr = people[i]->transform();
      tr.localPosition = centres[i] + tg::Vec3(std::cos(a), 0.0f, std::sin(a)) * kRadius;
      tr.localRotation = glm::angleAxis(-a, tg::Vec3(0, 1, 0));
    }
    game.engine.RunFrame(kDt);
  }
  shapes.Report(state);
  state.counters["people"] = static_cast<double>(people.size());
}
BENCHMARK(BM_GameFramePeopleMoving)->Unit(benchmark::kMicrosecond);

// The quads of every canvas during a game, as the window builds them each frame before drawing: the
// canvases found among the scene's roots, every shown element placed, every text laid out.
void BM_UiBatchInGame(benchmark::State& state) {
  HeadlessGame game;
  game.controller().FirstMode();
  game.engine.RunUntil([] { return tagalong::ButtonsScripts::StartGame; }, kDt, 600);
  std::string error;
  const std::unique_ptr<tg::FontAtlas> font = tg::FontAtlas::Load(TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf", &error);
  if (!font) {
    state.SkipWithError(error.c_str());
    return;
  }
  tg::UiBatch batch;
  for (auto _ : state) {
    tg::BuildUiBatch(*game.engine.scene(), {540.0f, 960.0f}, font.get(), {}, batch);
    benchmark::DoNotOptimize(batch.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(batch.vertices.size() / 4);
}
BENCHMARK(BM_UiBatchInGame)->Unit(benchmark::kMicrosecond);

}  // namespace
