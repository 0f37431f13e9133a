#include "platform/nav/nav_world.h"

#include "platform/core/engine.h"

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
