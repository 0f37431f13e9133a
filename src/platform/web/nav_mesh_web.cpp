// NavMesh over the page's navigation module (nav_bridge.js). The build is planned as the native
// builder plans it (nav_build_plan.h: settings, cleaned triangles, Recast's units, the tile grid);
// the module then builds the tiles with the same Recast steps and answers the queries.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/nav/nav_bridge_table.h"
#include "platform/nav/nav_build_plan.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_core.h"
#include "platform/web/nav_web_internal.h"

namespace tg {
namespace {

using namespace nav_bridge;

// The most corners FindPath makes room for: 512 corners of three floats, a buffer of 1536.
constexpr int kMaxCorners = 512;

}  // namespace

// A mesh held by the module under id. The id stays 0 when planning or building failed, and the
// queries then answer as if nothing was found instead of calling the module.
struct NavMesh::Impl final : NavMeshCore {
  int id = 0;

  ~Impl() override {
    if (id) tg_nav_free(id);
  }

  bool ready() const override { return id != 0; }

  // Gives the polygon nearest to the point and the place on it, or ref 0 when there is none.
  // LocateNearest chooses the boxes to search; the lambda asks the module about one box and fills
  // found on success.
  Located Nearest(const Vec3& point, float radius) const override {
    if (!id) return {};
    return LocateNearest<unsigned>(point, radius, boundsMin, boundsMax, [&](const NavNearestBox& box, Located& found) {
      float in[kNearInFields];
      for (int k = 0; k < 3; ++k) {
        in[kNearCenterX + k] = box.center[k];
        in[kNearExtentX + k] = box.extents[k];
        in[kNearProbeX + k] = box.probe[k];
      }
      float out[kNearOutFields];
      // No polygon in the box is no failure: found keeps ref 0.
      if (!tg_nav_nearest(id, in, out)) return true;
      // The module puts the polygon's reference in the float array as raw bits, so the bits are
      // copied out. Reading it as a number would go wrong: a float cannot even hold 16777217,
      // which rounds to 16777216.
      std::memcpy(&found.ref, &out[kNearRef], sizeof found.ref);
      found.point = Vec3(out[kNearX], out[kNearX + 1], out[kNearX + 2]);
      return true;
    });
  }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

// Does not return null: a failure comes back as a mesh with its error set and id 0, so callers
// have to look at the error or at ready().
std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& geometry, const NavMeshSettings& s) {
  auto impl = std::make_unique<Impl>();
  impl->settings = s;
  // Moves impl into the result, so impl is null afterwards and each use of done has to be a
  // return.
  auto done = [&] { return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl))); };
  const NavBuildPlan plan = PlanNavBuild(geometry, s);
  // Copies the plan's error first and then tests the copy; an empty text means the plan can be
  // built.
  if (impl->error = plan.error; !impl->error.empty()) return done();
  const NavTriangles& t = plan.triangles;
  const NavCells& c = plan.cells;
  // Whole numbers and lengths share one float array, each at the index its kBuild constant gives.
  // The counts that describe the tile grid go separately, as ints.
  float config[kBuildFields] = {};
  config[kBuildCs] = c.cs;
  config[kBuildCh] = c.ch;
  config[kBuildWalkableHeight] = static_cast<float>(c.walkableHeight);
  config[kBuildWalkableClimb] = static_cast<float>(c.walkableClimb);
  config[kBuildWalkableRadius] = static_cast<float>(c.walkableRadius);
  config[kBuildMaxEdgeLen] = static_cast<float>(c.maxEdgeLen);
  config[kBuildMaxSimplificationError] = c.maxSimplificationError;
  config[kBuildMinRegionArea] = static_cast<float>(c.minRegionArea);
  config[kBuildMergeRegionArea] = static_cast<float>(c.mergeRegionArea);
  config[kBuildVertsPerPoly] = static_cast<float>(c.maxVertsPerPoly);
  config[kBuildTileSize] = static_cast<float>(c.tileSize);
  config[kBuildBorderSize] = static_cast<float>(c.borderSize);
  config[kBuildDetailSampleDist] = c.detailSampleDist;
  config[kBuildDetailSampleMaxError] = c.detailSampleMaxError;
  config[kBuildAgentHeight] = s.agentHeight;
  config[kBuildAgentRadius] = s.agentRadius;
  config[kBuildAgentMaxClimb] = s.agentMaxClimb;
  config[kBuildFloorDrop] = kNavFloorDrop;
  int grid[kGridFields] = {};
  grid[kGridTilesX] = plan.tilesX;
  grid[kGridTilesZ] = plan.tilesZ;
  grid[kGridMaxTiles] = plan.maxTiles;
  grid[kGridMaxPolys] = plan.maxPolysPerTile;
  const float bounds[6] = {t.boundsMin.x, t.boundsMin.y, t.boundsMin.z, t.boundsMax.x, t.boundsMax.y, t.boundsMax.z};
  int info[kInfoFields] = {};
  // The vertices go over as one run of floats, which relies on Vec3 being three packed floats and
  // on there being at least one vertex by now. The triangle count is the size of areas, which has
  // one entry per triangle.
  impl->id = tg_nav_build(&kTable, &geometry.vertices[0].x, static_cast<int>(geometry.vertices.size()),
                          t.indices.data(), static_cast<int>(t.areas.size()), t.areas.data(), t.obstacle.data(),
                          t.plan.data(), config, bounds, grid, info);
  if (!impl->id) {
    // The module hands over an allocated string. It is copied into error and then has to be
    // released with free, not delete.
    char* why = tg_nav_error();
    impl->error = why;
    std::free(why);
    return done();
  }
  impl->tiles = info[kInfoTiles];
  impl->polygons = info[kInfoPolygons];
  impl->boundsMin = t.boundsMin;
  // The top is raised by the agent's height before Nearest passes the bounds on: geometry ending
  // at y = 10 with agents 2 high gives 12.
  impl->boundsMax = t.boundsMax + Vec3(0.0f, s.agentHeight, 0.0f);
  return done();
}

