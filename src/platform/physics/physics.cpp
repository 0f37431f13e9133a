/*
 * Forwards ray casts to the engine's PhysicsWorld; without one the answer is false and hit stays
 * untouched.
 */
#include "platform/physics/physics.h"

#include "platform/core/engine.h"

namespace tg {

bool Physics::Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit) {
  const PhysicsWorld* world = engine.module<PhysicsWorld>();
  return world && world->Raycast(origin, direction, maxDistance, hit);
}

}  // namespace tg
