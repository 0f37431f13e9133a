// A running collect-mode game among the crowd, measured two ways over the same frames:
//  - BM_CrowdGameFrame: one whole headless frame (behaviours, routines, animators, the crowd step,
//    physics events and everything else the frame runs headless);
//  - BM_CrowdStep: the navigation phase of those frames alone (the crowd taking up destinations,
//    the DetourCrowd update, positions written back), timed from inside the frame.
// Each reports the other's figure too (frame_us, step_us), so that their ratio comes from one run of
// one game. The set-up
// plays the game with the autopilot until at least 60 followers trail the avatar and every bonus
// pedestrian has been met, tops the crowd up with wandering followers to the agent count asked
// for, and walks the avatar onto the ring of roads at x, z = -48 and 48 (the loop BM_CrowdStep's
// lead walks); the measured frames keep it going round that ring by the stick.
// Asked for fewer agents than the scene places, the game switches the scene's extra crowd ("Crowd")
// off before it starts, so that /113 keeps measuring the scene it measured before that crowd came.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/startup_run.h"
#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/collider.h"
#include "platform/services/headless_services.h"
#include "platform/ui/joystick.h"
#include "scene/city/city_characters.h"
#include "scene/low_poly_city_demo.h"
#include "world/avatar/player_joystick.h"
#include "world/crowd/followers.h"

namespace {

using tagalong::ButtonsScripts;
using tg::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kTrailing = 60;
constexpr float kRing = 48.0f;
// Game time the autopilot gets to gather the trail, and to reach the ring.
constexpr int kGatherFrames = 60 * 240;
constexpr int kWalkFrames = 60 * 60;
// Frames on the ring before measuring: the trail closes up behind the avatar and the top-up
// followers join the crowd.
constexpr int kSettleFrames = 60 * 5;

const Vec3 kRingCorners[] = {{-kRing, 0, -kRing}, {kRing, 0, -kRing}, {kRing, 0, kRing}, {-kRing, 0, kRing}};

float Flat(const Vec3& a, const Vec3& b) { return glm::length(tg::Vec2(b.x - a.x, b.z - a.z)); }
tg::Vec2 Toward(const Vec3& from, const Vec3& to) {
  const tg::Vec2 d(to.x - from.x, to.z - from.z);
  return glm::length(d) > 1e-4f ? glm::normalize(d) : tg::Vec2(0.0f);
}

using Clock = std::chrono::steady_clock;

// Time spent in the navigation phase: one system runs just before the crowd's, one just after.
class NavigationPhaseClock {
 public:
  explicit NavigationPhaseClock(tg::Engine& engine) {
    engine.AddSystem(tg::FramePhase::Navigation, [this](tg::Engine&) { start_ = Clock::now(); });
  }
  // Call once the crowd has added its own system.
  void Close(tg::Engine& engine) {
    engine.AddSystem(tg::FramePhase::Navigation, [this](tg::Engine&) { last_ = Clock::now() - start_; });
  }
  double lastSeconds() const { return std::chrono::duration<double>(last_).count(); }

