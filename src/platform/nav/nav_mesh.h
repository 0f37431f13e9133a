#pragma once
// A navigation mesh built from NavGeometry and the queries agents and game code make on it.
// Queries are for one thread at a time (the main thread): they share one search state.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_settings.h"

namespace tg {

struct NavMeshCore;

struct NavHit {
  Vec3 position{0.0f};
  float distance = 0.0f;
  bool hit = false;
};

class NavMesh {
 public:
  // Never null. A build that fails (empty or degenerate geometry, bad settings, no walkable
  // ground, out of memory) gives an empty mesh that answers every query with false and says why.
  static std::unique_ptr<NavMesh> Build(const NavGeometry& geometry, const NavMeshSettings& settings);

  // The built mesh as bytes that Load turns back into the same mesh, for this machine and this
  // Detour build only. Empty for an empty mesh, and on a backend that cannot (the browser's).
  std::string Save() const;
  // The mesh Save gave, with the settings it was built with. Null when the bytes are not such a
  // mesh (cut short, sizes that do not add up, Detour refusing a tile); error then says why.
  static std::unique_ptr<NavMesh> Load(std::string_view bytes, const NavMeshSettings& settings, std::string& error);

  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;
  ~NavMesh();

  bool empty() const;
  // Why the build failed; empty after a successful build.
  const std::string& buildError() const;
  const NavMeshSettings& settings() const;
  int tileCount() const;
  int polygonCount() const;

  // The nearest point of the mesh whose real (not box) distance to point is at most maxDistance
  // (infinity: anywhere). False when there is none, or for a NaN or negative input.
  bool SamplePosition(const Vec3& point, float maxDistance, NavHit& hit) const;

  // The corners of the shortest way over the mesh, from its first to its last point. Both ends
  // snap to the mesh within the agent height. When to cannot be reached the way ends at the
  // reachable point nearest to it. Empty when an end is off the mesh.
  std::vector<Vec3> FindPath(const Vec3& from, const Vec3& to) const;

  // Walks the mesh in a straight line from (the mesh point under) from toward to. True when a
  // border of the mesh stops the walk first: hit is where. False when the walk gets through,
  // and when from is off the mesh or an input is NaN.
  bool Raycast(const Vec3& from, const Vec3& to, NavHit& hit) const;

 private:
  friend struct NavMeshAccess;
  struct Impl;
  explicit NavMesh(std::unique_ptr<Impl> impl);
  // The backend's Impl as what both backends keep (nav_mesh_core.h).
  const NavMeshCore& core() const;

  std::unique_ptr<Impl> impl_;
};

}  // namespace tg
