/*
 * Uploads a mesh to GL the first time it is asked for and keeps it until it has gone unused for
 * kIdleFrames. Get stamps the entry with the caller's frame number, and Collect compares those
 * stamps with the frame it is given, so both need the same rising counter. Upload also computes
 * bounding spheres and stores the triangles in two orders. A vao of 0 marks a mesh that has
 * nothing to draw.
 */
#include "desktop/gl_mesh_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace tg {

// Deletes GL objects, so the context that made them must still be current.
GlMeshCache::~GlMeshCache() {
  for (auto& [key, entry] : entries_) Free(entry.gl);
}

const GlMesh* GlMeshCache::Get(const MeshRef& mesh, uint64_t frame) {
  // The key is the mesh's address and the upload happens only when the entry is new: later changes
  // to the same mesh's vertices or indices do not reach the GPU while the entry lives.
  auto [it, added] = entries_.try_emplace(mesh.get());
  Entry& entry = it->second;
  if (added) {
    entry.mesh = mesh;
    entry.gl = Upload(*mesh);
  }
  entry.lastUsed = frame;
  // A failed upload stays in the cache as well, so a broken mesh is checked and reported once
  // rather than at every call.
  return entry.gl.vao ? &entry.gl : nullptr;
}

void GlMeshCache::Collect(uint64_t frame) {
  // The counter is unsigned: without this test the subtraction below would wrap to a huge number
  // early on, and every entry would look idle.
  if (frame < kIdleFrames) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.lastUsed < frame - kIdleFrames) {
      Free(it->second.gl);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

GlMesh GlMeshCache::Upload(const Mesh& mesh) {
  if (mesh.indices.empty() || mesh.vertices.empty()) return {};
  // Checked before any GL object is created, so returning early leaves nothing to delete.
  for (uint32_t index : mesh.indices) {
    // The GPU would read past the buffer; a broken mesh is left out rather than risk the driver.
    if (index >= mesh.vertices.size()) {
      std::fprintf(stderr, "renderer: mesh \"%s\" has an index past its vertices; not drawn\n", mesh.name.c_str());
      return {};
    }
  }
  GlMesh gl;
  // The box's centre, not the tightest sphere: close enough for culling, and one pass.
  Vec3 low(mesh.vertices.front().position), high(low);
  for (const Vertex& v : mesh.vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  // Vertices spanning (0, 0, 0) to (2, 4, 0) give the centre (1, 2, 0). The radius then reaches to
  // the farthest real vertex, so the sphere holds all of them.
  gl.boundCentre = 0.5f * (low + high);
  for (const Vertex& v : mesh.vertices)
    gl.boundRadius = std::max(gl.boundRadius, glm::distance(v.position, gl.boundCentre));
  const size_t runIndices = static_cast<size_t>(GlMesh::kRunTriangles) * 3;
  // Long meshes also get a sphere for each stretch of kRunTriangles triangles; below four full
  // stretches runs stays empty. The last run may be shorter, and one or two leftover indices
  // belong to none.
  if (mesh.indices.size() >= 4 * runIndices) {
    for (size_t first = 0; first + 3 <= mesh.indices.size(); first += runIndices) {
      const size_t end = std::min(first + runIndices, mesh.indices.size() - mesh.indices.size() % 3);
      Vec3 runLow(mesh.vertices[mesh.indices[first]].position), runHigh(runLow);
      for (size_t i = first; i < end; ++i) {
        runLow = glm::min(runLow, mesh.vertices[mesh.indices[i]].position);
        runHigh = glm::max(runHigh, mesh.vertices[mesh.indices[i]].position);
      }
      GlMesh::Run run{0.5f * (runLow + runHigh), 0.0f};
      for (size_t i = first; i < end; ++i)
        run.radius = std::max(run.radius, glm::distance(mesh.vertices[mesh.indices[i]].position, run.centre));
      gl.runs.push_back(run);
    }
  }
  glGenVertexArrays(1, &gl.vao);
  glGenBuffers(1, &gl.vertexBuffer);
  glGenBuffers(1, &gl.indexBuffer);
  // The vertex array records the attribute setup and the index buffer bound below, so it has to be
  // bound first.
  glBindVertexArray(gl.vao);

  glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
               GL_STATIC_DRAW);
  // Three floats of position, three of normal and four of colour, with no padding; the attribute
  // calls below rely on this layout.
  static_assert(sizeof(Vertex) == 10 * sizeof(float));
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, color)));
  // Divisor 1 advances these attributes once per instance. No buffer is attached to them here, so
  // a draw must either supply one or switch them off, as GlIdPass does.
  for (GLuint a = 0; a < kInstanceAttributes; ++a) {
    glEnableVertexAttribArray(kFirstInstanceAttribute + a);
    glVertexAttribDivisor(kFirstInstanceAttribute + a, 1);
  }

  // The triangles as given, then the same triangles last to first (each keeps its corner order).
  const size_t whole = mesh.indices.size() - mesh.indices.size() % 3;
  // The length of one copy, although the buffer holds two; the reversed copy starts right after
  // this many indices.
  gl.indexCount = static_cast<GLsizei>(whole);
  std::vector<uint32_t> indices(mesh.indices.begin(), mesh.indices.begin() + static_cast<ptrdiff_t>(whole));
  indices.reserve(2 * whole);
  // Indices 0 1 2 3 4 5 are followed by 3 4 5 0 1 2. Keeping the corner order within a triangle
  // keeps its winding, and so which side is culled.
  for (size_t t = whole; t >= 3; t -= 3)
    for (size_t k = t - 3; k < t; ++k) indices.push_back(mesh.indices[k]);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  // The vertex array is released first, so that later index buffer bindings do not change what it
  // recorded.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return gl;
}

void GlMeshCache::Free(GlMesh& gl) {
  if (!gl.vao) return;
  glDeleteVertexArrays(1, &gl.vao);
  glDeleteBuffers(1, &gl.vertexBuffer);
  glDeleteBuffers(1, &gl.indexBuffer);
  // Resetting to an empty GlMesh turns a second Free of the same one into a no-op.
  gl = {};
}

}  // namespace tg
