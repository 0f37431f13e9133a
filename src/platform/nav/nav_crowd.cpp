#include "platform/nav/nav_crowd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_crowd_backend.h"
#include "platform/nav/nav_crowd_settings.h"
#include "platform/nav/nav_mesh_internal.h"
#include "platform/nav/nav_world.h"

namespace tg {
namespace {

using namespace crowd_settings;

constexpr unsigned char kUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                                       DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
// Steering without the look at others: an agent held or driven by a set velocity.
constexpr unsigned char kHeldFlags = kUpdateFlags & ~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION);
// Spacing without the look-ahead: an agent with avoidance off.
constexpr unsigned char kUnwatchedFlags = kUpdateFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE;

dtObstacleAvoidanceParams AvoidanceParams() {
  dtObstacleAvoidanceParams p{};
  p.velBias = kAvoidance.velBias;
  p.weightDesVel = kAvoidance.weightDesVel;
  p.weightCurVel = kAvoidance.weightCurVel;
  p.weightSide = kAvoidance.weightSide;
  p.weightToi = kAvoidance.weightToi;
  p.horizTime = kAvoidance.horizTime;
  p.gridSize = kAvoidance.gridSize;
  p.adaptiveDivs = kAvoidance.adaptiveDivs;
  p.adaptiveRings = kAvoidance.adaptiveRings;
  p.adaptiveDepth = kAvoidance.adaptiveDepth;
  return p;
}

struct CrowdDeleter {
  void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdDeleter>;

float Distance(const float* a, const float* b) { return std::sqrt(dtVdistSqr(a, b)); }

// The rest of a way beyond the crowd's corners, kept between steps: it only changes when the
// agent passes a corner or its destination moves.
struct Tail {
  bool valid = false;
  Vec3 from{0.0f};          // the last corner the crowd steers by
  Vec3 target{0.0f};        // the corridor's end it was measured to
  Vec3 beforeTarget{0.0f};  // the turning point just before that end
  float length = 0.0f;
};

}  // namespace

struct NavCrowd::Impl {
  struct Slot {
    NavMeshAgent* agent = nullptr;
    bool overridden = false;  // held or driven by a set velocity this step
    Vec3 overrideVelocity{0.0f};
    float startPos[3] = {0.0f, 0.0f, 0.0f};
    float drift = 0.0f;   // how far the destination slid since its way was searched
    bool hasWay = false;  // took up a destination since it joined
    Tail tail;
  };

  Impl(NavCrowd& o, Engine& e, int cap) : owner(o), engine(e), capacity(std::clamp(cap, 1, kMaxCapacity)) {}

  void SyncMesh();
  void DropAll();
  void Prepare(NavMeshAgent& agent);
  bool Join(NavMeshAgent& agent);
  void Leave(NavMeshAgent& agent);
  // Where a destination lies on the mesh: ref 0 when nowhere near.
  struct Snap {
    bool valid = false;
    Vec3 destination{0.0f};
    float height = 0.0f;
    dtPolyRef ref = 0;
    float target[3] = {0.0f, 0.0f, 0.0f};
  };
  const Snap& SnapDestination(const NavMeshAgent& agent);
  void ApplyDestination(NavMeshAgent& agent, Slot& slot, dtCrowdAgent& ag, int index);
  bool TakesFirstWay(Slot& slot);
  void Search(Slot& slot, dtCrowdAgent& ag, int index, dtPolyRef ref, const float* target);
  void Finish(Slot& slot, dtCrowdAgent& ag, float dt);
  float Remaining(Slot& slot, const dtCrowdAgent& ag, const NavMeshAgent& agent);
  float TailLength(Tail& tail, const dtCrowdAgent& ag, int lastCorner);
  dtCrowdAgentParams Params(const JoinParams& join) const;
  const dtQueryFilter& filter() const { return *crowd->getFilter(0); }

  NavCrowd& owner;
  Engine& engine;
  const int capacity;
  std::shared_ptr<const NavMesh> mesh;
  CrowdPtr crowd;
  DetourQueryPtr query;  // the crowd's own searches, apart from the mesh's
  std::vector<Slot> slots;
  int count = 0;
  Snap lastSnap;  // this step's last
  // A new scene's whole crowd joins in one phase: its first ways are searched a few a phase.
  int seenLoads = -1;
  bool spreading = false;
  int firstWaysLeft = 0;
  std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPathPolys);
  std::vector<float> corners = std::vector<float>(static_cast<size_t>(kMaxTailCorners) * 3);
  std::shared_ptr<NavCrowd*> handle;
};

