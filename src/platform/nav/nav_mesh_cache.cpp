#include "platform/nav/nav_mesh_cache.h"

#include <exception>

namespace tg {

NavMeshCache& NavMeshCache::Process() {
  static NavMeshCache cache;
  return cache;
}

std::shared_ptr<const NavMesh> NavMeshCache::GetOrBuild(const std::string& key,
                                                        const std::function<NavGeometry()>& makeGeometry,
                                                        const NavMeshSettings& settings) {
  auto it = meshes_.find(key);
  if (it != meshes_.end() && it->second->settings() == settings) return it->second;

  NavGeometry geometry;
  try {
    if (makeGeometry) geometry = makeGeometry();
  } catch (const std::exception&) {
    // A throwing builder gives an empty mesh now, and is asked again next time.
    ++builds_;
    return NavMesh::Build(NavGeometry{}, settings);
  }
  std::shared_ptr<const NavMesh> mesh = NavMesh::Build(geometry, settings);
  ++builds_;
  meshes_.insert_or_assign(key, mesh);
  return mesh;
}

int NavMeshCache::builds() const {
  return builds_;
}

size_t NavMeshCache::size() const {
  return meshes_.size();
}

void NavMeshCache::Clear() {
  meshes_.clear();
}

}  // namespace tg
