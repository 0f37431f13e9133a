#include "platform/nav/nav_mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

namespace tg {
namespace {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Recast reads vertices as packed floats");

// Refs are 32 bits: tile and polygon bits share 22 of them, the salt keeps at least 10.
constexpr int kRefIndexBits = 22;
constexpr int kMinPolyBits = 10;
// Unit normals whose up component is below this count as walls, for the obstacle footprint.
constexpr float kMinFootprintUp = 1e-3f;
// Recast puts a flat surface on the next cell boundary above it, a whole cell up when it lies on one.
// Starting the voxel grid just under a cell below the lowest geometry puts the lowest ground (the
// city's streets) on the mesh a hair above its true height; any other level is at most a cell high.
constexpr float kFloorDrop = 0.99f;

template <class T, void (*Free)(T*)>
struct RecastFree {
  void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, RecastFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Keeps Recast's first error message, so a failed build can say why.
class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(false) { enableLog(true); }
  const std::string& firstError() const { return error_; }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && error_.empty()) error_.assign(msg, static_cast<size_t>(len));
  }

 private:
  std::string error_;
};

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The usable triangles of the geometry, with their Recast areas and plan bounds.
struct Triangles {
  std::vector<int> indices;
  std::vector<unsigned char> areas;
  std::vector<bool> obstacle;  // cuts the ground beneath it away
  std::vector<Vec2> planMin, planMax;
  Vec3 boundsMin{INFINITY}, boundsMax{-INFINITY};
  bool anyGround = false;

  size_t count() const { return areas.size(); }
};

// Drops triangles with bad indices, non-finite corners or no area; slope decides what ground is walkable.
Triangles CleanTriangles(const NavGeometry& g, const NavMeshSettings& s) {
  Triangles t;
  const float minUp = std::cos(glm::radians(s.agentMaxSlope));
  const size_t n = std::min(g.triangleCount(), g.surfaces.size());
  for (size_t i = 0; i < n; ++i) {
    const uint32_t* idx = &g.indices[i * 3];
    if (idx[0] >= g.vertices.size() || idx[1] >= g.vertices.size() || idx[2] >= g.vertices.size()) continue;
    const Vec3 &a = g.vertices[idx[0]], &b = g.vertices[idx[1]], &c = g.vertices[idx[2]];
    if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
    const Vec3 normal = glm::cross(b - a, c - a);
    const float length = glm::length(normal);
    if (!(length > 1e-6f)) continue;
    const float up = std::abs(normal.y) / length;
    const bool ground = g.surfaces[i] == NavSurface::Ground;
    for (int k = 0; k < 3; ++k) t.indices.push_back(static_cast<int>(idx[k]));
    t.areas.push_back(ground && up >= minUp ? RC_WALKABLE_AREA : RC_NULL_AREA);
    t.obstacle.push_back(!ground && up > kMinFootprintUp);
    t.planMin.push_back(Vec2(std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z})));
    t.planMax.push_back(Vec2(std::max({a.x, b.x, c.x}), std::max({a.z, b.z, c.z})));
    t.boundsMin = glm::min(t.boundsMin, glm::min(a, glm::min(b, c)));
    t.boundsMax = glm::max(t.boundsMax, glm::max(a, glm::max(b, c)));
    t.anyGround = t.anyGround || t.areas.back() == RC_WALKABLE_AREA;
  }
  return t;
}

std::string CheckSettings(const NavMeshSettings& s) {
  const float values[] = {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                          s.agentMaxSlope, s.minRegionArea, s.mergeRegionArea, s.edgeMaxLength,
                          s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError};
  for (float v : values)
    if (!std::isfinite(v) || v < 0.0f) return "settings: negative or non-finite value";
  if (s.cellSize <= 0.0f || s.cellHeight <= 0.0f || s.agentHeight <= 0.0f)
    return "settings: cell size, cell height and agent height must be positive";
  if (s.agentMaxSlope >= 90.0f) return "settings: slope must be below 90 degrees";
  if (s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON) return "settings: 3 to 6 corners per polygon";
  if (s.tileSize < 16 || s.tileSize > 1024) return "settings: tile size must be 16 to 1024 cells";
  return {};
}

rcConfig MakeConfig(const NavMeshSettings& s) {
  rcConfig c{};
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableSlopeAngle = s.agentMaxSlope;
  c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
  c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch));
  c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
  c.maxEdgeLen = static_cast<int>(s.edgeMaxLength / c.cs);
  c.maxSimplificationError = s.edgeMaxError / c.cs;  // Recast measures it in cells
  c.minRegionArea = static_cast<int>(s.minRegionArea / (c.cs * c.cs));
  c.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (c.cs * c.cs));
  c.maxVertsPerPoly = s.vertsPerPoly;
  c.tileSize = s.tileSize;
  c.borderSize = c.walkableRadius + 3;  // enough for erosion and contour tracing to match across tiles
  c.width = c.height = c.tileSize + 2 * c.borderSize;
  c.detailSampleDist = s.detailSampleDistance < c.cs ? 0.0f : s.detailSampleDistance;
  c.detailSampleMaxError = s.detailSampleMaxError;
  return c;
}