 private:
  Clock::time_point start_;
  Clock::duration last_{};
};

class CrowdGame : tg::HeadlessServices {
 public:
  explicit CrowdGame(int agents) : engine_(services(), 7), navClock_(engine_), modules_(engine_) {
    navClock_.Close(engine_);
    ButtonsScripts::ResetStatics();
    tagalong::PlayerJoystick::ResetStatics();
    tagalong::RegisterLowPolyCityDemo(engine_.scenes(), {});
    tagalong::SafePrefs::SetInt(tagalong::keys::GDPR, 1);
    tagalong::WriteFirstRunDefaults();
    // Every agent of the scene on the streets: the bonus pedestrians and both companions.
    for (auto key : {tagalong::keys::StatusOf_Rector, tagalong::keys::StatusOf_Teacher, tagalong::keys::StatusOf_Kresh1,
                     tagalong::keys::StatusOf_Kresh2})
      tagalong::SafePrefs::SetInt(key, 1);
    http.RespondNext(200, "");
    engine_.scenes().Load(tagalong::kCityScene);
    engine_.RunUntil([&] { return tagalong::StartupSettled(engine_); }, kDt, 600);
    if (agents < modules_.crowd.agentCount())
      if (tg::GameObject* crowd = engine_.scene()->Find("Crowd")) crowd->SetActive(false);
    controller().FirstMode();
    engine_.RunUntil([] { return ButtonsScripts::StartGame; }, kDt, 600);
    controller().TimeForGame = 1e6f;  // the clock never ends this game
    avatar_ = controller().zorvan.at(0)->GetComponent<tagalong::PlayerJoystick>();
    stick_ = controller().Joystick->GetComponent<tg::FixedJoystick>();
    if (!Gather())
      error_ = "the autopilot did not gather the trail";
    else if (!WalkTo(kRingCorners[0]))
      error_ = "the avatar did not reach the ring";
    else {
      TopUp(agents);
      for (int i = 0; i < kSettleFrames; ++i) Frame();
      if (modules_.crowd.agentCount() != agents)
        error_ = "the crowd has " + std::to_string(modules_.crowd.agentCount()) + " agents";
    }
  }
  ~CrowdGame() { engine_.Shutdown(); }

  const std::string& error() const { return error_; }
  int agents() const { return modules_.crowd.agentCount(); }

  // One frame round the ring, steered by the stick alone.
  void Frame() {
    const Vec3 at = avatar_->transform().position();
    if (Flat(at, kRingCorners[corner_]) < 0.5f) corner_ = (corner_ + 1) % 4;
    stick_->SetInput(Toward(at, kRingCorners[corner_]));
    engine_.RunFrame(kDt);
  }

  // Agents looking ahead to avoid others: those in the camera's view.
  int avoiding() const {
    int n = 0;
    for (const auto& o : engine_.scene()->objects())
      if (auto* a = o->GetComponent<tg::NavMeshAgent>(); a && a->avoidance && o->activeInHierarchy()) ++n;
    return n;
  }
  int trailing() const {
    int n = 0;
    for (const auto& o : engine_.scene()->objects())
      if (auto* f = o->GetComponent<tagalong::Followers>(); f && f->ZorvanControll && o->activeInHierarchy()) ++n;
    return n;
  }
  float meanTrailDistance() const {
    float sum = 0.0f;
    int n = 0;
    for (const auto& o : engine_.scene()->objects())
      if (auto* f = o->GetComponent<tagalong::Followers>(); f && f->ZorvanControll) {
        sum += glm::distance(o->transform().position(), avatar_->transform().position());
        ++n;
      }
    return n ? sum / static_cast<float>(n) : 0.0f;
  }
  Vec3 avatarAt() const { return avatar_->transform().position(); }
  double lastNavigationSeconds() const { return navClock_.lastSeconds(); }

 private:
  ButtonsScripts& controller() const { return *tagalong::FindController(*engine_.scene()); }

  bool BonusPedestrianLeft() const {
    for (const auto* group : {&controller().RectorsBonus, &controller().MastersBonus})
      for (const tg::GameObject* o : *group)
        if (o->activeInHierarchy()) return true;
    return false;
  }

  bool Gather() {
    tagalong::Autopilot pilot;
    for (int i = 0; i < kGatherFrames; ++i) {
      if (avatar_->NumberOfShkolnikov >= kTrailing && !BonusPedestrianLeft()) return true;
      pilot.Steer(engine_);
      engine_.RunFrame(kDt);
    }
    return false;
  }

  // Along the mesh, by the stick, re-planned every half second.
  bool WalkTo(const Vec3& goal) {
    std::vector<Vec3> path;
    for (int i = 0; i < kWalkFrames; ++i) {
      const Vec3 at = avatar_->transform().position();
      if (Flat(at, goal) < 0.5f) return true;
      if (i % 30 == 0) path = tg::Nav::FindPath(engine_, at, goal);
      while (path.size() > 1 && Flat(at, path.front()) < 0.5f) path.erase(path.begin());
      stick_->SetInput(Toward(at, path.empty() ? goal : path.front()));
      engine_.RunFrame(kDt);
    }
    return false;
  }