void NavCrowd::Impl::DropAll() {
  for (Slot& s : slots) {
    if (!s.agent) continue;
    Dropped(*s.agent);
    s = Slot{};
  }
  count = 0;
}

void NavCrowd::Impl::SyncMesh() {
  std::shared_ptr<const NavMesh> now;
  if (!MeshChanged(engine, mesh.get(), now)) return;
  DropAll();
  crowd.reset();
  query.reset();
  mesh = std::move(now);
  if (!mesh || mesh->empty()) return;
  dtNavMesh* detour = NavMeshAccess::Mesh(*mesh);
  CrowdPtr c(dtAllocCrowd());
  DetourQueryPtr q(dtAllocNavMeshQuery());
  if (!c || !q || !c->init(capacity, kMaxAgentRadius, detour) || dtStatusFailed(q->init(detour, kSearchNodes))) return;
  const dtObstacleAvoidanceParams avoidance = AvoidanceParams();
  c->setObstacleAvoidanceParams(0, &avoidance);
  *c->getEditableFilter(0) = NavMeshAccess::Filter(*mesh);
  crowd = std::move(c);
  query = std::move(q);
  slots.assign(static_cast<size_t>(capacity), Slot{});
}

dtCrowdAgentParams NavCrowd::Impl::Params(const JoinParams& j) const {
  dtCrowdAgentParams p{};
  p.radius = j.radius;
  p.height = j.height;
  p.maxAcceleration = j.maxAcceleration;
  p.maxSpeed = j.maxSpeed;
  p.collisionQueryRange = j.collisionQueryRange;
  p.pathOptimizationRange = j.pathOptimizationRange;
  p.separationWeight = j.separationWeight;
  p.updateFlags = kUpdateFlags;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

bool NavCrowd::Impl::Join(NavMeshAgent& a) {
  JoinParams join;
  if (!crowd || count >= capacity || !JoinsAt(*mesh, a, join)) return false;
  const dtCrowdAgentParams params = Params(join);
  const int index = crowd->addAgent(ToDetour(join.position), &params);
  if (index < 0) return false;
  slots[static_cast<size_t>(index)] = Slot{};
  slots[static_cast<size_t>(index)].agent = &a;
  ++count;
  Joined(a, owner, index);
  return true;
}

void NavCrowd::Impl::Leave(NavMeshAgent& a) {
  const int index = a.crowdIndex_;
  if (crowd && index >= 0 && index < capacity && slots[static_cast<size_t>(index)].agent == &a) {
    crowd->removeAgent(index);
    slots[static_cast<size_t>(index)] = Slot{};
    --count;
  }
  NavCrowd::Left(a);
}

void NavCrowd::Impl::Search(Slot& slot, dtCrowdAgent& ag, int index, dtPolyRef ref, const float* target) {
  slot.drift = 0.0f;
  slot.tail.valid = false;
  int n = 0;
  const dtStatus status = query->findPath(ag.corridor.getFirstPoly(), ref, ag.corridor.getPos(), target, &filter(),
                                          path.data(), &n, kMaxPathPolys);
  if (dtStatusFailed(status) || n == 0) {
    // Off the mesh for now: Detour keeps asking as the agent finds its way back.
    crowd->requestMoveTarget(index, ref, target);
    return;
  }
  float end[3];
  dtVcopy(end, target);
  // A way that stops short (unreachable, or longer than a corridor) ends in its last polygon.
  if (path[static_cast<size_t>(n - 1)] != ref)
    query->closestPointOnPoly(path[static_cast<size_t>(n - 1)], target, end, nullptr);
  ag.corridor.setCorridor(end, path.data(), n);
  ag.boundary.reset();
  ag.partial = path[static_cast<size_t>(n - 1)] != ref;
  ag.targetRef = ref;
  dtVcopy(ag.targetPos, target);
  ag.targetPathqRef = DT_PATHQ_INVALID;
  ag.targetReplan = false;
  ag.targetReplanTime = 0.0f;
  ag.targetState = DT_CROWDAGENT_TARGET_VALID;
}

const NavCrowd::Impl::Snap& NavCrowd::Impl::SnapDestination(const NavMeshAgent& a) {
  // A trailing crowd shares one destination: it is looked up on the mesh once a step.
  if (lastSnap.valid && lastSnap.destination == a.destination_ && lastSnap.height == a.height) return lastSnap;
  Snap& s = lastSnap;
  s = Snap{true, a.destination_, a.height};
  // The destination is a point of the mesh; after a mesh change it may lie a little off the new one.
  const float nearExtents[3] = {0.5f, a.height, 0.5f};
  const float farExtents[3] = {kSnapDistance, kSnapDistance, kSnapDistance};
  query->findNearestPoly(ToDetour(a.destination_), nearExtents, &filter(), &s.ref, s.target);
  if (!s.ref) query->findNearestPoly(ToDetour(a.destination_), farExtents, &filter(), &s.ref, s.target);
  return s;
}

void NavCrowd::Impl::ApplyDestination(NavMeshAgent& a, Slot& slot, dtCrowdAgent& ag, int index) {
  a.destinationChanged_ = false;
  const Snap& snap = SnapDestination(a);
  const dtPolyRef ref = snap.ref;
  const float* target = snap.target;
  if (!ref) {
    crowd->resetMoveTarget(index);
    return;
  }
  // A destination that moved a little: slide the end of the corridor along, no new search.
  if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && !ag.partial && ag.corridor.getLastPoly() == ag.targetRef) {
    const float moved = Distance(ag.corridor.getTarget(), target);
    if (slot.drift + moved < kRetargetDrift && ag.corridor.moveTargetPosition(target, query.get(), &filter()) &&
        dtVdist2DSqr(ag.corridor.getTarget(), target) < 1e-6f) {
      slot.drift += moved;
      ag.targetRef = ag.corridor.getLastPoly();
      dtVcopy(ag.targetPos, ag.corridor.getTarget());
      return;
    }
  }
  Search(slot, ag, index, ref, target);
}