// Everything one tile needs from the whole build.
struct TileJob {
  const NavGeometry& geometry;
  const Triangles& triangles;
  const NavMeshSettings& settings;
  rcConfig config;
  int maxPolys;
};

// The triangles touching the tile's heightfield (its border included).
void SelectTriangles(const TileJob& job, const rcConfig& c, std::vector<int>& tris,
                     std::vector<unsigned char>& areas, std::vector<size_t>& obstacles) {
  tris.clear();
  areas.clear();
  obstacles.clear();
  const Triangles& t = job.triangles;
  for (size_t i = 0; i < t.count(); ++i) {
    if (t.planMax[i].x < c.bmin[0] || t.planMin[i].x > c.bmax[0] || t.planMax[i].y < c.bmin[2] ||
        t.planMin[i].y > c.bmax[2])
      continue;
    tris.insert(tris.end(), &t.indices[i * 3], &t.indices[i * 3] + 3);
    areas.push_back(t.areas[i]);
    if (t.obstacle[i]) obstacles.push_back(i);
  }
}

// Nothing walks beneath an obstacle: ground under a roof would otherwise stay walkable inside the walls.
void CutObstacleFootprints(rcContext& ctx, const TileJob& job, const std::vector<size_t>& obstacles,
                           rcCompactHeightfield& chf) {
  const Triangles& t = job.triangles;
  for (size_t i : obstacles) {
    float verts[9];
    float top = -INFINITY;
    for (int k = 0; k < 3; ++k) {
      const Vec3& v = job.geometry.vertices[static_cast<size_t>(t.indices[i * 3 + k])];
      std::memcpy(&verts[k * 3], &v.x, sizeof(float) * 3);
      top = std::max(top, v.y);
    }
    rcMarkConvexPolyArea(&ctx, verts, 3, chf.bmin[1], top, RC_NULL_AREA, chf);
  }
}

struct TileResult {
  unsigned char* data = nullptr;  // dtAlloc'ed; null for a tile with no walkable polygon
  int size = 0;
  int polygons = 0;
  std::string error;
};

bool Voxelise(BuildContext& ctx, const TileJob& job, const rcConfig& c, CompactHeightfield& chf) {
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  std::vector<size_t> obstacles;
  SelectTriangles(job, c, tris, areas, obstacles);
  if (std::find(areas.begin(), areas.end(), RC_WALKABLE_AREA) == areas.end()) return true;

  Heightfield solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return false;
  const auto* verts = reinterpret_cast<const float*>(job.geometry.vertices.data());
  if (!rcRasterizeTriangles(&ctx, verts, static_cast<int>(job.geometry.vertices.size()), tris.data(),
                            areas.data(), static_cast<int>(areas.size()), *solid, c.walkableClimb))
    return false;
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);

  chf.reset(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf)) return false;
  // Cut before eroding, so agents also keep their radius away from the cut.
  CutObstacleFootprints(ctx, job, obstacles, *chf);
  return rcErodeWalkableArea(&ctx, c.walkableRadius, *chf);
}

bool Polygonise(BuildContext& ctx, const rcConfig& c, rcCompactHeightfield& chf, PolyMesh& poly,
                PolyMeshDetail& detail) {
  if (!rcBuildDistanceField(&ctx, chf)) return false;
  if (!rcBuildRegions(&ctx, chf, c.borderSize, c.minRegionArea, c.mergeRegionArea)) return false;
  ContourSet contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, chf, c.maxSimplificationError, c.maxEdgeLen, *contours)) return false;
  poly.reset(rcAllocPolyMesh());
  if (!poly || !rcBuildPolyMesh(&ctx, *contours, c.maxVertsPerPoly, *poly)) return false;
  detail.reset(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *poly, chf, c.detailSampleDist, c.detailSampleMaxError, *detail))
    return false;
  // Recast lifts the detail samples one cell above the polygon corners; Detour takes the corners
  // from the polygon mesh, so slopes would bulge a cell up between them.
  for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= c.ch;
  return true;
}

bool Pack(const TileJob& job, int tx, int tz, rcPolyMesh& poly, const rcPolyMeshDetail& detail,
          TileResult& out) {
  for (int i = 0; i < poly.npolys; ++i) {
    poly.flags[i] = kNavWalkFlag;
    poly.areas[i] = kNavGroundArea;
  }
  dtNavMeshCreateParams p{};
  p.verts = poly.verts;
  p.vertCount = poly.nverts;
  p.polys = poly.polys;
  p.polyAreas = poly.areas;
  p.polyFlags = poly.flags;
  p.polyCount = poly.npolys;
  p.nvp = poly.nvp;
  p.detailMeshes = detail.meshes;
  p.detailVerts = detail.verts;
  p.detailVertsCount = detail.nverts;
  p.detailTris = detail.tris;
  p.detailTriCount = detail.ntris;
  p.walkableHeight = job.settings.agentHeight;
  p.walkableRadius = job.settings.agentRadius;
  p.walkableClimb = job.settings.agentMaxClimb;
  p.tileX = tx;
  p.tileY = tz;
  rcVcopy(p.bmin, poly.bmin);
  rcVcopy(p.bmax, poly.bmax);
  p.cs = job.config.cs;
  p.ch = job.config.ch;
  p.buildBvTree = true;
  out.polygons = poly.npolys;
  return dtCreateNavMeshData(&p, &out.data, &out.size);
}

