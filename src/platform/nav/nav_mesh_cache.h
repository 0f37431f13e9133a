#pragma once
// Navigation meshes kept for the whole process, so that a scene reload reuses the city's mesh
// instead of building it again; and, once given a directory, kept in files there across
// processes, so that a start loads the mesh instead of building it. Main thread only.
#include <filesystem>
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
  // With a directory set, a miss first reads the key's file there: it serves only when it was
  // saved from the same geometry and settings and reads back whole; else the mesh is built and
  // the file written anew (a failed write only costs the next start a build).
  std::shared_ptr<const NavMesh> GetOrBuild(const std::string& key, const std::function<NavGeometry()>& makeGeometry,
                                            const NavMeshSettings& settings);

  // Where meshes are kept between processes; empty (the default) for memory only. The directory
  // must exist; nothing is read or written until the next miss.
  void KeepFilesIn(std::filesystem::path dir);
  // The file a key's mesh is kept in (inside the directory given to KeepFilesIn).
  std::filesystem::path FileFor(const std::string& key) const;

  // Builds done so far.
  int builds() const;
  // Meshes read from their files so far.
  int loads() const;
  // Why the last file could not be used or written; empty when it was.
  const std::string& fileProblem() const;
  size_t size() const;
  void Clear();

 private:
  std::shared_ptr<const NavMesh> FromFile(const std::string& key, const std::string& inputs,
                                          const NavMeshSettings& settings);
  void ToFile(const std::string& key, const std::string& inputs, const NavMesh& mesh);

  std::map<std::string, std::shared_ptr<const NavMesh>, std::less<>> meshes_;
  std::filesystem::path dir_;
  std::string fileProblem_;
  int builds_ = 0;
  int loads_ = 0;
};

}  // namespace tg
