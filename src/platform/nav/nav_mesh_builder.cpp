/*
 * Turns triangles into a Detour mesh, tile by tile. BuildDetourMesh takes its grid and cell sizes
 * from the shared plan, and BuildTile runs a tile through three stages: Voxelise makes the
 * walkable cells, Polygonise turns them into polygons, and Pack makes the bytes Detour stores. A
 * tile with nothing to walk on comes back without data or error and is left out, while an error in
 * one tile ends the build. The result holds a mesh only when no tile failed and at least one
 * polygon came out.
 */
#include "platform/nav/nav_mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/nav/nav_build_plan.h"

namespace tg {
namespace {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Recast reads vertices as packed floats");
// The shared plan speaks Recast's and Detour's numbers without their headers.
static_assert(kNavWalkableArea == RC_WALKABLE_AREA && kNavNullArea == RC_NULL_AREA);
static_assert(kNavMaxVertsPerPoly == DT_VERTS_PER_POLYGON && kNavSpanMaxHeight == RC_SPAN_MAX_HEIGHT);

// The free function is part of the type, so the deleter stores nothing and cannot be left unset.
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
  // The base starts with logging and timers off; only logging is turned on, since doLog gets
  // nothing without it.
  BuildContext() : rcContext(false) { enableLog(true); }
  const std::string& firstError() const { return error_; }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && error_.empty()) error_.assign(msg, static_cast<size_t>(len));
  }

 private:
  std::string error_;
};

rcConfig MakeConfig(const NavCells& n) {
  rcConfig c{};
  c.cs = n.cs;
  c.ch = n.ch;
  c.walkableHeight = n.walkableHeight;
  c.walkableClimb = n.walkableClimb;
  c.walkableRadius = n.walkableRadius;
  c.maxEdgeLen = n.maxEdgeLen;
  c.maxSimplificationError = n.maxSimplificationError;
  c.minRegionArea = n.minRegionArea;
  c.mergeRegionArea = n.mergeRegionArea;
  c.maxVertsPerPoly = n.maxVertsPerPoly;
  c.tileSize = n.tileSize;
  c.borderSize = n.borderSize;
  // The border lies on both sides: 64 cells with a border of 5 make 74.
  c.width = c.height = c.tileSize + 2 * c.borderSize;
  c.detailSampleDist = n.detailSampleDist;
  c.detailSampleMaxError = n.detailSampleMaxError;
  return c;
}

// Everything one tile needs from the whole build.
struct TileJob {
  // Borrowed, so the geometry, the plan's triangles and the settings must outlive the job.
  const NavGeometry& geometry;
  const NavTriangles& triangles;
  const NavMeshSettings& settings;
  rcConfig config;
  int maxPolys;
};

// The triangles touching the tile's heightfield (its border included).
void SelectTriangles(const TileJob& job, const rcConfig& c, std::vector<int>& tris, std::vector<unsigned char>& areas,
                     std::vector<size_t>& obstacles) {
  tris.clear();
  areas.clear();
  obstacles.clear();
  const NavTriangles& t = job.triangles;
  for (size_t i = 0; i < t.count(); ++i) {
    if (!t.Touches(i, c.bmin[0], c.bmin[2], c.bmax[0], c.bmax[2])) continue;
    // Three indices here go with one area below, the pairing rcRasterizeTriangles reads. The end
    // is reached by adding 3 to a pointer, as indexing it would go past the array at the last
    // triangle.
    tris.insert(tris.end(), &t.indices[i * 3], &t.indices[i * 3] + 3);
    areas.push_back(t.areas[i]);
    if (t.obstacle[i]) obstacles.push_back(i);
  }
}

// Nothing walks beneath an obstacle: ground under a roof would otherwise stay walkable inside the walls.
void CutObstacleFootprints(rcContext& ctx, const TileJob& job, const std::vector<size_t>& obstacles,
                           rcCompactHeightfield& chf) {
  const NavTriangles& t = job.triangles;
  for (size_t i : obstacles) {
    float verts[9];
    float top = -INFINITY;
    for (int k = 0; k < 3; ++k) {
      const Vec3& v = job.geometry.vertices[static_cast<size_t>(t.indices[i * 3 + k])];
      std::memcpy(&verts[k * 3], &v.x, sizeof(float) * 3);
      top = std::max(top, v.y);
    }
    // Clears cells from the tile's floor up to the triangle's highest corner: with corners at 9, 9
    // and 12, ground at 0 goes, while a surface above 12 stays walkable.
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
  // No ground here is a success that leaves chf null, and the caller tells it from a failure by
  // that.
  if (std::find(areas.begin(), areas.end(), RC_WALKABLE_AREA) == areas.end()) return true;

  Heightfield solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return false;
  const auto* verts = reinterpret_cast<const float*>(job.geometry.vertices.data());
  if (!rcRasterizeTriangles(&ctx, verts, static_cast<int>(job.geometry.vertices.size()), tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *solid, c.walkableClimb))
    return false;
  // The order counts: this filter can make spans walkable again, so it runs before the ledge and
  // headroom filters, which then have the last word.
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);

  chf.reset(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf)) return false;
  // Cut before eroding, so agents also keep their radius away from the cut.
  CutObstacleFootprints(ctx, job, obstacles, *chf);
  return rcErodeWalkableArea(&ctx, c.walkableRadius, *chf);
}

