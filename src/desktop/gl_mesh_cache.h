#pragma once
// GPU copies of meshes, made on first use and kept while they are drawn. An entry holds its mesh alive,
// so the pointer it is keyed by cannot come back as a different mesh. Meshes are treated as immutable.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "platform/render/render.h"

namespace tg {

struct GlMesh {
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  // Whole triangles only. The buffer holds them twice: as given, then last to first (from element
  // indexCount on), for a pass that must meet equal depths in the other order.
  GLsizei indexCount = 0;
  // A sphere around every vertex, in the mesh's own space, for leaving out what the camera cannot see.
  Vec3 boundCentre{0.0f};
  float boundRadius = 0.0f;
  // A large mesh (the city's static part) also in runs of kRunTriangles consecutive triangles, each
  // with its own sphere, so that a single copy of it can be drawn only where it reaches into view.
  struct Run {
    Vec3 centre{0.0f};
    float radius = 0.0f;
  };
  static constexpr GLsizei kRunTriangles = 16;
  std::vector<Run> runs;  // empty for meshes of fewer than four runs
};

class GlMeshCache {
 public:
  // Entries not drawn for this many frames give their buffers back.
  static constexpr uint64_t kIdleFrames = 600;

  // The vertex attributes that come from the instance buffer start here; Get's VAOs have them enabled
  // with a divisor of 1, and the caller points them at the instance data before each draw.
  static constexpr GLuint kFirstInstanceAttribute = 3;
  static constexpr GLuint kInstanceAttributes = 8;  // model matrix (4), normal matrix (3), tint

  GlMeshCache() = default;
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;
  ~GlMeshCache();

  // Null for a mesh with nothing to draw or with indices past its vertices.
  const GlMesh* Get(const MeshRef& mesh, uint64_t frame);
  // Frees the entries idle since before frame - kIdleFrames.
  void Collect(uint64_t frame);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    MeshRef mesh;  // keeps the key's object alive
    GlMesh gl;     // all zero when the mesh cannot be drawn
    uint64_t lastUsed = 0;
  };
  static GlMesh Upload(const Mesh& mesh);
  static void Free(GlMesh& gl);

  std::unordered_map<const Mesh*, Entry> entries_;
};

}  // namespace tg
