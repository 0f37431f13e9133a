// NavCrowd over the page's navigation module (nav_bridge.js): DetourCrowd with the native crowd's
// settings. Each navigation phase is one call across: every agent's speed and any new destination
// or set velocity go over as one array, and every agent's position, velocity and remaining
// distance come back as one array.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_crowd_settings.h"
#include "platform/nav/nav_world.h"
#include "platform/web/nav_web_internal.h"

namespace tg {
namespace {

using namespace crowd_settings;

// DT_CROWD_ANTICIPATE_TURNS | OBSTACLE_AVOIDANCE | SEPARATION | OPTIMIZE_VIS | OPTIMIZE_TOPO
constexpr float kUpdateFlags = 1 + 2 + 4 + 8 + 16;
// The avoidance settings in the order the bridge reads them.
constexpr float kAvoidanceArray[10] = {kAvoidance.velBias,    kAvoidance.weightDesVel, kAvoidance.weightCurVel,
                                       kAvoidance.weightSide, kAvoidance.weightToi,    kAvoidance.horizTime,
                                       kAvoidance.gridSize,   kAvoidance.adaptiveDivs, kAvoidance.adaptiveRings,
                                       kAvoidance.adaptiveDepth};
// How ways are searched and slid along, in the order the bridge reads them.
constexpr float kWaysArray[5] = {static_cast<float>(kSearchNodes), static_cast<float>(kMaxPathPolys), kRetargetDrift,
                                 kTailRefresh, static_cast<float>(kMaxTailCorners)};
constexpr int kIn = 11, kOut = 8;

}  // namespace

struct NavCrowd::Impl {
  Impl(NavCrowd& o, Engine& e, int cap) : owner(o), engine(e), capacity(std::clamp(cap, 1, kMaxCapacity)) {}
  ~Impl() {
    if (crowd) tg_crowd_free(crowd);
  }

  void SyncMesh();
  void DropAll();
  void Prepare(NavMeshAgent& agent);
  bool Join(NavMeshAgent& agent);
  void Leave(NavMeshAgent& agent);
  void Finish(NavMeshAgent& agent, const float* out, bool held, float dt);

