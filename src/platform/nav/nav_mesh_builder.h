#pragma once
// Recast's half of NavMesh: voxelises the geometry tile by tile and hands Detour the tiles.
#include <string>

#include "platform/nav/nav_mesh_internal.h"

namespace tg {

struct DetourBuild {
  DetourMeshPtr mesh;  // null on failure
  std::string error;
  int tiles = 0;
  int polygons = 0;
  // Around every polygon.
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

DetourBuild BuildDetourMesh(const NavGeometry& geometry, const NavMeshSettings& settings);

}  // namespace tg
