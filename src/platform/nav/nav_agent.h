#pragma once
// A navigation agent: moves its object over the navigation mesh of the engine's NavWorld toward a
// destination, steered together with every other agent of the scene's crowd (they keep apart and
// walk around each other and the mesh's borders). Game code sees only this component; the crowd
// behind it is the engine's.
//
// Lifecycle: an agent joins the crowd at the first navigation phase in which its object is active
// in the hierarchy (where the object stands then, snapped to the mesh), and leaves it when the
// object is deactivated or destroyed; activated again, it joins again where the object is. Each
// navigation phase the crowd steps every agent and writes its position (and, with updateRotation,
// its facing) back to its object, so colliders on the object follow it.
//
// Values set before the agent has joined (destination, speed, ...) are kept and applied when it
// joins. Without a NavWorld, a mesh, or room in the crowd the agent never joins: it stays where
// its object is, remainingDistance() reads 0 and velocity() zero.
#include "platform/core/game_object.h"

namespace tg {

class NavCrowd;

class NavMeshAgent : public Component {
 public:
  // Top speed in metres per second. At or below zero the agent stands still (the value itself is
  // kept as set, so code may go on lowering it).
  float speed = 3.5f;
  // Metres per second squared, toward the velocity the steering wants.
  float acceleration = 8.0f;
  // Degrees per second the object turns toward its velocity, when updateRotation is on.
  float angularSpeed = 360.0f;
  bool updateRotation = true;
  // Size the crowd keeps the agent apart by; fixed once the agent has joined.
  float radius = 0.4f;
  float height = 1.8f;

  // Walks to the mesh point nearest to target. False when no mesh point is near it (the agent
  // keeps its previous destination).
  bool SetDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }

  // Distance along the path still to walk to the destination, as of the last navigation phase.
  // 0 with no destination or before the agent has joined.
  float remainingDistance() const { return remainingDistance_; }

  // Velocity as of the last navigation phase.
  const Vec3& velocity() const { return velocity_; }
  // For this frame's step only: the agent moves with v instead of steering, and a zero v holds it
  // where it is. Path and destination are kept; the next frame it steers again.
  void SetVelocity(const Vec3& v);

  // True while the agent is in the crowd.
  bool onNavMesh() const { return crowdIndex_ >= 0; }

 protected:
  void OnAdded() override;
  void OnRemoved() override;
  void OnActiveChanged(bool active) override;

 private:
  friend class NavCrowd;
  int crowdIndex_ = -1;
  Vec3 destination_{0.0f};
  bool hasDestination_ = false;
  bool destinationChanged_ = false;
  float remainingDistance_ = 0.0f;
  Vec3 velocity_{0.0f};
  Vec3 velocityOverride_{0.0f};
  bool hasVelocityOverride_ = false;
};

}  // namespace tg
