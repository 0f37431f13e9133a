#pragma once
// The navigation of the running scene, set on the engine as a module:
//   static NavWorld nav;                 // outlives every scene
//   engine.SetModule<NavWorld>(&nav);
//   nav.SetMesh(NavMeshCache::Process().GetOrBuild("city", makeCity, {}));
// Game code then asks through Nav:: and never sees Recast or Detour.
#include <memory>
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace tg {

class Engine;

class NavWorld {
 public:
  void SetMesh(std::shared_ptr<const NavMesh> mesh) {
    mesh_ = std::move(mesh);
    lastSample_ = {};
  }
  // Null until a mesh is set.
  const NavMesh* mesh() const { return mesh_.get(); }
  const std::shared_ptr<const NavMesh>& sharedMesh() const { return mesh_; }

  // NavMesh::SamplePosition, remembering the last question and its answer: a crowd trailing one
  // target asks for the same point once per agent each frame, and one mesh query serves them all.
  // False without a mesh.
  bool SamplePositionRemembered(const Vec3& point, float maxDistance, NavHit& hit) const;

 private:
  struct Sample {
    bool valid = false;
    Vec3 point{0.0f};
    float maxDistance = 0.0f;
    bool found = false;
    NavHit hit;
  };

  std::shared_ptr<const NavMesh> mesh_;
  mutable Sample lastSample_;
};

// Queries on the mesh of the engine's NavWorld; false or empty when there is no module or mesh.
namespace Nav {
bool SamplePosition(const Engine& engine, const Vec3& point, float maxDistance, NavHit& hit);
std::vector<Vec3> FindPath(const Engine& engine, const Vec3& from, const Vec3& to);
bool Raycast(const Engine& engine, const Vec3& from, const Vec3& to, NavHit& hit);
}  // namespace Nav

}  // namespace tg