// Each step reads what earlier ones left: regions need the distance field, contours the regions,
// polygons the contours, and the detail mesh both the polygons and the cells.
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

bool Pack(const TileJob& job, int tx, int tz, rcPolyMesh& poly, const rcPolyMeshDetail& detail, TileResult& out) {
  for (int i = 0; i < poly.npolys; ++i) {
    // A default Detour filter passes over polygons without a flag, so each gets one; otherwise no
    // query would find it.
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
  // These three are in world units, unlike the same names in rcConfig, which count cells.
  p.walkableHeight = job.settings.agentHeight;
  p.walkableRadius = job.settings.agentRadius;
  p.walkableClimb = job.settings.agentMaxClimb;
  p.tileX = tx;
  p.tileY = tz;
  // These bounds come without the border, since Recast trims it when it builds contours.
  rcVcopy(p.bmin, poly.bmin);
  rcVcopy(p.bmax, poly.bmax);
  p.cs = job.config.cs;
  p.ch = job.config.ch;
  p.buildBvTree = true;
  out.polygons = poly.npolys;
  // On success out.data is Detour-allocated memory that the caller must free or hand on.
  return dtCreateNavMeshData(&p, &out.data, &out.size);
}

TileResult BuildTile(const TileJob& job, int tx, int tz) {
  TileResult out;
  rcConfig c = job.config;
  const float tileWidth = static_cast<float>(c.tileSize) * c.cs;
  const float border = static_cast<float>(c.borderSize) * c.cs;
  // The tile is widened by its border so that neighbours see the same ground along their shared
  // edge. With cells of 0.25, 64 to a tile and a border of 4, tile 2 spans 31 to 49 from the
  // mesh's corner.
  c.bmin[0] = job.triangles.boundsMin.x + static_cast<float>(tx) * tileWidth - border;
  c.bmin[1] = job.triangles.boundsMin.y - kNavFloorDrop * c.ch;
  c.bmin[2] = job.triangles.boundsMin.z + static_cast<float>(tz) * tileWidth - border;
  c.bmax[0] = c.bmin[0] + tileWidth + 2 * border;
  c.bmax[1] = job.triangles.boundsMax.y;
  c.bmax[2] = c.bmin[2] + tileWidth + 2 * border;

  BuildContext ctx;
  CompactHeightfield chf;
  PolyMesh poly;
  PolyMeshDetail detail;
  if (!Voxelise(ctx, job, c, chf) || (chf && !Polygonise(ctx, c, *chf, poly, detail))) {
    // A failure with no logged message is put down to memory: the rcAlloc calls that return null
    // log nothing.
    out.error = ctx.firstError().empty() ? "recast: out of memory" : "recast: " + ctx.firstError();
    return out;
  }
  if (!poly || poly->npolys == 0) return out;
  // Detour indexes a tile's vertices with 16 bits, so 0xffff or more cannot be packed; testing
  // here gives a clearer reason than Pack's failure.
  if (poly->npolys > job.maxPolys || poly->nverts >= 0xffff) {
    out.error = "tile has too many polygons: use smaller tiles";
    return out;
  }
  if (!Pack(job, tx, tz, *poly, *detail, out)) out.error = "detour: tile data could not be made";
  return out;
}

}  // namespace

DetourBuild BuildDetourMesh(const NavGeometry& geometry, const NavMeshSettings& settings) {
  DetourBuild build;
  const NavBuildPlan plan = PlanNavBuild(geometry, settings);
  if (!plan.error.empty()) {
    build.error = plan.error;
    return build;
  }
  const NavTriangles& triangles = plan.triangles;
  const rcConfig config = MakeConfig(plan.cells);
  dtNavMeshParams params{};
  // Copies x, y and z as three packed floats. Tile 0, 0 starts at this corner, as BuildTile also
  // reckons.
  rcVcopy(params.orig, &triangles.boundsMin.x);
  params.tileWidth = params.tileHeight = static_cast<float>(config.tileSize) * config.cs;
  params.maxTiles = plan.maxTiles;
  params.maxPolys = plan.maxPolysPerTile;
  DetourMeshPtr mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    build.error = "detour: mesh could not be made";
    return build;
  }

  const TileJob job{geometry, triangles, settings, config, params.maxPolys};
  for (int tz = 0; tz < plan.tilesZ; ++tz) {
    for (int tx = 0; tx < plan.tilesX; ++tx) {
      TileResult tile = BuildTile(job, tx, tz);
      if (!tile.error.empty()) {
        build.error = std::move(tile.error);
        return build;
      }
      if (!tile.data) continue;
      if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
        // Until addTile succeeds the data is still ours to free.
        dtFree(tile.data);
        build.error = "detour: tile could not be added";
        return build;
      }
      ++build.tiles;
      build.polygons += tile.polygons;
    }
  }
  // Erosion takes the agent radius off every side, so ground 0.6 wide with a radius of 0.4 leaves
  // nothing.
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
