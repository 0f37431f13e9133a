// What a player sees of a first collect-mode game (first-run values), played by the player-like bot
// on a portrait or a landscape screen over many seeds, sampled every half second of game time, on the
// picture itself (the renderer's flat-id pass at half the size of a 540x960 screen; ViewCoverage):
//  - avatar_visible: share of samples in which the avatar is fully in sight (95% of its silhouette);
//  - near_followers_visible: share of the joined followers within 6 m of the avatar in sight (half of
//    each one's silhouette);
//  - faded_screen / faded_screen_p99: share of the screen the faded building covers, mean and 99th
//    percentile over the samples;
//  - opaque_lower: share of the lower half of the screen covered by opaque buildings, mean;
//  - earnings_median: the games' earnings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/player_bot.h"
#include "app/startup_run.h"
#include "app/view_coverage.h"
#include "desktop/gl_id_pass.h"
#include "desktop/gl_offscreen_context.h"
#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/services/headless_services.h"
#include "scene/low_poly_city_demo.h"
#include "world/avatar/player_joystick.h"

namespace {

using tagalong::ButtonsScripts;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSeeds = 20;
constexpr int kSampleFrames = 30;
constexpr int kLong = 480;  // pixels along the screen's long side

struct Samples {
  int avatarSeen = 0, samples = 0;
  int nearSeen = 0, near = 0;
  std::vector<float> faded;
  double opaqueLower = 0.0;
  std::vector<float> earnings;
};

tg::GlIdPass& IdPass() {
  static const std::unique_ptr<tg::GlOffscreenContext> context = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
    std::string why;
    auto c = tg::GlOffscreenContext::Create(64, 64, &why);
    if (!c) throw std::runtime_error("no GL context: " + why);
    return c;
  }();
  context->Bind();
  static tg::GlIdPass pass;
  return pass;
}

class CoverageGame : tg::HeadlessServices {
 public:
  CoverageGame(uint32_t seed, float aspect) : engine_(services(), seed), modules_(engine_), aspect_(aspect) {
    ButtonsScripts::ResetStatics();
    tagalong::PlayerJoystick::ResetStatics();
    tagalong::RegisterLowPolyCityDemo(engine_.scenes(), {});
    tagalong::SafePrefs::SetInt(tagalong::keys::GDPR, 1);
    tagalong::WriteFirstRunDefaults();
    http.RespondNext(200, "");
    engine_.scenes().Load(tagalong::kCityScene);
    engine_.RunUntil([&] { return tagalong::StartupSettled(engine_); }, kDt, 600);
    bot_.emplace(tagalong::PlayerBot::Options{.aspect = aspect, .seed = seed});
  }
  ~CoverageGame() { engine_.Shutdown(); }

  void Play(Samples& out) {
    ButtonsScripts& c = *tagalong::FindController(*engine_.scene());
    c.FirstMode();
    for (int frame = 0; frame < 60 * 60 && !c.LosePanel->activeSelf(); ++frame) {
      bot_->Steer(engine_);
      engine_.RunFrame(kDt);
      if (ButtonsScripts::StartGame && frame % kSampleFrames == 0) Sample(out);
    }
    out.earnings.push_back(tagalong::SafePrefs::GetFloat(tagalong::keys::EarningsPerGame, 0.0f));
  }

 private:
  void Sample(Samples& out) {
    const int w = aspect_ >= 1.0f ? kLong : static_cast<int>(std::round(kLong * aspect_));
    const int h = aspect_ >= 1.0f ? static_cast<int>(std::round(kLong / aspect_)) : kLong;
    const tagalong::ViewCoverage v = tagalong::MeasureViewCoverage(
        *engine_.scene(), [&](const tg::IdOf& idOf) { return IdPass().Draw(*engine_.scene(), w, h, idOf); });
    if (!v.inGame) return;
    out.avatarSeen += v.avatarFullyVisible() ? 1 : 0;
    ++out.samples;
    out.near += v.followersNear;
    out.nearSeen += v.followersNearShown;
    out.faded.push_back(v.fadedBuilding);
    out.opaqueLower += v.opaqueBuildingsLowerHalf;
  }

  tg::Engine engine_;
  tagalong::CityModules modules_;
  float aspect_;
  std::optional<tagalong::PlayerBot> bot_;
};

float Quantile(std::vector<float> v, float q) {
  if (v.empty()) return 0.0f;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<float>(v.size())))];
}

// range(0): 0 portrait 540x960, 1 landscape 960x540.
void BM_PlayerCoverage(benchmark::State& state) {
  const float aspect = state.range(0) == 0 ? 540.0f / 960.0f : 960.0f / 540.0f;
  Samples s;
  for (auto _ : state)
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) CoverageGame(seed, aspect).Play(s);
  const double faded = s.faded.empty() ? 0.0 : [&] {
    double sum = 0.0;
    for (float f : s.faded) sum += f;
    return sum / static_cast<double>(s.faded.size());
  }();
  state.counters["earnings_median"] = Quantile(s.earnings, 0.5f);
  state.counters["avatar_visible"] = s.samples ? static_cast<double>(s.avatarSeen) / s.samples : 0.0;
  state.counters["near_followers_visible"] = s.near ? static_cast<double>(s.nearSeen) / s.near : 1.0;
  state.counters["faded_screen"] = faded;
  state.counters["faded_screen_p99"] = Quantile(s.faded, 0.99f);
  state.counters["opaque_lower"] = s.samples ? s.opaqueLower / s.samples : 0.0;
}
BENCHMARK(BM_PlayerCoverage)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
