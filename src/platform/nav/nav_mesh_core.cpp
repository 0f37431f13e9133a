// NavMesh's queries that read the same on either backend.
#include "platform/nav/nav_mesh_core.h"

#include "platform/nav/nav_mesh.h"

namespace tg {

bool NavMesh::empty() const { return !core().ready(); }
const std::string& NavMesh::buildError() const { return core().error; }
const NavMeshSettings& NavMesh::settings() const { return core().settings; }
int NavMesh::tileCount() const { return core().tiles; }
int NavMesh::polygonCount() const { return core().polygons; }

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, NavHit& hit) const {
  // Cleared first, so a miss never leaves an earlier answer in hit.
  hit = {};
  const NavMeshCore::Located at = core().Nearest(point, maxDistance);
  // Ref 0 stands for every way of finding nothing, including a negative or NaN maxDistance, which
  // LocateNearest turns down before asking the backend.
  if (at.ref == 0) return false;
  hit = {at.point, at.distance, true};
  return true;
}

}  // namespace tg
