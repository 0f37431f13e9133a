#pragma once
// What both mesh backends (Detour natively, the page's navigation module in the browser) keep of a
// mesh, and the part of its queries they answer alike (nav_mesh_core.cpp). Each backend's
// NavMesh::Impl is one.
#include <string>

#include "platform/core/math.h"
#include "platform/nav/nav_mesh_settings.h"
#include "platform/nav/nav_nearest.h"

namespace tg {

struct NavMeshCore {
  using Located = NavLocated<unsigned>;

  virtual ~NavMeshCore() = default;

  // False for an empty mesh.
  virtual bool ready() const = 0;
  // The nearest mesh point within radius, or ref 0: LocateNearest over the backend's own query of
  // a box (kept inline there, a query being asked many times a frame).
  virtual Located Nearest(const Vec3& point, float radius) const = 0;

  NavMeshSettings settings;
  std::string error;
  int tiles = 0, polygons = 0;
  // Where the mesh is: no query looks beyond.
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

}  // namespace tg
