/*
 * Holds a Detour mesh with its query object and answers nearest-point, path and ray questions on
 * it. Build makes the mesh from geometry, while Load reads the tiles Save wrote; both end in an
 * Impl, and query is set only after the steps before it succeeded. A failed Build still gives a
 * NavMesh, but one with no query. FindPath and Raycast first snap their points with Nearest and go
 * on only from a polygon it found, so they do not reach the missing query. The queries share that
 * one object and its search nodes.
 */
#include "platform/nav/nav_mesh.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <type_traits>

#include <DetourCommon.h>

#include "platform/nav/nav_bridge_table.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_mesh_core.h"

namespace tg {
namespace {

// Search nodes of one path query: enough for any way across a city. The browser's mesh uses the
// same.
constexpr int kMaxSearchNodes = nav_bridge::kMeshSearchNodes;
constexpr int kMaxPathPolys = nav_bridge::kMeshPathPolys;
// Detour stops writing at this many corners and still reports success, so a way with more turns
// comes back cut short.
constexpr int kMaxCorners = 512;

// The polygon point nearest in real distance among every polygon in a box around the centre.
// On a polygon Detour gives the point straight below or above; off it, the nearest border point.
class NearestPoint : public dtPolyQuery {
 public:
  NearestPoint(const dtNavMeshQuery& query, const Vec3& center) : query_(query), center_(center) {}

  void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
    // Detour hands the polygons over in batches, so the best so far is kept in members between
    // calls. A tie keeps the earlier one.
    for (int i = 0; i < count; ++i) {
      float closest[3];
      if (dtStatusFailed(query_.closestPointOnPoly(refs[i], ToDetour(center_), closest, nullptr))) continue;
      const Vec3 p = FromDetour(closest);
      const Vec3 d = p - center_;
      const float d2 = glm::dot(d, d);
      if (d2 < bestSquared_) {
        bestSquared_ = d2;
        best_ = p;
        ref_ = refs[i];
      }
    }
  }

  dtPolyRef ref() const { return ref_; }
  const Vec3& point() const { return best_; }
  float squaredDistance() const { return bestSquared_; }

 private:
  const dtNavMeshQuery& query_;
  Vec3 center_;
  Vec3 best_{0.0f};
  float bestSquared_ = FLT_MAX;
  // Stays 0, Detour's null reference, when the box held no polygon.
  dtPolyRef ref_ = 0;
};

// What Save writes ahead of the tiles.
struct SavedMesh {
  // Written as raw bytes, so a change to these fields or their order makes earlier saves
  // unreadable.
  dtNavMeshParams params;
  int32_t tiles;
  int32_t polygons;
  Vec3 boundsMin, boundsMax;
};

template <class T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
bool Take(std::string_view& in, T& value) {
  // Nothing is taken when too few bytes are left. The value is copied out because the bytes may
  // sit at any alignment.
  if (in.size() < sizeof value) return false;
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return true;
}

// The bytes Detour reads from a tile's data, as its addTile lays them out; a tile whose header
// claims more than its data holds would be read beyond its end.
int64_t TileBytesNeeded(const dtMeshHeader& h) {
  const auto part = [](int64_t size, int64_t count) {
    // Each part is rounded up to 4 bytes, so 6 take 8. A negative count becomes a size no tile can
    // have, yet small enough that all eight counted parts together cannot overflow.
    return count < 0 ? INT64_MAX / 16 : (size * count + 3) & ~int64_t{3};
  };
  return part(sizeof(dtMeshHeader), 1) + part(sizeof(float) * 3, h.vertCount) + part(sizeof(dtPoly), h.polyCount) +
         part(sizeof(dtLink), h.maxLinkCount) + part(sizeof(dtPolyDetail), h.detailMeshCount) +
         part(sizeof(float) * 3, h.detailVertCount) + part(4, h.detailTriCount) +
         part(sizeof(dtBVNode), h.bvNodeCount) + part(sizeof(dtOffMeshConnection), h.offMeshConCount);
}

}  // namespace

static_assert(std::is_same_v<dtPolyRef, NavMeshCore::Located::Ref>, "a polygon is named as the browser's are");

