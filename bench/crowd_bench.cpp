// The crowd on the city's mesh without the game: one navigation phase (the DetourCrowd update and
// the positions written back to the objects) with agents of the game's kind, 60 trailing a point
// round the streets and the rest wandering. Quick to set up, for work on the navigation alone;
// BM_CrowdStep measures the same phase inside a running game.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_world.h"
#include "scene/city/city_builder.h"
#include "scene/city/city_layout.h"

namespace {

using tg::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kTrailing = 60;
// The trailed point goes round the ring of roads at x, z = -48 and 48, at a jog its trail can
// keep up with.
constexpr float kRing = 48.0f;
constexpr float kLeadSpeed = 6.0f;
// Frames run before measuring, so that the trailing agents have gathered behind the point.
constexpr int kWarmUpFrames = 60 * 25;

// A point walking the streets, as an avatar would.
class Lead {
 public:
  void Advance(float dt) { s_ = std::fmod(s_ + kLeadSpeed * dt, 8.0f * kRing); }
  Vec3 position() const {
    const float side = 2.0f * kRing;
    const float t = std::fmod(s_, side);
    switch (static_cast<int>(s_ / side)) {
      case 0:
        return {-kRing + t, 0.0f, -kRing};
      case 1:
        return {kRing, 0.0f, -kRing + t};
      case 2:
        return {kRing - t, 0.0f, kRing};
      default:
        return {-kRing, 0.0f, kRing - t};
    }
  }

 private:
  float s_ = 0.0f;
};

struct CrowdWorld {
  explicit CrowdWorld(int agents) : layout(tagalong::city::MakeLayout(tagalong::kCitySeed)) {
    engine.SetModule<tg::NavWorld>(&nav);
    nav.SetMesh(tagalong::CityNavMesh());
    engine.scenes().Register("Crowd", [this, agents](tg::Scene& scene) { Populate(scene, agents); });
    engine.scenes().Load("Crowd");
    engine.RunFrame(kDt);  // the load lands at the end of this frame
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }

  // Pedestrians start on the follower spots (and on wander goals when there are more of them
  // than spots); the first kTrailing trail the lead, the rest wander from goal to goal.
  void Populate(tg::Scene& scene, int count) {
    const auto& spots = layout.followerSpots;
    const auto& goals = layout.wanderGoals;
    for (int i = 0; i < count; ++i) {
      const size_t k = static_cast<size_t>(i);
      const Vec3 at = k < spots.size() ? spots[k] : goals[(k * 7) % goals.size()];
      tg::GameObject& o = scene.CreateObject("Pedestrian");
      o.transform().localPosition = at;
      auto& agent = o.AddComponent<tg::NavMeshAgent>();
      if (i < kTrailing) {
        agent.speed = 7.0f;
        agent.acceleration = 20.0f;
        trailing.push_back(&agent);
      } else {
        wandering.push_back(&agent);
        nextGoal.push_back(k * 13);
      }
    }
  }

  // What the behaviours would do before the navigation phase.
  void Steer() {
    lead.Advance(kDt);
    for (tg::NavMeshAgent* a : trailing) a->SetDestination(lead.position());
    const auto& goals = layout.wanderGoals;
    for (size_t i = 0; i < wandering.size(); ++i) {
      tg::NavMeshAgent& a = *wandering[i];
      if (a.hasDestination() && a.remainingDistance() > 0.5f) continue;
      a.SetDestination(goals[nextGoal[i]++ % goals.size()]);
    }
  }
  void Frame() {
    Steer();
    crowd.Step(kDt);
  }

  tagalong::city::CityLayout layout;
  tg::NavWorld nav;
  tg::Engine engine{{}};
  tg::NavCrowd crowd{engine};
  Lead lead;
  std::vector<tg::NavMeshAgent*> trailing, wandering;
  std::vector<size_t> nextGoal;
};

void BM_NavCrowdAlone(benchmark::State& state) {
  CrowdWorld world(static_cast<int>(state.range(0)));
  if (world.crowd.agentCount() != state.range(0)) {
    state.SkipWithError("not every agent joined the crowd");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    world.Steer();
    state.ResumeTiming();
    world.crowd.Step(kDt);
  }
  // How well the trailing agents keep up: their mean distance to the lead.
  float sum = 0.0f;
  for (tg::NavMeshAgent* a : world.trailing) sum += glm::distance(a->transform().position(), world.lead.position());
  state.counters["agents"] = world.crowd.agentCount();
  state.counters["trail_m"] = sum / static_cast<float>(world.trailing.size());
}
BENCHMARK(BM_NavCrowdAlone)->Arg(113)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
