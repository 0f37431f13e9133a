#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace tg {
namespace {

// Degenerate shapes (a zero scale, a zero size) break the narrow phase; keep them tiny instead.
constexpr float kMinExtent = 1e-4f;

float AtLeastMin(float v) { return std::max(std::fabs(v), kMinExtent); }

}  // namespace

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponent<Rigidbody>(); }

void Collider::OnAdded() { scene().Register<Collider>(this); }

void Collider::OnRemoved() {
  scene().Unregister<Collider>(this);
  if (PhysicsWorld* world = engine().module<PhysicsWorld>()) world->OnColliderRemoved(*this);
}

ColliderShape BoxCollider::WorldShape(const Vec3& lossyScale) const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  for (int i = 0; i < 3; ++i) s.halfExtents[i] = AtLeastMin(0.5f * size[i] * lossyScale[i]);
  return s;
}

ColliderShape CapsuleCollider::WorldShape(const Vec3& lossyScale) const {
  // The radius follows the wider of the two cross axes, the length the axis scale.
  const float radial = std::max(std::fabs(lossyScale.x), std::fabs(lossyScale.z));
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.radius = AtLeastMin(radius * radial);
  s.halfHeight = std::max(0.0f, 0.5f * std::fabs(height * lossyScale.y) - s.radius);
  return s;
}

ColliderShape SphereCollider::WorldShape(const Vec3& lossyScale) const {
  const Vec3 a = glm::abs(lossyScale);
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.radius = AtLeastMin(radius * std::max({a.x, a.y, a.z}));
  return s;
}

}  // namespace tg
