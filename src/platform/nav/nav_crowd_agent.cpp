// What both crowd backends do to an agent's own state: the part of the crowd that is the same
// whoever steers it.
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_crowd_settings.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_world.h"

namespace tg {
namespace {

// Brings an angle to between -pi and pi by whole turns. Facing 3.0 and wanting -3.0 differ by
// -6.0, which becomes about 0.28, so an agent turns the short way across the back.
float WrapAngle(float a) {
  constexpr float kPi = 3.14159265f;
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

}  // namespace

void NavCrowd::Joined(NavMeshAgent& a, NavCrowd& crowd, int index) {
  a.crowd_ = &crowd;
  a.crowdIndex_ = index;
  if (a.hasDestination_) a.destinationChanged_ = true;
}

void NavCrowd::Dropped(NavMeshAgent& a) {
  a.crowd_ = nullptr;
  a.crowdIndex_ = -1;
  a.velocity_ = Vec3(0.0f);
  if (a.hasDestination_) a.destinationChanged_ = true;
}

void NavCrowd::Left(NavMeshAgent& a) {
  Dropped(a);
  a.remainingDistance_ = a.hasDestination_ ? glm::distance(a.transform().position(), a.destination_) : 0.0f;
}

Vec3 NavCrowd::Reported(const Vec3& v) {
  constexpr float kStill = crowd_settings::kStillSpeed;
  // Squared lengths are compared, so no root is needed: (0.006, 0, 0.006) squares to 0.000072,
  // below 0.0001, and is reported as zero.
  return glm::dot(v, v) < kStill * kStill ? Vec3(0.0f) : v;
}

void NavCrowd::Moved(NavMeshAgent& a, const Vec3& position, float dt) {
  Transform& t = a.transform();
  const Vec2 flat(a.velocity_.x, a.velocity_.z);
  const bool turns = a.updateRotation && glm::dot(flat, flat) > 1e-6f && a.angularSpeed > 0.0f;
  // Read before the move, while the object's world transform is still the one last worked out.
  const Vec3 forward = turns ? t.forward() : Vec3(0.0f);
  t.SetPosition(position);
  if (turns) {
    const float have = std::atan2(forward.x, forward.z);
    // flat.y holds the world z, so both yaws are measured from +z towards +x, as the turn about +y
    // below expects.
    const float want = std::atan2(flat.x, flat.y);
    const float maxTurn = glm::radians(a.angularSpeed) * dt;
    const float turn = std::clamp(WrapAngle(want - have), -maxTurn, maxTurn);
    // Rebuilt from yaw alone, so pitch and roll are lost. At 120 degrees a second and a dt of
    // 0.02, one step turns at most 2.4 degrees.
    t.SetRotation(glm::angleAxis(have + turn, Vec3(0.0f, 1.0f, 0.0f)));
  }
}

std::shared_ptr<NavCrowd*> NavCrowd::Install(Engine& engine, NavCrowd& crowd) {
  auto handle = std::make_shared<NavCrowd*>(&crowd);
  engine.SetModule<NavCrowd>(&crowd);
  // The system keeps its own share of the handle, so it can still test it once the crowd is gone,
  // provided Uninstall has nulled it.
  engine.AddSystem(FramePhase::Navigation, [handle](Engine& e) {
    // Only the installed crowd moves the scene's agents.
    if (*handle && e.module<NavCrowd>() == *handle) (*handle)->Step(e.time().deltaTime);
  });
  return handle;
}

void NavCrowd::Uninstall(Engine& engine, NavCrowd& crowd, NavCrowd*& handle) {
  handle = nullptr;
  // A crowd installed later keeps its place as the module.
  if (engine.module<NavCrowd>() == &crowd) engine.SetModule<NavCrowd>(nullptr);
}

// now is set only when true is returned, and to null when there is no world or it has no mesh.
bool NavCrowd::MeshChanged(const Engine& engine, const NavMesh* had, std::shared_ptr<const NavMesh>& now) {
  const NavWorld* world = engine.module<NavWorld>();
  if ((world ? world->mesh() : nullptr) == had) return false;
  now = world ? world->sharedMesh() : nullptr;
  return true;
}

bool NavCrowd::JoinsAt(const NavMesh& mesh, const NavMeshAgent& a, JoinParams& p) {
  using namespace crowd_settings;
  NavHit hit;
  if (!mesh.SamplePosition(a.transform().position(), kSnapDistance, hit)) return false;
  // From here on p is filled: a radius of 0 becomes 0.4, giving a query range of 2 and a path
  // range of 12.
  p.position = hit.position;
  p.radius = Positive(a.radius, kDefaultRadius);
  p.height = Positive(a.height, kDefaultHeight);
  p.maxAcceleration = NonNegative(a.acceleration);
  p.maxSpeed = NonNegative(a.speed);
  p.collisionQueryRange = p.radius * kQueryRangeRadii;
  p.pathOptimizationRange = p.radius * kPathOptimizationRadii;
  p.separationWeight = kSeparationWeight;
  return true;
}

}  // namespace tg
