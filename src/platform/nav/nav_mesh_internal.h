#pragma once
// Detour's side of NavMesh, for the engine's own navigation code (the builder, and the crowd that
// moves agents). Pulls in Detour: never include it from a public header or from game code.
#include <memory>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/math.h"
#include "platform/nav/nav_mesh.h"

namespace tg {

struct DetourMeshDeleter {
  void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct DetourQueryDeleter {
  void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
using DetourMeshPtr = std::unique_ptr<dtNavMesh, DetourMeshDeleter>;
using DetourQueryPtr = std::unique_ptr<dtNavMeshQuery, DetourQueryDeleter>;

// Polygon flag every built polygon carries; the default filter includes it.
inline constexpr unsigned short kNavWalkFlag = 1;
// Detour area of walkable ground.
inline constexpr unsigned char kNavGroundArea = 0;

struct NavMeshAccess {
  // Null for an empty mesh. Not const because dtCrowd::init wants a mutable mesh; it only reads it.
  static dtNavMesh* Mesh(const NavMesh& mesh);
  // The mesh's own query object (main thread only). A crowd makes its own.
  static dtNavMeshQuery* Query(const NavMesh& mesh);
  static const dtQueryFilter& Filter(const NavMesh& mesh);
};

inline const float* ToDetour(const Vec3& v) { return &v.x; }
inline Vec3 FromDetour(const float* p) { return Vec3(p[0], p[1], p[2]); }

}  // namespace tg
