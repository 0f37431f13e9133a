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
// joins. Without a NavWorld, a mesh, or room in the crowd (NavCrowd) the agent does not join: it
// stays where its object is and velocity() reads zero. It tries again each navigation phase.
#include "platform/core/game_object.h"

namespace tg {

class NavCrowd;

class NavMeshAgent : public Component {
 public:
  // Top speed in metres per second. At or below zero (or NaN) the agent stands still, exactly as
  // if held by SetVelocity(zero) every frame; the value itself is kept as set, so code may go on
  // lowering it.
  float speed = 3.5f;
  // Metres per second squared, toward the velocity the steering wants (below zero: zero).
  float acceleration = 8.0f;
  // Degrees per second the object turns toward its velocity, when updateRotation is on.
  float angularSpeed = 360.0f;
  bool updateRotation = true;
  // Size the crowd keeps the agent apart by; fixed once the agent has joined.
  float radius = 0.4f;
  float height = 1.8f;
  // Looks ahead and steers round the agents it meets. Off, it still keeps its spacing from them and
  // is pushed apart on contact, for a fraction of the cost: for agents nobody watches.
  bool avoidance = true;

  // Walks to the mesh point nearest to target (within NavCrowd::kSnapDistance). False when no mesh
  // point is that near, or there is no mesh (the agent keeps its previous destination). The way is
  // found at the next navigation phase. Setting the same point again every frame costs only the
  // snap to the mesh, and a destination that moves a little each frame (a trailed avatar) is
  // followed without a new search.
  bool SetDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }

  // Distance along the path still to walk to the destination (around buildings, not through
  // them), as of the last navigation phase. 0 with no destination. Until the crowd has a way for
  // the agent (before it has joined, and between SetDestination and the next navigation phase) it
  // reads the straight-line distance: SetDestination raises it at once to at least that, so an
  // arrival is never read for a destination just set. A destination that cannot be reached is
  // walked to the nearest reachable point, and the distance is to that point.
  float remainingDistance() const { return remainingDistance_; }

  // The velocity the agent moved with in the last navigation phase. Exactly zero while held (or
  // standing at speed 0) and before it has joined; speeds under 1 cm/s (settling at a
  // destination) read as zero too.
  const Vec3& velocity() const { return velocity_; }
  // For this frame's step only: the agent moves with v instead of steering (along the mesh, kept
  // off its borders), and a zero v holds it exactly where it is: its object is not moved, and the
  // crowd walks around it. Path and destination are kept; the next frame it steers again. A
  // non-finite v holds it.
  void SetVelocity(const Vec3& v);

  // True while the agent is in the crowd.
  bool onNavMesh() const { return crowdIndex_ >= 0; }

 protected:
  void OnAdded() override;
  void OnRemoved() override;
  void OnActiveChanged(bool active) override;

 private:
  friend class NavCrowd;
  void LeaveCrowd();

  NavCrowd* crowd_ = nullptr;  // the crowd it is in, or null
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
