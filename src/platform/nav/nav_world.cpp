/*
 * Passes navigation queries on to the mesh held by the engine's NavWorld. The free functions look
 * the module up on each call, so a mesh given to SetMesh is used from the next query on. They
 * bypass the one-answer memory of SamplePositionRemembered, which SetMesh resets.
 */
#include "platform/nav/nav_world.h"

#include "platform/core/engine.h"

namespace tg {

bool NavWorld::SamplePositionRemembered(const Vec3& point, float maxDistance, NavHit& hit) const {
  hit = {};
  if (!mesh_) return false;
  Sample& s = lastSample_;
  // Exact equality on purpose: any other point is a new question.
  if (!(s.valid && s.point == point && s.maxDistance == maxDistance)) {
    s.valid = true;
    s.point = point;
    s.maxDistance = maxDistance;
    // A miss is remembered as well, so repeating a hopeless question costs no query. A NaN never
    // equals itself, so such a point is asked anew each time.
    s.found = mesh_->SamplePosition(point, maxDistance, s.hit);
  }
  hit = s.hit;
  return s.found;
}

}  // namespace tg

namespace tg::Nav {
namespace {

const NavMesh* MeshOf(const Engine& engine) {
  const NavWorld* world = engine.module<NavWorld>();
  return world ? world->mesh() : nullptr;
}

}  // namespace

bool SamplePosition(const Engine& engine, const Vec3& point, float maxDistance, NavHit& hit) {
  hit = {};
  const NavMesh* mesh = MeshOf(engine);
  return mesh && mesh->SamplePosition(point, maxDistance, hit);
}

std::vector<Vec3> FindPath(const Engine& engine, const Vec3& from, const Vec3& to) {
  const NavMesh* mesh = MeshOf(engine);
  return mesh ? mesh->FindPath(from, to) : std::vector<Vec3>{};
}

bool Raycast(const Engine& engine, const Vec3& from, const Vec3& to, NavHit& hit) {
  hit = {};
  const NavMesh* mesh = MeshOf(engine);
  return mesh && mesh->Raycast(from, to, hit);
}

}  // namespace tg::Nav