bool NavCrowd::Impl::TakesFirstWay(Slot& slot) {
  if (slot.hasWay) return true;
  if (firstWaysLeft <= 0) return false;  // stands where it joined until its turn
  --firstWaysLeft;
  slot.hasWay = true;
  return true;
}

void NavCrowd::Impl::Prepare(NavMeshAgent& a) {
  bool hadOverride = false;
  if (!Enrolled(*this, owner, a, hadOverride)) return;
  const int index = a.crowdIndex_;
  Slot& slot = slots[static_cast<size_t>(index)];
  dtCrowdAgent& ag = *crowd->getEditableAgent(index);
  ag.params.maxSpeed = NonNegative(a.speed);
  ag.params.maxAcceleration = NonNegative(a.acceleration);
  ag.params.updateFlags = a.avoidance ? kUpdateFlags : kUnwatchedFlags;
  if (a.destinationChanged_ && TakesFirstWay(slot)) ApplyDestination(a, slot, ag, index);

  // Still waiting for its first way: held, so that it neither steers nor gets pushed about.
  const bool waiting = a.destinationChanged_ && !slot.hasWay;
  const bool standing = !(a.speed > 0.0f) || waiting;
  slot.overridden = hadOverride || standing;
  if (slot.overridden) {
    // The crowd neither steers it nor lets others push it; Finish places it.
    slot.overrideVelocity = standing ? Vec3(0.0f) : a.velocityOverride_;
    dtVcopy(slot.startPos, ag.npos);
    ag.params.maxSpeed = 0.0f;
    ag.params.updateFlags = kHeldFlags;
    dtVset(ag.vel, 0.0f, 0.0f, 0.0f);
  }
}

float NavCrowd::Impl::TailLength(Tail& tail, const dtCrowdAgent& ag, int lastCorner) {
  const Vec3 from = FromDetour(&ag.cornerVerts[lastCorner * 3]);
  const Vec3 target = FromDetour(ag.corridor.getTarget());
  if (tail.valid && tail.from == from) {
    if (tail.target == target) return tail.length;
    // The end moved a little: only the last leg changes.
    if (glm::distance(tail.target, target) < kTailRefresh)
      return tail.length - glm::distance(tail.beforeTarget, tail.target) + glm::distance(tail.beforeTarget, target);
  }
  const dtPolyRef* polys = ag.corridor.getPath();
  const int n = ag.corridor.getPathCount();
  const dtPolyRef entered = ag.cornerPolys[lastCorner];
  int start = 0;
  while (start < n && polys[start] != entered) ++start;
  tail = Tail{};
  tail.from = from;
  tail.target = target;
  tail.beforeTarget = from;
  tail.length = glm::distance(from, target);
  tail.valid = true;
  if (start == n) return tail.length;  // not on the corridor: the straight line is all there is
  int m = 0;
  if (dtStatusFailed(query->findStraightPath(&from.x, &target.x, polys + start, n - start, corners.data(), nullptr,
                                             nullptr, &m, kMaxTailCorners)) ||
      m < 2)
    return tail.length;
  float length = 0.0f;
  for (int i = 1; i < m; ++i)
    length += Distance(&corners[static_cast<size_t>(i - 1) * 3], &corners[static_cast<size_t>(i) * 3]);
  tail.length = length;
  tail.beforeTarget = FromDetour(&corners[static_cast<size_t>(m - 2) * 3]);
  return length;
}

