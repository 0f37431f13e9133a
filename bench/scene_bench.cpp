// The game's scene, headless: a reload back to the menu, and one frame of a running game.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/startup_run.h"
#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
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

void BM_SceneReload(benchmark::State& state) {
  HeadlessGame game;
  for (auto _ : state) game.ReloadToMenu();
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
  for (auto _ : state) {
    angle += 0.01f;
    stick->SetInput({std::cos(angle), std::sin(angle)});
    game.engine.RunFrame(kDt);
  }
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