struct NavMesh::Impl final : NavMeshCore {
  // Declared before query, so it is destroyed after it: query holds a plain pointer to this mesh.
  DetourMeshPtr mesh;
  DetourQueryPtr query;
  dtQueryFilter filter;

  bool ready() const override { return query != nullptr; }

  Located Nearest(const Vec3& point, float radius) const override {
    if (!query) return {};
    return LocateNearest<dtPolyRef>(point, radius, boundsMin, boundsMax, [&](const NavNearestBox& box, Located& found) {
      NearestPoint nearest(*query, box.probe);
      // A failed search returns false; a box with no polygon in it returns true with ref 0.
      if (dtStatusFailed(query->queryPolygons(ToDetour(box.center), ToDetour(box.extents), &filter, &nearest)))
        return false;
      found.ref = nearest.ref();
      found.point = nearest.point();
      return true;
    });
  }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as unique_ptr needs for deleting it.
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& geometry, const NavMeshSettings& settings) {
  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
  try {
    DetourBuild build = BuildDetourMesh(geometry, settings);
    impl->error = std::move(build.error);
    if (build.mesh) {
      DetourQueryPtr query(dtAllocNavMeshQuery());
      if (query && dtStatusSucceed(query->init(build.mesh.get(), kMaxSearchNodes))) {
        // Moving the owner leaves the mesh at its address, so the pointer query took in init stays
        // good.
        impl->mesh = std::move(build.mesh);
        impl->query = std::move(query);
        impl->tiles = build.tiles;
        impl->polygons = build.polygons;
        impl->boundsMin = build.boundsMin;
        impl->boundsMax = build.boundsMax;
      } else {
        impl->error = "detour: query could not be made";
      }
    }
  } catch (const std::exception& e) {
    // Drops whatever was made, so running out of memory ends as any other failed build: no query
    // and a reason.
    impl->mesh.reset();
    impl->query.reset();
    impl->error = e.what();
  }
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

std::string NavMesh::Save() const {
  const Impl& m = *impl_;
  if (!m.query) return {};
  const dtNavMesh& mesh = *m.mesh;
  SavedMesh head{*mesh.getParams(), m.tiles, m.polygons, m.boundsMin, m.boundsMax};
  std::string out;
  Put(out, head);
  // In slot order, which is the order the build added them: loaded, every polygon keeps its id.
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh.getTile(i);
    // Slots without a tile are skipped. Each tile's size goes ahead of its bytes, so Load can find
    // the next one.
    if (!tile || !tile->header || tile->dataSize <= 0) continue;
    Put(out, static_cast<int32_t>(tile->dataSize));
    out.append(reinterpret_cast<const char*>(tile->data), static_cast<size_t>(tile->dataSize));
  }
  return out;
}

