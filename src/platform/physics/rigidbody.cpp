#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace tg {

// Which pairs report depends on bodies; the world re-reads them lazily.
void Rigidbody::OnAdded() {
  if (PhysicsWorld* world = engine().module<PhysicsWorld>()) world->OnBodiesChanged();
}

void Rigidbody::OnRemoved() {
  if (PhysicsWorld* world = engine().module<PhysicsWorld>()) world->OnBodiesChanged();
}

}  // namespace tg