float NavCrowd::Impl::Remaining(Slot& slot, const dtCrowdAgent& ag, const NavMeshAgent& a) {
  if (!a.hasDestination_) return 0.0f;
  if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return Distance(ag.npos, ToDetour(a.destination_));
  if (ag.ncorners == 0) return Distance(ag.npos, ag.corridor.getTarget());
  float d = Distance(ag.npos, ag.cornerVerts);
  for (int i = 1; i < ag.ncorners; ++i) d += Distance(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
  const int last = ag.ncorners - 1;
  if (ag.cornerFlags[last] & DT_STRAIGHTPATH_END) return d;
  return d + TailLength(slot.tail, ag, last);
}

void NavCrowd::Impl::Finish(Slot& slot, dtCrowdAgent& ag, float dt) {
  NavMeshAgent& a = *slot.agent;
  bool moved = true;
  if (slot.overridden) {
    ag.params.updateFlags = kUpdateFlags;
    ag.params.maxSpeed = NonNegative(a.speed);
    const Vec3 start = FromDetour(slot.startPos);
    if (slot.overrideVelocity == Vec3(0.0f)) {
      // Back to where it stood (others may have pushed it): the object itself is left untouched.
      ag.corridor.movePosition(slot.startPos, query.get(), &filter());
      dtVcopy(ag.npos, slot.startPos);
      dtVset(ag.vel, 0.0f, 0.0f, 0.0f);
      a.velocity_ = Vec3(0.0f);
      moved = false;
    } else {
      const Vec3 wanted = start + slot.overrideVelocity * dt;
      ag.corridor.movePosition(ToDetour(wanted), query.get(), &filter());
      dtVcopy(ag.npos, ag.corridor.getPos());
      const Vec3 v = dt > 0.0f ? (FromDetour(ag.npos) - start) / dt : Vec3(0.0f);
      dtVcopy(ag.vel, ToDetour(v));
      a.velocity_ = v;
    }
    slot.overridden = false;
  } else {
    a.velocity_ = Reported(FromDetour(ag.vel));
  }
  a.remainingDistance_ = Remaining(slot, ag, a);
  if (!moved || ag.state == DT_CROWDAGENT_STATE_INVALID) return;

  Moved(a, FromDetour(ag.npos), dt);
}

NavCrowd::NavCrowd(Engine& engine, int capacity) : impl_(std::make_unique<Impl>(*this, engine, capacity)) {
  impl_->handle = Install(engine, *this);
}

NavCrowd::~NavCrowd() {
  impl_->DropAll();
  Uninstall(impl_->engine, *this, *impl_->handle);
}

void NavCrowd::Step(float dt) {
  Impl& w = *impl_;
  w.SyncMesh();
  Scene* scene = w.engine.scene();
  if (!scene) return;
  w.lastSnap = {};
  if (const int loads = w.engine.scenes().loadsDone(); loads != w.seenLoads) {
    w.seenLoads = loads;
    w.spreading = true;
  }
  w.firstWaysLeft = w.spreading ? kFirstWaysPerStep : std::numeric_limits<int>::max();
  scene->ForEach<NavMeshAgent>([&](NavMeshAgent& a) { w.Prepare(a); });
  // Spreading ends with the first phase that had a way for every agent that wanted one.
  if (w.crowd) w.spreading = w.spreading && w.firstWaysLeft <= 0;
  if (!w.crowd || w.count == 0) return;
  if (dt > 0.0f) w.crowd->update(dt, nullptr);
  for (auto& slot : w.slots)
    if (slot.agent) w.Finish(slot, *w.crowd->getEditableAgent(slot.agent->crowdIndex_), dt);
}

int NavCrowd::capacity() const { return impl_->capacity; }
int NavCrowd::agentCount() const { return impl_->count; }
bool NavCrowd::hasMesh() const { return impl_->crowd != nullptr; }

void NavCrowd::Leave(NavMeshAgent& agent) { impl_->Leave(agent); }

}  // namespace tg