TileResult BuildTile(const TileJob& job, int tx, int tz) {
  TileResult out;
  rcConfig c = job.config;
  const float tileWidth = static_cast<float>(c.tileSize) * c.cs;
  const float border = static_cast<float>(c.borderSize) * c.cs;
  c.bmin[0] = job.triangles.boundsMin.x + static_cast<float>(tx) * tileWidth - border;
  c.bmin[1] = job.triangles.boundsMin.y - kFloorDrop * c.ch;
  c.bmin[2] = job.triangles.boundsMin.z + static_cast<float>(tz) * tileWidth - border;
  c.bmax[0] = c.bmin[0] + tileWidth + 2 * border;
  c.bmax[1] = job.triangles.boundsMax.y;
  c.bmax[2] = c.bmin[2] + tileWidth + 2 * border;

  BuildContext ctx;
  CompactHeightfield chf;
  PolyMesh poly;
  PolyMeshDetail detail;
  if (!Voxelise(ctx, job, c, chf) || (chf && !Polygonise(ctx, c, *chf, poly, detail))) {
    out.error = ctx.firstError().empty() ? "recast: out of memory" : "recast: " + ctx.firstError();
    return out;
  }
  if (!poly || poly->npolys == 0) return out;
  if (poly->npolys > job.maxPolys || poly->nverts >= 0xffff) {
    out.error = "tile has too many polygons: use smaller tiles";
    return out;
  }
  if (!Pack(job, tx, tz, *poly, *detail, out)) out.error = "detour: tile data could not be made";
  return out;
}

int CeilLog2(unsigned n) {
  int bits = 0;
  while ((1u << bits) < n) ++bits;
  return bits;
}

}  // namespace

DetourBuild BuildDetourMesh(const NavGeometry& geometry, const NavMeshSettings& settings) {
  DetourBuild build;
  if (build.error = CheckSettings(settings); !build.error.empty()) return build;
  if (geometry.empty()) {
    build.error = "no geometry";
    return build;
  }
  const Triangles triangles = CleanTriangles(geometry, settings);
  if (!triangles.anyGround) {
    build.error = "no walkable ground triangle";
    return build;
  }

  const rcConfig config = MakeConfig(settings);
  // In doubles: a stray far-away vertex must give an error, not an overflowing tile count.
  const double tileWidth = static_cast<double>(config.tileSize) * config.cs;
  const Vec3 extent = triangles.boundsMax - triangles.boundsMin;
  const double tilesX = std::max(1.0, std::ceil(static_cast<double>(extent.x) / tileWidth));
  const double tilesZ = std::max(1.0, std::ceil(static_cast<double>(extent.z) / tileWidth));
  const double maxTiles = std::ldexp(1.0, kRefIndexBits - kMinPolyBits);
  if (!(tilesX * tilesZ <= maxTiles)) {
    build.error = "area too large for the cell and tile size";
    return build;
  }
  if (!(extent.y / config.ch < RC_SPAN_MAX_HEIGHT)) {
    build.error = "geometry too tall for the cell height";
    return build;
  }
  const int tileBits = CeilLog2(static_cast<unsigned>(tilesX * tilesZ));
  const int polyBits = kRefIndexBits - tileBits;

  dtNavMeshParams params{};
  rcVcopy(params.orig, &triangles.boundsMin.x);
  params.tileWidth = params.tileHeight = static_cast<float>(config.tileSize) * config.cs;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  DetourMeshPtr mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    build.error = "detour: mesh could not be made";
    return build;
  }

  const TileJob job{geometry, triangles, settings, config, params.maxPolys};
  for (int tz = 0; tz < static_cast<int>(tilesZ); ++tz) {
    for (int tx = 0; tx < static_cast<int>(tilesX); ++tx) {
      TileResult tile = BuildTile(job, tx, tz);
      if (!tile.error.empty()) {
        build.error = std::move(tile.error);
        return build;
      }
      if (!tile.data) continue;
      if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(tile.data);
        build.error = "detour: tile could not be added";
        return build;
      }
      ++build.tiles;
      build.polygons += tile.polygons;
    }
  }
  if (build.polygons == 0) {
    build.error = "no walkable area left after erosion";
    return build;
  }
  build.mesh = std::move(mesh);
  build.boundsMin = triangles.boundsMin;
  build.boundsMax = triangles.boundsMax + Vec3(0.0f, settings.agentHeight, 0.0f);
  return build;
}

}  // namespace tg
