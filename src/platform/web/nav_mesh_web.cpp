// NavMesh over the page's navigation module (nav_bridge.js). The build is planned as the native
// builder plans it (nav_build_plan.h: settings, cleaned triangles, Recast's units, the tile grid);
// the module then builds the tiles with the same Recast steps and answers the queries.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/nav/nav_build_plan.h"
#include "platform/nav/nav_mesh.h"
#include "platform/web/nav_web_internal.h"

namespace tg {
namespace {

constexpr int kMaxCorners = 512;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

struct NavMesh::Impl {
  NavMeshSettings settings;
  std::string error;
  int id = 0;
  int tiles = 0, polygons = 0;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
  static constexpr float kProbeMargin = 1000.0f;

  ~Impl() {
    if (id) tg_nav_free(id);
  }

  struct Located {
    unsigned ref = 0;
    Vec3 point{0.0f};
    float distance = 0.0f;
  };

  Located Nearest(const Vec3& point, float radius) const {
    if (!id || !Finite(point) || std::isnan(radius) || radius < 0.0f) return {};
    const Vec3 lo = glm::max(point - Vec3(radius), boundsMin);
    const Vec3 hi = glm::min(point + Vec3(radius), boundsMax);
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return {};
    const Vec3 center = (lo + hi) * 0.5f, extents = (hi - lo) * 0.5f;
    const Vec3 probe = glm::clamp(point, boundsMin - Vec3(kProbeMargin), boundsMax + Vec3(kProbeMargin));
    const float in[9] = {center.x, center.y, center.z, extents.x, extents.y, extents.z, probe.x, probe.y, probe.z};
    float out[4];
    if (!tg_nav_nearest(id, in, out)) return {};
    unsigned ref;
    std::memcpy(&ref, &out[3], sizeof ref);
    const Vec3 p(out[0], out[1], out[2]);
    const double distance = glm::length(glm::dvec3(p) - glm::dvec3(point));
    if (distance > static_cast<double>(radius)) return {};
    return {ref, p, static_cast<float>(distance)};
  }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& geometry, const NavMeshSettings& s) {
  auto impl = std::make_unique<Impl>();
  impl->settings = s;
  auto done = [&] { return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl))); };
  const NavBuildPlan plan = PlanNavBuild(geometry, s);
  if (impl->error = plan.error; !impl->error.empty()) return done();
  const NavTriangles& t = plan.triangles;
  const NavCells& c = plan.cells;
  const float config[20] = {c.cs,
                            c.ch,
                            static_cast<float>(c.walkableHeight),
                            static_cast<float>(c.walkableClimb),
                            static_cast<float>(c.walkableRadius),
                            static_cast<float>(c.maxEdgeLen),
                            c.maxSimplificationError,
                            static_cast<float>(c.minRegionArea),
                            static_cast<float>(c.mergeRegionArea),
                            static_cast<float>(c.maxVertsPerPoly),
                            static_cast<float>(c.tileSize),
                            static_cast<float>(c.borderSize),
                            c.detailSampleDist,
                            c.detailSampleMaxError,
                            s.agentHeight,
                            s.agentRadius,
                            s.agentMaxClimb,
                            kNavFloorDrop};
  const int grid[4] = {plan.tilesX, plan.tilesZ, plan.maxTiles, plan.maxPolysPerTile};
  const float bounds[6] = {t.boundsMin.x, t.boundsMin.y, t.boundsMin.z, t.boundsMax.x, t.boundsMax.y, t.boundsMax.z};
  int info[2] = {0, 0};
  impl->id = tg_nav_build(&geometry.vertices[0].x, static_cast<int>(geometry.vertices.size()), t.indices.data(),
                          static_cast<int>(t.areas.size()), t.areas.data(), t.obstacle.data(), t.plan.data(), config,
                          bounds, grid, info);
  if (!impl->id) {
    char* why = tg_nav_error();
    impl->error = why;
    std::free(why);
    return done();
  }
  impl->tiles = info[0];
  impl->polygons = info[1];
  impl->boundsMin = t.boundsMin;
  impl->boundsMax = t.boundsMax + Vec3(0.0f, s.agentHeight, 0.0f);
  return done();
}

// The module keeps its meshes to itself: the browser builds the city's at every start.
std::string NavMesh::Save() const { return {}; }

std::unique_ptr<NavMesh> NavMesh::Load(std::string_view, const NavMeshSettings&, std::string& error) {
  error = "this backend cannot load a saved mesh";
  return nullptr;
}

bool NavMesh::empty() const { return impl_->id == 0; }
const std::string& NavMesh::buildError() const { return impl_->error; }
const NavMeshSettings& NavMesh::settings() const { return impl_->settings; }
int NavMesh::tileCount() const { return impl_->tiles; }
int NavMesh::polygonCount() const { return impl_->polygons; }

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, NavHit& hit) const {
  hit = {};
  const Impl::Located at = impl_->Nearest(point, maxDistance);
  if (at.ref == 0) return false;
  hit = {at.point, at.distance, true};
  return true;
}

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
  for (int i = 0; i < n; ++i) path.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
  return path;
}

bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavHit& hit) const {
  hit = {};
  const Impl::Located start = impl_->Nearest(from, impl_->settings.agentHeight);
  if (start.ref == 0 || !Finite(to)) return false;
  const float in[6] = {start.point.x, start.point.y, start.point.z, to.x, to.y, to.z};
  float out[3];
  if (!tg_nav_raycast(impl_->id, start.ref, in, out)) return false;
  const Vec3 stop(out[0], out[1], out[2]);
  hit = {stop, glm::distance(start.point, stop), true};
  return true;
}

int NavMeshAccess::Id(const NavMesh& mesh) { return mesh.impl_->id; }

}  // namespace tg
