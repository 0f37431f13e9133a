// NavMesh over the page's navigation module (nav_bridge.js). The geometry is cleaned and the
// settings turned into Recast's units here, exactly as the native builder does; the module then
// builds the tiles with the same Recast steps and answers the queries.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/nav/nav_mesh.h"
#include "platform/web/nav_web_internal.h"

namespace tg {
namespace {

constexpr int kMaxCorners = 512;
constexpr int kRefIndexBits = 22;
constexpr int kMinPolyBits = 10;
constexpr float kMinFootprintUp = 1e-3f;
constexpr float kFloorDrop = 0.99f;
constexpr unsigned char kWalkableArea = 63;
constexpr int kMaxVertsPerPoly = 6;
constexpr float kSpanMaxHeight = 8191.0f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string CheckSettings(const NavMeshSettings& s) {
  const float values[] = {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                          s.agentMaxSlope, s.minRegionArea, s.mergeRegionArea, s.edgeMaxLength,
                          s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError};
  for (float v : values)
    if (!std::isfinite(v) || v < 0.0f) return "settings: negative or non-finite value";
  if (s.cellSize <= 0.0f || s.cellHeight <= 0.0f || s.agentHeight <= 0.0f)
    return "settings: cell size, cell height and agent height must be positive";
  if (s.agentMaxSlope >= 90.0f) return "settings: slope must be below 90 degrees";
  if (s.vertsPerPoly < 3 || s.vertsPerPoly > kMaxVertsPerPoly) return "settings: 3 to 6 corners per polygon";
  if (s.tileSize < 16 || s.tileSize > 1024) return "settings: tile size must be 16 to 1024 cells";
  return {};
}

struct Triangles {
  std::vector<int> indices;
  std::vector<unsigned char> areas, obstacle;
  std::vector<float> plan;  // minX, minZ, maxX, maxZ per triangle
  Vec3 boundsMin{INFINITY}, boundsMax{-INFINITY};
  bool anyGround = false;
};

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
    t.areas.push_back(ground && up >= minUp ? kWalkableArea : 0);
    t.obstacle.push_back(!ground && up > kMinFootprintUp ? 1 : 0);
    t.plan.insert(t.plan.end(), {std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}), std::max({a.x, b.x, c.x}),
                                 std::max({a.z, b.z, c.z})});
    t.boundsMin = glm::min(t.boundsMin, glm::min(a, glm::min(b, c)));
    t.boundsMax = glm::max(t.boundsMax, glm::max(a, glm::max(b, c)));
    t.anyGround = t.anyGround || t.areas.back() == kWalkableArea;
  }
  return t;
}

int CeilLog2(unsigned n) {
  int bits = 0;
  while ((1u << bits) < n) ++bits;
  return bits;
}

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
  if (impl->error = CheckSettings(s); !impl->error.empty()) return done();
  if (geometry.empty()) {
    impl->error = "no geometry";
    return done();
  }
  const Triangles t = CleanTriangles(geometry, s);
  if (!t.anyGround) {
    impl->error = "no walkable ground triangle";
    return done();
  }
  const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  const float cell2 = s.cellSize * s.cellSize;
  const float config[20] = {s.cellSize,
                            s.cellHeight,
                            std::ceil(s.agentHeight / s.cellHeight),
                            std::floor(s.agentMaxClimb / s.cellHeight),
                            static_cast<float>(walkableRadius),
                            static_cast<float>(static_cast<int>(s.edgeMaxLength / s.cellSize)),
                            s.edgeMaxError / s.cellSize,
                            static_cast<float>(static_cast<int>(s.minRegionArea / cell2)),
                            static_cast<float>(static_cast<int>(s.mergeRegionArea / cell2)),
                            static_cast<float>(s.vertsPerPoly),
                            static_cast<float>(s.tileSize),
                            static_cast<float>(walkableRadius + 3),
                            s.detailSampleDistance < s.cellSize ? 0.0f : s.detailSampleDistance,
                            s.detailSampleMaxError,
                            s.agentHeight,
                            s.agentRadius,
                            s.agentMaxClimb,
                            kFloorDrop};
  const double tileWidth = static_cast<double>(s.tileSize) * s.cellSize;
  const Vec3 extent = t.boundsMax - t.boundsMin;
  const double tilesX = std::max(1.0, std::ceil(static_cast<double>(extent.x) / tileWidth));
  const double tilesZ = std::max(1.0, std::ceil(static_cast<double>(extent.z) / tileWidth));
  if (!(tilesX * tilesZ <= std::ldexp(1.0, kRefIndexBits - kMinPolyBits))) {
    impl->error = "area too large for the cell and tile size";
    return done();
  }
  if (!(extent.y / s.cellHeight < kSpanMaxHeight)) {
    impl->error = "geometry too tall for the cell height";
    return done();
  }
  const int tileBits = CeilLog2(static_cast<unsigned>(tilesX * tilesZ));
  const int grid[4] = {static_cast<int>(tilesX), static_cast<int>(tilesZ), 1 << tileBits, 1 << (kRefIndexBits - tileBits)};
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
