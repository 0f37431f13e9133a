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
#include "platform/nav/nav_bridge_table.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_crowd_backend.h"
#include "platform/nav/nav_crowd_settings.h"
#include "platform/nav/nav_world.h"
#include "platform/web/nav_web_internal.h"

namespace tg {
namespace {

using namespace crowd_settings;
using namespace nav_bridge;

// Puts the avoidance settings in the flat float array that tg_crowd_create takes, each one at the
// index its kAvoid constant gives. Because the array is zeroed first, a field added to the table
// but not assigned here would go across as 0.
struct AvoidanceArray {
  float a[kAvoidFields] = {};
  constexpr AvoidanceArray() {
    a[kAvoidVelBias] = kAvoidance.velBias;
    a[kAvoidWeightDesVel] = kAvoidance.weightDesVel;
    a[kAvoidWeightCurVel] = kAvoidance.weightCurVel;
    a[kAvoidWeightSide] = kAvoidance.weightSide;
    a[kAvoidWeightToi] = kAvoidance.weightToi;
    a[kAvoidHorizTime] = kAvoidance.horizTime;
    a[kAvoidGridSize] = kAvoidance.gridSize;
    a[kAvoidAdaptiveDivs] = kAvoidance.adaptiveDivs;
    a[kAvoidAdaptiveRings] = kAvoidance.adaptiveRings;
    a[kAvoidAdaptiveDepth] = kAvoidance.adaptiveDepth;
  }
};
constexpr AvoidanceArray kAvoidanceArray;

// How ways are searched and slid along.
struct WaysArray {
  float a[kWaysFields] = {};
  constexpr WaysArray() {
    a[kWaysSearchNodes] = static_cast<float>(kSearchNodes);
    a[kWaysMaxPathPolys] = static_cast<float>(kMaxPathPolys);
    a[kWaysRetargetDrift] = kRetargetDrift;
    a[kWaysTailRefresh] = kTailRefresh;
    a[kWaysTailCorners] = static_cast<float>(kMaxTailCorners);
  }
};
constexpr WaysArray kWaysArray;

}  // namespace

// The rules between these members: slots[i] points to the agent the module knows by index i, or is
// null, and count is the number of non-null slots. Agents are not owned here, so each one has to
// leave through Leave or DropAll before its pointer goes stale.
struct NavCrowd::Impl {
  // A request for 0 agents becomes 1, and one above kMaxCapacity is cut down to it, so the arrays
  // sized from capacity are never empty.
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
  // The module's id for the crowd, 0 while there is none. Join, Leave and Step test it before they
  // index the arrays below, which are sized only after a crowd was created.
  int crowd = 0;
  std::vector<NavMeshAgent*> slots;
  std::vector<char> held;  // held still this step: its object is not moved
  int count = 0;
  // The two arrays are ordered differently: in holds one block for each agent prepared this step,
  // in scene order, while out holds one block for each slot, taken or not.
  std::vector<float> in, out;
  std::shared_ptr<NavCrowd*> handle;
};

// Tells each agent it has been dropped but does not remove it from the module's crowd, because
// both callers go on to free that crowd as a whole.
void NavCrowd::Impl::DropAll() {
  for (NavMeshAgent*& s : slots) {
    if (!s) continue;
    Dropped(*s);
    s = nullptr;
  }
  count = 0;
}

void NavCrowd::Impl::SyncMesh() {
  std::shared_ptr<const NavMesh> now;
  if (!MeshChanged(engine, mesh.get(), now)) return;
  // The agents have to be told while slots still points to them; slots.assign below would wipe the
  // pointers.
  DropAll();
  if (crowd) tg_crowd_free(crowd);
  crowd = 0;
  // Stored before the early returns, so that the next MeshChanged call compares against the mesh
  // already dealt with, even if it was empty or gave no crowd.
  mesh = std::move(now);
  if (!mesh || mesh->empty()) return;
  crowd =
      tg_crowd_create(&kTable, NavMeshAccess::Id(*mesh), capacity, kMaxAgentRadius, kAvoidanceArray.a, kWaysArray.a);
  if (!crowd) return;
  slots.assign(static_cast<size_t>(capacity), nullptr);
  held.assign(static_cast<size_t>(capacity), 0);
  out.assign(static_cast<size_t>(capacity) * kOutFields, 0.0f);
}

// False leaves the agent outside with nothing recorded: there is no crowd, it is full, JoinsAt
// refuses the place, or the module returns an index that does not fit slots.
bool NavCrowd::Impl::Join(NavMeshAgent& a) {
  JoinParams join;
  if (!crowd || count >= capacity || !JoinsAt(*mesh, a, join)) return false;
  float params[kAddFields] = {};
  for (int k = 0; k < 3; ++k) params[kAddX + k] = join.position[k];
  params[kAddRadius] = join.radius;
  params[kAddHeight] = join.height;
  params[kAddAcceleration] = join.maxAcceleration;
  params[kAddSpeed] = join.maxSpeed;
  params[kAddQueryRange] = join.collisionQueryRange;
  params[kAddOptimizationRange] = join.pathOptimizationRange;
  params[kAddSeparation] = join.separationWeight;
  // Everything crosses as a float, which holds whole numbers exactly only up to 2^24; flags have
  // to stay below that.
  params[kAddFlags] = static_cast<float>(kUpdateFlags);
  const int index = tg_crowd_add(crowd, params);
  if (index < 0 || index >= capacity) return false;
  slots[static_cast<size_t>(index)] = &a;
  ++count;
  Joined(a, owner, index);
  return true;
}

void NavCrowd::Impl::Leave(NavMeshAgent& a) {
  const int index = a.crowdIndex_;
  // An index left over from an earlier crowd may belong to another agent by now, so the slot must
  // hold this very agent before anything is removed. Left runs either way.
  if (crowd && index >= 0 && index < capacity && slots[static_cast<size_t>(index)] == &a) {
    tg_crowd_remove(crowd, index);
    slots[static_cast<size_t>(index)] = nullptr;
    --count;
  }
  NavCrowd::Left(a);
}

void NavCrowd::Impl::Prepare(NavMeshAgent& a) {
  bool hadOverride = false;
  if (!Enrolled(*this, owner, a, hadOverride)) return;
  // A new destination and a set velocity may come in the same frame: the way is found and kept
  // while the velocity moves (or holds) the agent.
  const int what = (a.destinationChanged_ ? kWhatDestination : 0) | (hadOverride ? kWhatVelocity : 0);
  // Cleared once noted in what, so a destination is announced as new in one step only. Its
  // coordinates still go over every step.
  a.destinationChanged_ = false;
  const Vec3 d = a.destination_, v = a.velocityOverride_;
  // Written as !(speed > 0) so that a NaN speed holds the agent too. Speed 0 with a set velocity
  // of (1, 0, 0) is held; speed 2 with the same velocity moves.
  held[static_cast<size_t>(a.crowdIndex_)] = !(a.speed > 0.0f) || (hadOverride && v == Vec3(0.0f));
  const size_t at = in.size();
  in.resize(at + kInFields, 0.0f);
  // Taken after the resize, which may move the buffer and would leave an earlier pointer dangling.
  float* e = &in[at];
  e[kInIndex] = static_cast<float>(a.crowdIndex_);
  e[kInWhat] = static_cast<float>(what);
  for (int k = 0; k < 3; ++k) {
    e[kInDestX + k] = d[k];
    e[kInVelX + k] = v[k];
  }
  e[kInSpeed] = a.speed;
  e[kInAcceleration] = a.acceleration;
  e[kInHeight] = a.height;
}

// A negative remaining distance from the module means it has none to give, and the straight line
// stands in: at (0, 0, 0) with the destination at (3, 0, 4), -1 becomes 5. Velocity and distance
// are updated even for an inactive agent, whose object is then not moved.
void NavCrowd::Impl::Finish(NavMeshAgent& a, const float* o, bool held, float dt) {
  const Vec3 position(o[kOutX], o[kOutX + 1], o[kOutX + 2]);
  a.velocity_ = Reported(Vec3(o[kOutVelX], o[kOutVelX + 1], o[kOutVelX + 2]));
  if (!a.hasDestination_)
    a.remainingDistance_ = 0.0f;
  else if (o[kOutRemaining] >= 0.0f)
    a.remainingDistance_ = o[kOutRemaining];
  else
    a.remainingDistance_ = glm::distance(position, a.destination_);
  if (o[kOutActive] == 0.0f) return;
  if (held) {
    a.velocity_ = Vec3(0.0f);
    return;  // its object is left exactly where it is
  }
  Moved(a, position, dt);
}

NavCrowd::NavCrowd(Engine& engine, int capacity) : impl_(std::make_unique<Impl>(*this, engine, capacity)) {
  impl_->handle = Install(engine, *this);
}

// DropAll comes first, while the agents can still be reached through slots. The module's crowd is
// freed last, by ~Impl, when impl_ is destroyed after this body.
NavCrowd::~NavCrowd() {
  impl_->DropAll();
  Uninstall(impl_->engine, *this, *impl_->handle);
}

// The order matters: a changed mesh replaces the crowd before any agent is prepared, all agents
// are gathered before the single call across, and results are handed out only after it.
void NavCrowd::Step(float dt) {
  Impl& w = *impl_;
  w.SyncMesh();
  Scene* scene = w.engine.scene();
  if (!scene) return;
  // Prepare appends, so last step's blocks must go; clear keeps the memory for reuse.
  w.in.clear();
  scene->ForEach<NavMeshAgent>([&](NavMeshAgent& a) { w.Prepare(a); });
  if (!w.crowd || w.count == 0) return;
  tg_crowd_step(w.crowd, dt, w.in.data(), static_cast<int>(w.in.size() / kInFields), w.out.data());
  // Results are found by slot, so the third slot's block starts at 2 * kOutFields wherever that
  // agent stood in the input.
  for (size_t i = 0; i < w.slots.size(); ++i)
    if (NavMeshAgent* a = w.slots[i]) w.Finish(*a, &w.out[i * kOutFields], w.held[i] != 0, dt);
}

int NavCrowd::capacity() const { return impl_->capacity; }
int NavCrowd::agentCount() const { return impl_->count; }
// Asks for the crowd, not the mesh: an empty mesh, or one the module made no crowd for, counts as
// none.
bool NavCrowd::hasMesh() const { return impl_->crowd != 0; }

void NavCrowd::Leave(NavMeshAgent& agent) { impl_->Leave(agent); }

}  // namespace tg
