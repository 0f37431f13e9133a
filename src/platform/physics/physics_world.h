#pragma once
// Collision detection for the current scene: trigger and collision events, and ray casts. A
// collision world only; nothing is simulated, objects go where code puts them.
//
// Event rules:
//  - a pair of colliders touching (real contact, not mere proximity) reports only if at least one of
//    the two objects carries a Rigidbody; two colliders of the same object never pair;
//  - a pair where either collider is a trigger reports OnTriggerEnter/Exit, otherwise
//    OnCollisionEnter/Exit; both sides hear it, each about the other collider;
//  - a collider that is disabled, deactivated or destroyed leaves its pairs WITHOUT Exit events;
//    enabled again while still overlapping, it reports a fresh Enter. The game logic was written for
//    engines that behave this way (a met pedestrian's collider is switched off inside the handler).
//  - events of one step are delivered after the whole step is computed, Exits before Enters, to the
//    active behaviours of each object. Handlers may disable, deactivate or destroy anything.
#include <cstddef>
#include <memory>

#include "platform/core/math.h"

namespace tg {

class Engine;
class Collider;
class GameObject;

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsWorld {
 public:
  // Installs itself as the engine's PhysicsWorld module and steps in FramePhase::Physics.
  // Must not outlive the engine.
  explicit PhysicsWorld(Engine& engine);
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();

  // Brings the world up to the scene's colliders, detects contacts and delivers the events.
  void Step();

  // Nearest hit along the ray, triggers included; skips the ignore-raycast layer and colliders that
  // take no part. Sees positions as they are now. maxDistance may be infinite. A ray starting inside
  // a collider does not hit that collider. False for a zero or non-finite direction.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit) const;

  // Colliders currently in the collision world, and pairs currently touching (for tests and tools).
  size_t objectCount() const;
  size_t touchingPairCount() const;
  // Collision shapes made so far: once per collider, again only when its size really changes.
  size_t shapesBuilt() const;

  // Engine side: a collider or a Rigidbody is going away or has arrived.
  void OnColliderRemoved(Collider& collider);
  void OnBodiesChanged();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