  // More wandering followers like the scene's own, on its spots, until the crowd has agents of them.
  void TopUp(int agents) {
    const tg::GameObject* model = nullptr;
    for (const auto& o : engine_.scene()->objects())
      if (o->CompareTag("Follower")) {
        model = o.get();
        break;
      }
    const auto* modelAgent = model->GetComponent<tg::NavMeshAgent>();
    const auto* modelFollower = model->GetComponent<tagalong::Followers>();
    tg::Scene& scene = *engine_.scene();
    tg::GameObject* frame = scene.Find("Pedestrians");
    for (int k = modules_.crowd.agentCount(); k < agents; ++k) {
      const tg::GameObject& spot = frame->transform().GetChild(static_cast<size_t>(k) % 120).gameObject();
      tg::GameObject& f = tagalong::city::MakeFollower(scene, frame, "ExtraFollower_" + std::to_string(k), {});
      f.transform().localPosition = spot.transform().localPosition;
      auto& agent = f.AddComponent<tg::NavMeshAgent>();
      agent.speed = modelAgent->speed;
      agent.acceleration = modelAgent->acceleration;
      agent.radius = modelAgent->radius;
      auto& follower = f.AddComponent<tagalong::Followers>();
      follower.Goals = modelFollower->Goals;
      follower.mat = modelFollower->mat;
    }
  }

  tg::Engine engine_;
  NavigationPhaseClock navClock_;  // before the modules, so that its first system runs before the crowd's
  tagalong::CityModules modules_;
  tagalong::PlayerJoystick* avatar_ = nullptr;
  tg::FixedJoystick* stick_ = nullptr;
  size_t corner_ = 1;
  std::string error_;
};

// Both benchmarks run the same game the same way; `stepOnly` picks which time is the measurement.
void RunCrowdGame(benchmark::State& state, bool stepOnly) {
  CrowdGame game(static_cast<int>(state.range(0)));
  if (!game.error().empty()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  float walked = 0.0f;
  double frames = 0.0, steps = 0.0;
  for (auto _ : state) {
    const Vec3 before = game.avatarAt();
    const Clock::time_point start = Clock::now();
    game.Frame();
    const double frame = std::chrono::duration<double>(Clock::now() - start).count();
    frames += frame;
    steps += game.lastNavigationSeconds();
    if (stepOnly) state.SetIterationTime(game.lastNavigationSeconds());
    walked += Flat(before, game.avatarAt());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["frame_us"] = frames / n * 1e6;
  state.counters["step_us"] = steps / n * 1e6;
  state.counters["frame_to_step"] = steps > 0.0 ? frames / steps : 0.0;
  state.counters["agents"] = game.agents();
  state.counters["trailing"] = game.trailing();
  state.counters["avoiding"] = game.avoiding();
  state.counters["trail_m"] = game.meanTrailDistance();
  state.counters["avatar_m_per_frame"] = walked / static_cast<float>(n);
}

void BM_CrowdGameFrame(benchmark::State& state) { RunCrowdGame(state, false); }
void BM_CrowdStep(benchmark::State& state) { RunCrowdGame(state, true); }

// The set-up plays minutes of game time: fixed iterations run it once per agent count.
// CROWD_FRAMES=N measures N frames instead: enough of them that a profile shows the frames, not the set-up.
int MeasuredFrames() {
  const char* n = std::getenv("CROWD_FRAMES");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 1500;
}
BENCHMARK(BM_CrowdStep)
    ->Arg(113)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(MeasuredFrames())
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdGameFrame)
    ->Arg(113)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(MeasuredFrames())
    ->Unit(benchmark::kMicrosecond);

}  // namespace
