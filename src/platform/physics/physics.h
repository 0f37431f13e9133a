#pragma once
// What game code includes for physics: colliders, Rigidbody, ray casts.
#include <limits>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tg {

class Engine;

// Queries against the engine's PhysicsWorld. Without one installed, nothing is ever hit.
class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static bool Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit);
  // Unlimited length.
  static bool Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, RaycastHit& hit) {
    return Raycast(engine, origin, direction, kInfinity, hit);
  }
};

}  // namespace tg
