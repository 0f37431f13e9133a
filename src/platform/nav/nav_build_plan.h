#pragma once
// What both navigation backends do before Recast runs, free of Recast itself: the settings are
// checked, the geometry's triangles cleaned and classed, the settings turned into Recast's units
// (cells) and the tile grid laid out. The native builder (nav_mesh_builder.cpp) and the web one
// (web/nav_mesh_web.cpp) build the same tiles from the same plan.
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_settings.h"

namespace tg {

// Recast's area ids: walkable ground and nothing (RC_WALKABLE_AREA, RC_NULL_AREA).
inline constexpr unsigned char kNavWalkableArea = 63;
inline constexpr unsigned char kNavNullArea = 0;
// Detour's most corners per polygon (DT_VERTS_PER_POLYGON).
inline constexpr int kNavMaxVertsPerPoly = 6;
// Recast's tallest span in cells (RC_SPAN_MAX_HEIGHT).
inline constexpr int kNavSpanMaxHeight = (1 << 13) - 1;
// Recast puts a flat surface on the next cell boundary above it, a whole cell up when it lies on
// one. Starting the voxel grid just under a cell below the lowest geometry puts the lowest ground
// (the city's streets) on the mesh a hair above its true height; any other level is at most a cell
// high.
inline constexpr float kNavFloorDrop = 0.99f;

// The usable triangles of the geometry, with their Recast areas and plan bounds.
struct NavTriangles {
  std::vector<int> indices;
  std::vector<unsigned char> areas;
  std::vector<unsigned char> obstacle;  // 1: cuts the ground beneath it away
  std::vector<float> plan;              // minX, minZ, maxX, maxZ of each triangle
  Vec3 boundsMin{INFINITY}, boundsMax{-INFINITY};
  bool anyGround = false;

  size_t count() const { return areas.size(); }
  // Whether triangle i reaches into the plan box [x0, x1] x [z0, z1].
  bool Touches(size_t i, float x0, float z0, float x1, float z1) const {
    const float* p = &plan[i * 4];
    return !(p[2] < x0 || p[0] > x1 || p[3] < z0 || p[1] > z1);
  }
};

// The settings in Recast's units, as rcConfig holds them.
struct NavCells {
  float cs = 0.0f, ch = 0.0f;
  int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;
  int maxEdgeLen = 0;
  float maxSimplificationError = 0.0f;         // in cells
  int minRegionArea = 0, mergeRegionArea = 0;  // in cells
  int maxVertsPerPoly = 0;
  int tileSize = 0;
  int borderSize = 0;  // enough for erosion and contour tracing to match across tiles
  float detailSampleDist = 0.0f, detailSampleMaxError = 0.0f;
};

struct NavBuildPlan {
  std::string error;  // empty when the build may go on
  NavTriangles triangles;
  NavCells cells;
  int tilesX = 0, tilesZ = 0;
  int maxTiles = 0, maxPolysPerTile = 0;  // Detour's tile and polygon bits
};

// Everything but Recast's steps; on a bad setting or unusable geometry, error says why.
NavBuildPlan PlanNavBuild(const NavGeometry& geometry, const NavMeshSettings& settings);

}  // namespace tg
