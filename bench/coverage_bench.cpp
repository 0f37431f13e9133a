// What a player sees of a first collect-mode game (first-run values), played by the player-like bot
// on a portrait or a landscape screen over many seeds, sampled every half second of game time:
//  - avatar_visible: share of samples in which the avatar is fully in sight (five points on it,
//    each inside the frame with no building in between but a faded one);
//  - near_followers_visible: share of the joined followers within 6 m of the avatar in sight;
//  - faded_screen / faded_screen_p99: share of the screen the faded building covers, mean and 99th
//    percentile over the samples;
//  - opaque_lower: share of the lower half of the screen covered by an opaque building, mean;
//  - earnings_median: the games' earnings.
// The screen is approximated by camera rays through a grid of pixels cast against the colliders,
// not by the renderer: a building's box stands for its mesh and nothing but buildings hides.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/player_bot.h"
#include "app/startup_run.h"
#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/services/headless_services.h"
#include "scene/low_poly_city_demo.h"
#include "world/followers.h"
#include "world/player_joystick.h"

namespace {

using tg::Vec3;
using tagalong::ButtonsScripts;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSeeds = 20;
constexpr int kSampleFrames = 30;
constexpr int kGridLong = 48;  // pixels sampled along the screen's long side
constexpr float kNear = 6.0f;

struct Samples {
  int avatarSeen = 0, samples = 0;
  int nearSeen = 0, near = 0;
  std::vector<float> faded;
  double opaqueLower = 0.0;
  std::vector<float> earnings;
};

bool Faded(const tg::GameObject& o) {
  const auto* r = o.GetComponent<tg::MeshRenderer>();
  return r && r->material && r->material->transparent;
}

// What a ray from the lens meets: whether it passes through the faded building, and whether it ends
// on an opaque one.
struct RayView {
  bool faded = false, opaque = false;
};

RayView CastView(tg::Engine& engine, Vec3 origin, const Vec3& d) {
  RayView view;
  float travelled = 0.0f;
  constexpr float kFar = 300.0f, kPast = 0.05f;
  for (int hop = 0; hop < 8 && travelled < kFar; ++hop) {
    tg::RaycastHit hit;
    if (!tg::Physics::Raycast(engine, origin, d, kFar - travelled, hit) || !hit.gameObject) break;
    if (hit.gameObject->CompareTag("Building")) {
      if (!Faded(*hit.gameObject)) {
        view.opaque = true;
        break;
      }
      view.faded = true;
    }
    travelled += hit.distance + kPast;
    origin = hit.point + d * kPast;
  }
  return view;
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
      if (ButtonsScripts::StartGame && frame % kSampleFrames == 0) Sample(c, out);
    }
    out.earnings.push_back(tagalong::SafePrefs::GetFloat(tagalong::keys::EarningsPerGame, 0.0f));
  }

 private:
  const tg::GameObject* Camera() {
    const tg::GameObject* found = nullptr;
    engine_.scene()->ForEach<tg::Camera>([&](tg::Camera& cam) {
      if (!found && cam.enabled && cam.gameObject().activeInHierarchy()) found = &cam.gameObject();
    });
    return found;
  }

  void Sample(ButtonsScripts& c, Samples& out) {
    const tg::GameObject* cam = Camera();
    const tg::GameObject* avatar = c.zorvan.at(0);
    if (!cam) return;
    const Vec3 at = avatar->transform().position();
    const tg::Transform& t = cam->transform();
    const Vec3 right = t.rotation() * Vec3(1, 0, 0);
    bool all = true;
    for (const Vec3& p : {at + Vec3(0, 0.2f, 0), at + Vec3(0, 0.9f, 0), at + Vec3(0, 1.6f, 0),
                          at + Vec3(0, 0.9f, 0) + right * 0.3f, at + Vec3(0, 0.9f, 0) - right * 0.3f})
      all = all && tagalong::PlayerBot::Sees(engine_, *cam, aspect_, p);
    out.avatarSeen += all ? 1 : 0;
    ++out.samples;
    for (const auto& o : engine_.scene()->objects())
      if (auto* f = o->GetComponent<tagalong::Followers>(); f && f->ZorvanControll && o->activeInHierarchy()) {
        const Vec3 p = o->transform().position();
        if (glm::distance(tg::Vec2(p.x, p.z), tg::Vec2(at.x, at.z)) > kNear) continue;
        ++out.near;
        if (tagalong::PlayerBot::Sees(engine_, *cam, aspect_, p + Vec3(0, 0.9f, 0))) ++out.nearSeen;
      }
    const auto* lens = cam->GetComponent<tg::Camera>();
    const float tanHalf = std::tan(glm::radians(lens->fieldOfView) * 0.5f);
    const int w = aspect_ >= 1.0f ? kGridLong : static_cast<int>(std::round(kGridLong * aspect_));
    const int h = aspect_ >= 1.0f ? static_cast<int>(std::round(kGridLong / aspect_)) : kGridLong;
    int faded = 0, lowerOpaque = 0, lower = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float sx = ((static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2.0f - 1.0f) * tanHalf * aspect_;
        const float sy = (1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2.0f) * tanHalf;
        const RayView v = CastView(engine_, t.position(), glm::normalize(t.rotation() * Vec3(sx, sy, 1.0f)));
        faded += v.faded ? 1 : 0;
        if (y >= h / 2) {
          ++lower;
          lowerOpaque += v.opaque ? 1 : 0;
        }
      }
    out.faded.push_back(static_cast<float>(faded) / static_cast<float>(w * h));
    out.opaqueLower += static_cast<double>(lowerOpaque) / static_cast<double>(lower);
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
