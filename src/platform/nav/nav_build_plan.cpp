/*
 * Turns a triangle soup and metric settings into a checked plan that Recast can be run from.
 * Settings are validated first, because the later divisions and the slope cosine rely on their
 * ranges. Triangles are then filtered and classed, and their bounds size the tile grid. Each
 * failure returns early with a message in the plan's error, leaving the later fields at their
 * defaults, so callers must test error before using the rest.
 */
#include "platform/nav/nav_build_plan.h"

#include <algorithm>
#include <cmath>

namespace tg {
namespace {

// Refs are 32 bits: tile and polygon bits share 22 of them, the salt keeps at least 10.
constexpr int kRefIndexBits = 22;
// Caps the grid at 2^(22-10) = 4096 tiles, so a tile can always address at least 1024 polygons.
constexpr int kMinPolyBits = 10;
// Unit normals whose up component is below this count as walls, for the obstacle footprint.
constexpr float kMinFootprintUp = 1e-3f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string CheckSettings(const NavMeshSettings& s) {
  const float values[] = {s.cellSize,      s.cellHeight,    s.agentRadius,          s.agentHeight,
                          s.agentMaxClimb, s.agentMaxSlope, s.minRegionArea,        s.mergeRegionArea,
                          s.edgeMaxLength, s.edgeMaxError,  s.detailSampleDistance, s.detailSampleMaxError};
  // Runs first because NaN would slip through the range comparisons below, which are all false for
  // it.
  for (float v : values)
    if (!std::isfinite(v) || v < 0.0f) return "settings: negative or non-finite value";
  if (s.cellSize <= 0.0f || s.cellHeight <= 0.0f || s.agentHeight <= 0.0f)
    return "settings: cell size, cell height and agent height must be positive";
  // At 90 degrees the cosine limit reaches zero and vertical walls would pass as walkable.
  if (s.agentMaxSlope >= 90.0f) return "settings: slope must be below 90 degrees";
  if (s.vertsPerPoly < 3 || s.vertsPerPoly > kNavMaxVertsPerPoly) return "settings: 3 to 6 corners per polygon";
  if (s.tileSize < 16 || s.tileSize > 1024) return "settings: tile size must be 16 to 1024 cells";
  return {};
}

// Drops triangles with bad indices, non-finite corners or no area; slope decides what ground is walkable.
NavTriangles CleanTriangles(const NavGeometry& g, const NavMeshSettings& s) {
  NavTriangles t;
  const float minUp = std::cos(glm::radians(s.agentMaxSlope));
  // A triangle without a matching surface entry is ignored.
  const size_t n = std::min(g.triangleCount(), g.surfaces.size());
  for (size_t i = 0; i < n; ++i) {
    const uint32_t* idx = &g.indices[i * 3];
    if (idx[0] >= g.vertices.size() || idx[1] >= g.vertices.size() || idx[2] >= g.vertices.size()) continue;
    const Vec3 &a = g.vertices[idx[0]], &b = g.vertices[idx[1]], &c = g.vertices[idx[2]];
    if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
    const Vec3 normal = glm::cross(b - a, c - a);
    const float length = glm::length(normal);
    // The cross product's length is twice the triangle's area; the negated test also rejects NaN.
    if (!(length > 1e-6f)) continue;
    // The absolute value makes winding irrelevant: a downward-facing triangle counts like an
    // upward one.
    const float up = std::abs(normal.y) / length;
    const bool ground = g.surfaces[i] == NavSurface::Ground;
    for (int k = 0; k < 3; ++k) t.indices.push_back(static_cast<int>(idx[k]));
    t.areas.push_back(ground && up >= minUp ? kNavWalkableArea : kNavNullArea);
    // Ground that is too steep is neither walkable nor an obstacle; it stays in the list with the
    // null area.
    t.obstacle.push_back(!ground && up > kMinFootprintUp ? 1 : 0);
    t.plan.insert(t.plan.end(), {std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}), std::max({a.x, b.x, c.x}),
                                 std::max({a.z, b.z, c.z})});
    t.boundsMin = glm::min(t.boundsMin, glm::min(a, glm::min(b, c)));
    t.boundsMax = glm::max(t.boundsMax, glm::max(a, glm::max(b, c)));
    t.anyGround = t.anyGround || t.areas.back() == kNavWalkableArea;
  }
  return t;
}

NavCells ToCells(const NavMeshSettings& s) {
  NavCells c;
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  // Rounding is cautious: height and radius go up, climb goes down. With ch 0.2, a height of 1.9
  // gives 10 cells and a climb of 0.5 gives 2.
  c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
  c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch));
  c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
  c.maxEdgeLen = static_cast<int>(s.edgeMaxLength / c.cs);
  c.maxSimplificationError = s.edgeMaxError / c.cs;
  // Areas divide by the area of a cell: 1.0 at cell size 0.5 is 4 cells.
  c.minRegionArea = static_cast<int>(s.minRegionArea / (c.cs * c.cs));
  c.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (c.cs * c.cs));
  c.maxVertsPerPoly = s.vertsPerPoly;
  c.tileSize = s.tileSize;
  c.borderSize = c.walkableRadius + 3;
  c.detailSampleDist = s.detailSampleDistance < c.cs ? 0.0f : s.detailSampleDistance;
  c.detailSampleMaxError = s.detailSampleMaxError;
  return c;
}

// Smallest bit count whose power of two holds n: 1 gives 0, 5 gives 3, 8 gives 3.
int CeilLog2(unsigned n) {
  int bits = 0;
  while ((1u << bits) < n) ++bits;
  return bits;
}

}  // namespace

NavBuildPlan PlanNavBuild(const NavGeometry& geometry, const NavMeshSettings& settings) {
  NavBuildPlan plan;
  if (plan.error = CheckSettings(settings); !plan.error.empty()) return plan;
  if (geometry.empty()) {
    plan.error = "no geometry";
    return plan;
  }
  plan.triangles = CleanTriangles(geometry, settings);
  if (!plan.triangles.anyGround) {
    plan.error = "no walkable ground triangle";
    return plan;
  }
  plan.cells = ToCells(settings);
  // In doubles: a stray far-away vertex must give an error, not an overflowing tile count.
  const double tileWidth = static_cast<double>(plan.cells.tileSize) * plan.cells.cs;
  const Vec3 extent = plan.triangles.boundsMax - plan.triangles.boundsMin;
  // At least one tile, even when the geometry has no extent on this axis.
  const double tilesX = std::max(1.0, std::ceil(static_cast<double>(extent.x) / tileWidth));
  const double tilesZ = std::max(1.0, std::ceil(static_cast<double>(extent.z) / tileWidth));
  // Must precede the casts to integer below; written negated so that NaN fails too.
  if (!(tilesX * tilesZ <= std::ldexp(1.0, kRefIndexBits - kMinPolyBits))) {
    plan.error = "area too large for the cell and tile size";
    return plan;
  }
  if (!(extent.y / plan.cells.ch < kNavSpanMaxHeight)) {
    plan.error = "geometry too tall for the cell height";
    return plan;
  }
  // For 5 x 3 = 15 tiles this is 4 bits: maxTiles becomes 16 and 18 bits remain, 262144 polygons
  // per tile.
  const int tileBits = CeilLog2(static_cast<unsigned>(tilesX * tilesZ));
  plan.tilesX = static_cast<int>(tilesX);
  plan.tilesZ = static_cast<int>(tilesZ);
  plan.maxTiles = 1 << tileBits;
  plan.maxPolysPerTile = 1 << (kRefIndexBits - tileBits);
  return plan;
}

}  // namespace tg
