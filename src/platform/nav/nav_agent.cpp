/*
 * Records what game code asks of an agent, for the crowd to act on later, and ties the agent's
 * crowd membership to its object's life.
 */
#include "platform/nav/nav_agent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_world.h"

namespace tg {

bool NavMeshAgent::SetDestination(const Vec3& target) {
  NavHit hit;
  const NavWorld* world = engine().module<NavWorld>();
  if (!world || !world->SamplePositionRemembered(target, NavCrowd::kSnapDistance, hit)) return false;
  // Compares snapped points, so targets that snap to the same place raise no new change.
  if (hasDestination_ && hit.position == destination_) return true;
  destination_ = hit.position;
  hasDestination_ = true;
  destinationChanged_ = true;
  // Only ever raised here, so an old short distance cannot pass for arrival.
  remainingDistance_ = std::max(remainingDistance_, glm::distance(transform().position(), destination_));
  return true;
}

void NavMeshAgent::SetVelocity(const Vec3& v) {
  const bool finite = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  velocityOverride_ = finite ? v : Vec3(0.0f);
  hasVelocityOverride_ = true;
}

void NavMeshAgent::LeaveCrowd() {
  if (crowd_) crowd_->Leave(*this);
}

void NavMeshAgent::OnAdded() { scene().Register<NavMeshAgent>(this); }

void NavMeshAgent::OnRemoved() {
  // Leaves first, so the crowd keeps no pointer to a removed agent.
  LeaveCrowd();
  scene().Unregister<NavMeshAgent>(this);
}

void NavMeshAgent::OnActiveChanged(bool active) {
  if (!active) LeaveCrowd();
}

}  // namespace tg
