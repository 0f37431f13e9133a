#pragma once
// Colliders and the collision record handed to behaviours. No physics-library type appears here:
// the physics world keeps its own objects behind each collider.
#include <string>
#include <string_view>

#include "platform/core/game_object.h"

namespace tg {

class Rigidbody;

namespace detail {
struct ColliderProxy;   // the physics world's object for one collider
struct ColliderAccess;  // the physics world's way in
}  // namespace detail

// A collider's shape in world units (lossy scale applied), centred on its own origin.
struct ColliderShape {
  enum class Kind { Box, Capsule, Sphere };
  Kind kind = Kind::Box;
  Vec3 halfExtents{0.5f};   // box
  float radius = 0.5f;      // capsule, sphere
  float halfHeight = 0.0f;  // capsule: half the distance between the centres of its two caps (local y)

  bool operator==(const ColliderShape&) const = default;
};

// Base of every collider. Disabling it (Component::enabled) or deactivating its object takes it out
// of the world. Events only come from pairs where at least one object carries a Rigidbody.
class Collider : public Component {
 public:
  // Reports overlaps as trigger events and never counts as a solid contact.
  bool isTrigger = false;
  // Offset of the shape from the object's origin, in the object's local space.
  Vec3 center{0.0f};

  const std::string& tag() const { return gameObject().tag; }
  bool CompareTag(std::string_view t) const { return gameObject().CompareTag(t); }
  // The Rigidbody on the collider's own object, if any.
  Rigidbody* attachedRigidbody() const;

  // The shape under the given lossy scale of the object.
  virtual ColliderShape WorldShape(const Vec3& lossyScale) const = 0;

 protected:
  void OnAdded() override;
  void OnRemoved() override;

 private:
  friend struct detail::ColliderAccess;
  detail::ColliderProxy* proxy_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};  // full edge lengths in local space

  ColliderShape WorldShape(const Vec3& lossyScale) const override;
};

// Upright capsule (axis local y). height is the full length, caps included; below 2 * radius it is a sphere.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;

  ColliderShape WorldShape(const Vec3& lossyScale) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  ColliderShape WorldShape(const Vec3& lossyScale) const override;
};

// What a behaviour's OnCollisionEnter/Exit receives: the other side of the contact.
struct Collision {
  Collider& collider;
  GameObject& gameObject;

  Transform& transform() const { return gameObject.transform(); }
};

}  // namespace tg