  NavCrowd& owner;
  Engine& engine;
  const int capacity;
  std::shared_ptr<const NavMesh> mesh;
  int crowd = 0;
  std::vector<NavMeshAgent*> slots;
  std::vector<char> held;  // held still this step: its object is not moved
  int count = 0;
  std::vector<float> in, out;
  std::shared_ptr<NavCrowd*> handle;
};

void NavCrowd::Impl::DropAll() {
  for (NavMeshAgent*& s : slots) {
    if (!s) continue;
    Dropped(*s);
    s = nullptr;
  }
  count = 0;
}

void NavCrowd::Impl::SyncMesh() {
  const NavWorld* world = engine.module<NavWorld>();
  const NavMesh* now = world ? world->mesh() : nullptr;
  if (now == mesh.get()) return;
  DropAll();
  if (crowd) tg_crowd_free(crowd);
  crowd = 0;
  mesh = world ? world->sharedMesh() : nullptr;
  if (!mesh || mesh->empty()) return;
  crowd = tg_crowd_create(NavMeshAccess::Id(*mesh), capacity, kMaxAgentRadius, kAvoidanceArray, kWaysArray);
  if (!crowd) return;
  slots.assign(static_cast<size_t>(capacity), nullptr);
  held.assign(static_cast<size_t>(capacity), 0);
  out.assign(static_cast<size_t>(capacity) * kOut, 0.0f);
}

bool NavCrowd::Impl::Join(NavMeshAgent& a) {
  if (!crowd || count >= capacity) return false;
  NavHit hit;
  if (!mesh->SamplePosition(a.transform().position(), kSnapDistance, hit)) return false;
  const float radius = Positive(a.radius, kDefaultRadius);
  const float params[11] = {hit.position.x,
                            hit.position.y,
                            hit.position.z,
                            radius,
                            Positive(a.height, kDefaultHeight),
                            NonNegative(a.acceleration),
                            NonNegative(a.speed),
                            radius * kQueryRangeRadii,
                            radius * kPathOptimizationRadii,
                            kSeparationWeight,
                            kUpdateFlags};
  const int index = tg_crowd_add(crowd, params);
  if (index < 0 || index >= capacity) return false;
  slots[static_cast<size_t>(index)] = &a;
  ++count;
  Joined(a, owner, index);
  return true;
}

void NavCrowd::Impl::Leave(NavMeshAgent& a) {
  const int index = a.crowdIndex_;
  if (crowd && index >= 0 && index < capacity && slots[static_cast<size_t>(index)] == &a) {
    tg_crowd_remove(crowd, index);
    slots[static_cast<size_t>(index)] = nullptr;
    --count;
  }
  NavCrowd::Left(a);
}

void NavCrowd::Impl::Prepare(NavMeshAgent& a) {
  if (a.crowd_ && a.crowd_ != &owner) return;
  const bool wanted = a.isActiveAndEnabled();
  const bool hadOverride = std::exchange(a.hasVelocityOverride_, false);
  if (a.crowdIndex_ >= 0 && !wanted) Leave(a);
  if (!wanted) return;
  if (a.crowdIndex_ < 0 && !Join(a)) return;
  // A new destination and a set velocity may come in the same frame: the way is found and kept
  // while the velocity moves (or holds) the agent.
  const float what = (a.destinationChanged_ ? 1.0f : 0.0f) + (hadOverride ? 2.0f : 0.0f);
  a.destinationChanged_ = false;
  const Vec3 d = a.destination_, v = a.velocityOverride_;
  held[static_cast<size_t>(a.crowdIndex_)] = !(a.speed > 0.0f) || (hadOverride && v == Vec3(0.0f));
  in.insert(in.end(), {static_cast<float>(a.crowdIndex_), what, d.x, d.y, d.z, v.x, v.y, v.z, a.speed,
                       a.acceleration, a.height});
}

void NavCrowd::Impl::Finish(NavMeshAgent& a, const float* o, bool held, float dt) {
  a.velocity_ = Reported(Vec3(o[3], o[4], o[5]));
  if (!a.hasDestination_) a.remainingDistance_ = 0.0f;
  else if (o[6] >= 0.0f) a.remainingDistance_ = o[6];
  else a.remainingDistance_ = glm::distance(Vec3(o[0], o[1], o[2]), a.destination_);
  if (o[7] == 0.0f) return;
  if (held) {
    a.velocity_ = Vec3(0.0f);
    return;  // its object is left exactly where it is
  }
  Moved(a, Vec3(o[0], o[1], o[2]), dt);
}

NavCrowd::NavCrowd(Engine& engine, int capacity) : impl_(std::make_unique<Impl>(*this, engine, capacity)) {
  impl_->handle = std::make_shared<NavCrowd*>(this);
  engine.SetModule<NavCrowd>(this);
  engine.AddSystem(FramePhase::Navigation, [handle = impl_->handle](Engine& e) {
    if (*handle && e.module<NavCrowd>() == *handle) (*handle)->Step(e.time().deltaTime);
  });
}

NavCrowd::~NavCrowd() {
  *impl_->handle = nullptr;
  impl_->DropAll();
  if (impl_->engine.module<NavCrowd>() == this) impl_->engine.SetModule<NavCrowd>(nullptr);
}

void NavCrowd::Step(float dt) {
  Impl& w = *impl_;
  w.SyncMesh();
  Scene* scene = w.engine.scene();
  if (!scene) return;
  w.in.clear();
  scene->ForEach<NavMeshAgent>([&](NavMeshAgent& a) { w.Prepare(a); });
  if (!w.crowd || w.count == 0) return;
  tg_crowd_step(w.crowd, dt, w.in.data(), static_cast<int>(w.in.size() / kIn), w.out.data());
  for (size_t i = 0; i < w.slots.size(); ++i)
    if (NavMeshAgent* a = w.slots[i]) w.Finish(*a, &w.out[i * kOut], w.held[i] != 0, dt);
}

int NavCrowd::capacity() const { return impl_->capacity; }
int NavCrowd::agentCount() const { return impl_->count; }
bool NavCrowd::hasMesh() const { return impl_->crowd != 0; }

void NavCrowd::Leave(NavMeshAgent& agent) { impl_->Leave(agent); }

}  // namespace tg