// Reads the header, then the tiles, and checks each tile's size against the bytes left before
// copying it. error is written only on failure; on an early return the mesh's owner frees the
// tiles already added.
std::unique_ptr<NavMesh> NavMesh::Load(std::string_view bytes, const NavMeshSettings& settings, std::string& error) {
  SavedMesh head{};
  if (!Take(bytes, head) || head.tiles <= 0 || head.tiles > head.params.maxTiles || head.params.maxPolys <= 0) {
    error = "not a saved navigation mesh";
    return nullptr;
  }
  DetourMeshPtr mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(&head.params))) {
    error = "detour: mesh could not be made";
    return nullptr;
  }
  int polygons = 0;
  for (int i = 0; i < head.tiles; ++i) {
    int32_t size = 0;
    if (!Take(bytes, size) || size < static_cast<int32_t>(sizeof(dtMeshHeader)) ||
        bytes.size() < static_cast<size_t>(size)) {
      error = "tile " + std::to_string(i) + " cut short";
      return nullptr;
    }
    dtMeshHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (TileBytesNeeded(header) > size || header.polyCount > head.params.maxPolys) {
      error = "tile " + std::to_string(i) + " claims more than it holds";
      return nullptr;
    }
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
    if (!data) {
      error = "out of memory";
      return nullptr;
    }
    std::memcpy(data, bytes.data(), static_cast<size_t>(size));
    bytes.remove_prefix(static_cast<size_t>(size));
    // Detour checks the tile's magic, its version and its place.
    if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      error = "detour refused tile " + std::to_string(i);
      return nullptr;
    }
    polygons += header.polyCount;
  }
  DetourQueryPtr query(dtAllocNavMeshQuery());
  // Bytes left over or a polygon total unlike the saved one mean the tiles are not the set Save
  // wrote.
  if (!bytes.empty() || polygons != head.polygons || !query ||
      dtStatusFailed(query->init(mesh.get(), kMaxSearchNodes))) {
    error = "the saved mesh does not add up";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
  impl->mesh = std::move(mesh);
  impl->query = std::move(query);
  impl->tiles = head.tiles;
  impl->polygons = polygons;
  impl->boundsMin = head.boundsMin;
  impl->boundsMax = head.boundsMax;
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

const NavMeshCore& NavMesh::core() const { return *impl_; }

// findPath gives only the polygons crossed; findStraightPath then turns that corridor into
// corners, three floats each, so corner 2 starts at float 6.
std::vector<Vec3> NavMesh::FindPath(const Vec3& from, const Vec3& to) const {
  const float snap = impl_->settings.agentHeight;
  const Impl::Located start = impl_->Nearest(from, snap);
  const Impl::Located end = impl_->Nearest(to, snap);
  if (start.ref == 0 || end.ref == 0) return {};

  dtNavMeshQuery& query = *impl_->query;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int polyCount = 0;
  if (dtStatusFailed(query.findPath(start.ref, end.ref, ToDetour(start.point), ToDetour(end.point), &impl_->filter,
                                    polys.data(), &polyCount, kMaxPathPolys)) ||
      polyCount == 0)
    return {};
  // On a partial way Detour clamps the goal to the last polygon reached.
  std::vector<float> corners(static_cast<size_t>(kMaxCorners) * 3);
  int cornerCount = 0;
  if (dtStatusFailed(query.findStraightPath(ToDetour(start.point), ToDetour(end.point), polys.data(), polyCount,
                                            corners.data(), nullptr, nullptr, &cornerCount, kMaxCorners)))
    return {};
  std::vector<Vec3> path;
  path.reserve(static_cast<size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i) path.push_back(FromDetour(&corners[static_cast<size_t>(i) * 3]));
  return path;
}

bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavHit& hit) const {
  hit = {};
  const Impl::Located start = impl_->Nearest(from, impl_->settings.agentHeight);
  // Nearest never sees to, so it is checked here.
  if (start.ref == 0 || !NavFinite(to)) return false;

  dtNavMeshQuery& query = *impl_->query;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int polyCount = 0;
  float t = 0.0f;
  float normal[3];
  if (dtStatusFailed(query.raycast(start.ref, ToDetour(start.point), ToDetour(to), &impl_->filter, &t, normal,
                                   polys.data(), &polyCount, kMaxPathPolys)) ||
      polyCount == 0)
    return false;
  if (t == FLT_MAX) return false;  // reached to
  // The walk is flat; the stop takes the height of the polygon it ended in.
  const Vec3 flatStop = start.point + (to - start.point) * t;
  // Starts as the flat stop, which is what remains if the height cannot be found. With to 10 away
  // and t 0.3, that is 3 along the line.
  Vec3 stop = flatStop;
  query.closestPointOnPoly(polys[static_cast<size_t>(polyCount - 1)], ToDetour(flatStop), &stop.x, nullptr);
  // The distance runs from the snapped start, not from the point passed in, and includes any
  // climb.
  hit = {stop, glm::distance(start.point, stop), true};
  return true;
}

// Lends the Detour objects without giving up ownership. Null for a failed build.
dtNavMesh* NavMeshAccess::Mesh(const NavMesh& mesh) { return mesh.impl_->mesh.get(); }
dtNavMeshQuery* NavMeshAccess::Query(const NavMesh& mesh) { return mesh.impl_->query.get(); }
const dtQueryFilter& NavMeshAccess::Filter(const NavMesh& mesh) { return mesh.impl_->filter; }

}  // namespace tg
