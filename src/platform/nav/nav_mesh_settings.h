#pragma once
// How a navigation mesh is built. Lengths in metres, areas in square metres, the slope in degrees.
// The defaults suit a city walked by person-sized agents (0.5 m radius, 2 m tall).

namespace tg {

struct NavMeshSettings {
  // Voxel size across the ground. Half the agent radius erodes walls by whole cells.
  float cellSize = 0.25f;
  // Voxel size upwards. The lowest ground lies on the mesh; higher levels up to one cell above it,
  // slopes also up to the rise across one cell.
  float cellHeight = 0.1f;

  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  // Highest step an agent walks up.
  float agentMaxClimb = 0.4f;
  // Steepest walkable ground, degrees.
  float agentMaxSlope = 45.0f;

  // Islands smaller than this are dropped (unless they touch a tile border).
  float minRegionArea = 2.0f;
  // Regions smaller than this are merged into a neighbour.
  float mergeRegionArea = 20.0f;
  // Longest edge along the mesh border; 0 for no limit.
  float edgeMaxLength = 12.0f;
  // How far a simplified border may stray from the voxel outline.
  float edgeMaxError = 0.3f;
  // Corners per polygon, 3 to 6.
  int vertsPerPoly = 6;
  // Spacing of the height samples of the detail mesh; below one cell, no samples inside polygons.
  float detailSampleDistance = 1.5f;
  // Largest height error the detail mesh keeps.
  float detailSampleMaxError = 0.1f;

  // Side of a tile in cells. The mesh is built tile by tile, so its size has no vertex limit.
  int tileSize = 128;

  bool operator==(const NavMeshSettings&) const = default;
};

}  // namespace tg