// The module keeps its meshes to itself: the browser builds the city's at every start.
std::string NavMesh::Save() const { return {}; }

// The counterpart of Save returning nothing: it fails whatever it is given, and reports that
// through error and a null result.
std::unique_ptr<NavMesh> NavMesh::Load(std::string_view, const NavMeshSettings&, std::string& error) {
  error = "this backend cannot load a saved mesh";
  return nullptr;
}

const NavMeshCore& NavMesh::core() const { return *impl_; }

// Both ends are first snapped to the mesh within one agent height, so the way runs between the
// snapped points, not the ones passed in. If either end finds no polygon the path is empty, which
// also covers a mesh that failed to build.
std::vector<Vec3> NavMesh::FindPath(const Vec3& from, const Vec3& to) const {
  const float snap = impl_->settings.agentHeight;
  const Impl::Located start = impl_->Nearest(from, snap);
  const Impl::Located end = impl_->Nearest(to, snap);
  if (start.ref == 0 || end.ref == 0) return {};
  const float in[6] = {start.point.x, start.point.y, start.point.z, end.point.x, end.point.y, end.point.z};
  std::vector<float> corners(static_cast<size_t>(kMaxCorners) * 3);
  const int n = tg_nav_path(impl_->id, start.ref, end.ref, in, corners.data(), kMaxCorners);
  std::vector<Vec3> path;
  path.reserve(static_cast<size_t>(n));
  // Corner i takes the floats from i * 3 on: corner 2 is read from 6, 7 and 8. Only the n corners
  // the module reported are copied.
  for (int i = 0; i < n; ++i) path.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
  return path;
}

// False means either that the ray met nothing or that it could not be cast, and hit is then left
// in its default state. Only the start is snapped; the target is used as given but must be finite.
bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavHit& hit) const {
  hit = {};
  const Impl::Located start = impl_->Nearest(from, impl_->settings.agentHeight);
  if (start.ref == 0 || !NavFinite(to)) return false;
  const float in[6] = {start.point.x, start.point.y, start.point.z, to.x, to.y, to.z};
  float out[3];
  if (!tg_nav_raycast(impl_->id, start.ref, in, out)) return false;
  const Vec3 stop(out[0], out[1], out[2]);
  // The distance counts from the snapped start, not from the caller's point: from (0, 0, 0) to a
  // stop at (3, 0, 4) it is 5.
  hit = {stop, glm::distance(start.point, stop), true};
  return true;
}

// Reaches the private impl_ for the crowd code, which names the mesh to the module by this id.
int NavMeshAccess::Id(const NavMesh& mesh) { return mesh.impl_->id; }

}  // namespace tg
