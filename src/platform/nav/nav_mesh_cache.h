#pragma once
// Navigation meshes kept for the whole process, so that a scene reload reuses the city's mesh
// instead of building it again. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/nav/nav_mesh.h"

namespace tg {

class NavMeshCache {
 public:
  // The one the game uses; lives until the process ends.
  static NavMeshCache& Process();

  // The mesh stored under key, built on a miss from makeGeometry() (called only then). Asking with
  // other settings than the stored mesh was built with builds again and replaces it. Never null: a
  // failed build is kept as an empty mesh too, since the same input would fail again.
  std::shared_ptr<const NavMesh> GetOrBuild(const std::string& key, const std::function<NavGeometry()>& makeGeometry,
                                            const NavMeshSettings& settings);

  // Builds done so far.
  int builds() const;
  size_t size() const;
  void Clear();

 private:
  std::map<std::string, std::shared_ptr<const NavMesh>, std::less<>> meshes_;
  int builds_ = 0;
};

}  // namespace tg
