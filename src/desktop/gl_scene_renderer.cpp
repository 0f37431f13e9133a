#include "desktop/gl_scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "desktop/gl_camera.h"
#include "desktop/gl_mesh_cache.h"
#include "desktop/gl_shader.h"
#include "platform/core/scene.h"
#include "platform/render/render.h"

namespace tg {
namespace {

// Lighting in the vertex stage is exact: every face has its own vertices and one normal. Fog goes
// per fragment, since distance is not linear across the large ground faces.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aTint;

uniform mat4 uViewProjection;
uniform vec4 uMaterialColor;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uUnlit;
uniform vec3 uCameraPosition;
uniform float uDrawnOver;
uniform float uCeiling;

out vec3 vWorldPosition;
out vec4 vColor;

void main() {
  vec4 world = PressedDown(aModel * vec4(aPosition, 1.0), uCeiling);
  vec3 n = aNormalMatrix * aNormal;
  float len = length(n);
  float diffuse = len > 1e-6 ? max(dot(n / len, -uSunDirection), 0.0) : 0.0;
  vec3 light = mix(uAmbient + uSunColor * diffuse, vec3(1.0), uUnlit);
  vec4 color = aColor * uMaterialColor * aTint;
  vColor = vec4(color.rgb * light, color.a);
  vWorldPosition = world.xyz;  // fogged where it stands
  gl_Position = uViewProjection * DrawnOver(world, uCameraPosition, uDrawnOver);
}
)";

constexpr const char* kFragmentShader = R"(
in vec3 vWorldPosition;
in vec4 vColor;

uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uTransparent;

layout(location = 0) out vec4 fragColor;

void main() {
  float d = distance(vWorldPosition, uCameraPosition);
  float fog = clamp((d - uFogStart) / max(uFogEnd - uFogStart, 1e-4), 0.0, 1.0);
  fragColor = vec4(mix(vColor.rgb, uFogColor, fog), mix(1.0, vColor.a, uTransparent));
}
)";

// One renderer's per-instance data, laid out as the instance attributes read it.
struct Instance {
  glm::mat4 model;
  glm::mat3 normalMatrix;
  glm::vec4 tint;
};
static_assert(sizeof(Instance) == 29 * sizeof(float));

struct Batch {
  const GlMesh* mesh = nullptr;
  const Mesh* meshKey = nullptr;
  const Material* material = nullptr;
  bool mirrored = false;  // negative determinant: its triangles wind the other way on screen
  size_t first = 0;       // into the frame's instance array
  size_t count = 0;
  bool reversed = false;  // instances and triangles last to first
  // A single copy of a mesh in runs (see GlMesh): only spans [firstSpan, +spanCount) of the frame's.
  bool spanned = false;
  size_t firstSpan = 0;
  size_t spanCount = 0;
};

// Consecutive elements of a mesh's index buffer.
struct Span {
  GLsizei first;
  GLsizei count;
};

// How much the transform stretches a sphere: its longest axis, so that the sphere holds the mesh
// however the object is scaled or sheared.
float LongestAxis(const glm::mat4& model) {
  return std::sqrt(std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                             glm::dot(Vec3(model[2]), Vec3(model[2]))}));
}

struct GroupKey {
  const Mesh* mesh;
  const Material* material;
  bool mirrored;
  bool operator==(const GroupKey&) const = default;
};
struct GroupKeyHash {
  size_t operator()(const GroupKey& k) const {
    return (std::hash<const void*>()(k.mesh) * 31u ^ std::hash<const void*>()(k.material)) + k.mirrored;
  }
};

// Transforms normals by the cofactor matrix: the inverse transpose up to a positive scale (the
// shader normalises), defined even for a zero scale, and the right way round for mirrored objects.
glm::mat3 NormalMatrix(const glm::mat4& model, bool mirrored) {
  const glm::mat3 m(model);
  glm::mat3 c(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
  return mirrored ? -c : c;
}

// The six planes of the view volume, each facing inward with a unit normal, from the combined
// view-projection matrix (a point p is inside a plane when dot(plane.xyz, p) + plane.w >= 0).
struct ViewVolume {
  std::array<Vec4, 6> planes;

  explicit ViewVolume(const glm::mat4& viewProjection) {
    const glm::mat4 rows = glm::transpose(viewProjection);
    for (int axis = 0; axis < 3; ++axis) {
      planes[static_cast<size_t>(2 * axis)] = rows[3] + rows[axis];
      planes[static_cast<size_t>(2 * axis + 1)] = rows[3] - rows[axis];
    }
    for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-20f);
  }

  // False only when the sphere lies wholly outside one plane; a sphere across the edge counts as seen.
  bool MaySee(const Vec3& centre, float radius) const {
    for (const Vec4& p : planes) {
      if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
  }
};

}  // namespace

struct GlSceneRenderer::Impl {
  Impl();
  ~Impl();
  void Collect(Scene& scene, const Vec3& cameraPosition, const ViewVolume& view);
  void DrawBatches(std::span<const Batch> batches, bool transparent, RenderStats* stats);

  GLuint program = 0;
  // Written in turn, one a frame, each grown when too small and otherwise overwritten in place: by
  // the time one comes round again the GPU is done with it, and no frame allocates.
  std::array<GLuint, 3> instanceBuffers{};
  std::array<size_t, 3> instanceCapacity{};
  GLint uViewProjection = -1, uMaterialColor = -1, uSunDirection = -1, uSunColor = -1, uAmbient = -1, uUnlit = -1,
        uDrawnOver = -1, uCeiling = -1, uCameraPosition = -1, uFogColor = -1, uFogStart = -1, uFogEnd = -1,
        uTransparent = -1;

  GlMeshCache meshes;
  uint64_t frame = 0;

  // Per-frame scratch, kept to reuse its storage.
  struct Transparent {
    const GlMesh* mesh;
    const Mesh* meshKey;
    const Material* material;
    bool mirrored;
    Instance instance;
    float distance2;
  };
  std::vector<Instance> instances;
  std::vector<Span> spans;
  std::vector<std::vector<Instance>> groupInstances;
  std::vector<Batch> opaque;
  // The first group seen, when its mesh surrounds the camera (the ground everything stands on): drawn
  // in two passes, so that its fragments under everything else are never shaded.
  bool groundHoldsCamera = false;
  bool groundLast = false;
  Batch groundReversed;
  std::vector<Batch> blended;
  std::vector<Transparent> transparent;
  std::unordered_map<GroupKey, size_t, GroupKeyHash> groupIndex;
};

GlSceneRenderer::Impl::Impl() {
  program = BuildGlProgram(std::string(kDrawnOverGlsl) + kVertexShader, kFragmentShader);
  auto at = [this](const char* name) { return glGetUniformLocation(program, name); };
  uViewProjection = at("uViewProjection");
  uMaterialColor = at("uMaterialColor");
  uSunDirection = at("uSunDirection");
  uSunColor = at("uSunColor");
  uAmbient = at("uAmbient");
  uUnlit = at("uUnlit");
  uDrawnOver = at("uDrawnOver");
  uCeiling = at("uCeiling");
  uCameraPosition = at("uCameraPosition");
  uFogColor = at("uFogColor");
  uFogStart = at("uFogStart");
  uFogEnd = at("uFogEnd");
  uTransparent = at("uTransparent");
  glGenBuffers(static_cast<GLsizei>(instanceBuffers.size()), instanceBuffers.data());
}

GlSceneRenderer::Impl::~Impl() {
  glDeleteBuffers(static_cast<GLsizei>(instanceBuffers.size()), instanceBuffers.data());
  glDeleteProgram(program);
}

void GlSceneRenderer::Impl::Collect(Scene& scene, const Vec3& cameraPosition, const ViewVolume& view) {
  for (auto& g : groupInstances) g.clear();
  groupIndex.clear();
  opaque.clear();
  blended.clear();
  transparent.clear();
  instances.clear();
  spans.clear();
  groundHoldsCamera = false;

  // Only what is active in the hierarchy, in the order it was added. The walk is bound by memory:
  // each renderer and its transform sit in objects of their own, so both are fetched ahead.
  const std::vector<Component*>& listed = scene.listedActive<MeshRenderer>();
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < std::min(kAhead, listed.size()); ++i) __builtin_prefetch(listed[i]);
  for (size_t i = 0; i < listed.size(); ++i) {
    if (i + 2 * kAhead < listed.size()) __builtin_prefetch(listed[i + 2 * kAhead]);
    if (i + kAhead < listed.size()) {
      const auto* t = reinterpret_cast<const char*>(&listed[i + kAhead]->transform());
      for (size_t line = 0; line < sizeof(Transform); line += 64) __builtin_prefetch(t + line);
    }
    MeshRenderer& r = *static_cast<MeshRenderer*>(listed[i]);
    if (!r.enabled || !r.mesh || !r.material) continue;
    const GlMesh* gl = meshes.Get(r.mesh, frame);
    if (!gl) continue;
    const glm::mat4 model = r.transform().localToWorld();
    const float scale = LongestAxis(model);
    const Vec3 centre(model * Vec4(gl->boundCentre, 1.0f));
    const float radius = gl->boundRadius * scale;
    if (!view.MaySee(centre, radius)) continue;
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
    const Instance instance{model, NormalMatrix(model, mirrored), r.tint};
    if (r.material->transparent) {
      const Vec3 d = Vec3(model[3]) - cameraPosition;
      transparent.push_back({gl, r.mesh.get(), r.material.get(), mirrored, instance, glm::dot(d, d)});
      continue;
    }
    // Groups keep the order they were first seen in, so equal-depth ties resolve the same every run.
    auto [it, added] = groupIndex.try_emplace(GroupKey{r.mesh.get(), r.material.get(), mirrored}, opaque.size());
    if (added) {
      opaque.push_back({gl, r.mesh.get(), r.material.get(), mirrored, 0, 0});
      if (groupInstances.size() < opaque.size()) groupInstances.emplace_back();
    }
    groupInstances[it->second].push_back(instance);
    if (it->second == 0 && glm::distance(centre, cameraPosition) < radius) groundHoldsCamera = true;
  }

  for (size_t g = 0; g < opaque.size(); ++g) {
    opaque[g].first = instances.size();
    opaque[g].count = groupInstances[g].size();
    instances.insert(instances.end(), groupInstances[g].begin(), groupInstances[g].end());
  }
  // A single copy of a mesh in runs: only the runs reaching into view, in their order.
  for (Batch& b : opaque) {
    if (b.count != 1 || b.mesh->runs.empty()) continue;
    const glm::mat4& model = instances[b.first].model;
    const float scale = LongestAxis(model);
    b.spanned = true;
    b.firstSpan = spans.size();
    constexpr GLsizei kRunIndices = GlMesh::kRunTriangles * 3;
    constexpr GLsizei kGapIndices = 4 * kRunIndices;
    for (size_t k = 0; k < b.mesh->runs.size(); ++k) {
      const GlMesh::Run& run = b.mesh->runs[k];
      if (!view.MaySee(Vec3(model * Vec4(run.centre, 1.0f)), run.radius * scale)) continue;
      const GLsizei first = static_cast<GLsizei>(k) * kRunIndices;
      const GLsizei count = std::min(kRunIndices, b.mesh->indexCount - first);
      // A short gap is drawn through: a few triangles outside the view cost less than another draw.
      if (spans.size() > b.firstSpan && first - (spans.back().first + spans.back().count) <= kGapIndices)
        spans.back().count = first + count - spans.back().first;
      else
        spans.push_back({first, count});
    }
    b.spanCount = spans.size() - b.firstSpan;
  }
  // The second pass repeats the ground's vertex work on the main thread; it pays only while the
  // ground is small beside what stands on it (the game's view), not from high above the whole city.
  auto triangles = [this](const Batch& b) {
    size_t n = b.spanned ? 0 : static_cast<size_t>(b.mesh->indexCount) / 3;
    for (size_t k = 0; b.spanned && k < b.spanCount; ++k) n += static_cast<size_t>(spans[b.firstSpan + k].count) / 3;
    return n * b.count;
  };
  size_t standing = 0;
  for (size_t g = 1; g < opaque.size(); ++g) standing += triangles(opaque[g]);
  groundLast = groundHoldsCamera && opaque.size() > 1 && 4 * triangles(opaque.front()) <= standing;
  if (groundLast) {
    groundReversed = opaque.front();
    groundReversed.reversed = true;
    groundReversed.first = instances.size();
    instances.insert(instances.end(), groupInstances[0].rbegin(), groupInstances[0].rend());
  }

  // Far to near, one instance at a time; neighbours that share mesh and material still go in one draw.
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const Transparent& a, const Transparent& b) { return a.distance2 > b.distance2; });
  for (const Transparent& t : transparent) {
    if (blended.empty() || blended.back().meshKey != t.meshKey || blended.back().material != t.material ||
        blended.back().mirrored != t.mirrored)
      blended.push_back({t.mesh, t.meshKey, t.material, t.mirrored, instances.size(), 0});
    instances.push_back(t.instance);
    ++blended.back().count;
  }
}

void GlSceneRenderer::Impl::DrawBatches(std::span<const Batch> batches, bool blendedPass, RenderStats* stats) {
  glUniform1f(uTransparent, blendedPass ? 1.0f : 0.0f);
  constexpr auto kStride = static_cast<GLsizei>(sizeof(Instance));
  for (const Batch& b : batches) {
    glBindVertexArray(b.mesh->vao);
    const size_t base = b.first * sizeof(Instance);
    auto attribute = [&](GLuint slot, GLint size, size_t offset) {
      glVertexAttribPointer(GlMeshCache::kFirstInstanceAttribute + slot, size, GL_FLOAT, GL_FALSE, kStride,
                            reinterpret_cast<const void*>(base + offset));
    };
    for (GLuint c = 0; c < 4; ++c) attribute(c, 4, offsetof(Instance, model) + c * sizeof(glm::vec4));
    for (GLuint c = 0; c < 3; ++c) attribute(4 + c, 3, offsetof(Instance, normalMatrix) + c * sizeof(glm::vec3));
    attribute(7, 4, offsetof(Instance, tint));

    // The view mirrors x (see ViewMatrix), so outside faces, counter-clockwise in the world, are clockwise
    // on screen; a mirrored object flips them back.
    glFrontFace(b.mirrored ? GL_CCW : GL_CW);
    glUniform4fv(uMaterialColor, 1, glm::value_ptr(b.material->color));
    glUniform1f(uUnlit, b.material->unlit ? 1.0f : 0.0f);
    glUniform1f(uDrawnOver, b.material->drawnOver);
    glUniform1f(uCeiling, CeilingUniform(b.material->ceiling));
    // The reversed copy of elements [first, first + count) starts at 2 * indexCount - first - count.
    GLsizei drawn = 0;
    auto draw = [&](Span span) {
      const GLsizei at = b.reversed ? 2 * b.mesh->indexCount - span.first - span.count : span.first;
      glDrawElementsInstanced(GL_TRIANGLES, span.count, GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(static_cast<size_t>(at) * sizeof(uint32_t)),
                              static_cast<GLsizei>(b.count));
      drawn += span.count;
    };
    if (!b.spanned) {
      draw({0, b.mesh->indexCount});
    } else {
      const std::span<const Span> parts = std::span(spans).subspan(b.firstSpan, b.spanCount);
      if (b.reversed)
        std::for_each(parts.rbegin(), parts.rend(), draw);
      else
        std::for_each(parts.begin(), parts.end(), draw);
    }
    if (!stats || drawn == 0) continue;
    ++stats->drawCalls;
    stats->triangles += drawn / 3 * static_cast<int>(b.count);
  }
}

GlSceneRenderer::GlSceneRenderer() : impl_(std::make_unique<Impl>()) {}
GlSceneRenderer::~GlSceneRenderer() = default;

size_t GlSceneRenderer::cachedMeshCount() const { return impl_->meshes.size(); }

RenderStats GlSceneRenderer::Draw(Scene& scene, int width, int height) {
  RenderStats stats;
  if (width <= 0 || height <= 0) return stats;
  Impl& s = *impl_;
  ++s.frame;
  if (s.frame % 60 == 0) s.meshes.Collect(s.frame);

  Camera* camera = ActiveCamera(scene);
  const Lighting* lighting = nullptr;
  scene.ForEach<Lighting>([&](Lighting& l) {
    if (!lighting && l.isActiveAndEnabled()) lighting = &l;
  });
  static const Lighting kDefaultLighting;
  static const Camera kDefaultCamera;
  const Lighting& light = lighting ? *lighting : kDefaultLighting;

  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const Vec4 clear = camera ? camera->clearColor : kDefaultCamera.clearColor;
  glClearColor(clear.x, clear.y, clear.z, clear.w);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera) return stats;

  camera->aspect = static_cast<float>(width) / static_cast<float>(height);
  const Vec3 cameraPosition = camera->transform().position();
  const glm::mat4 viewProjection = ProjectionMatrix(*camera, width, height) * ViewMatrix(camera->transform());
  s.Collect(scene, cameraPosition, ViewVolume(viewProjection));
  if (s.instances.empty()) return stats;

  const size_t ring = s.frame % s.instanceBuffers.size();
  const size_t bytes = s.instances.size() * sizeof(Instance);
  glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuffers[ring]);
  if (bytes > s.instanceCapacity[ring]) {
    s.instanceCapacity[ring] = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.instanceCapacity[ring]), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), s.instances.data());

  glUseProgram(s.program);
  glUniformMatrix4fv(s.uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(s.uCameraPosition, 1, glm::value_ptr(cameraPosition));
  const Vec3 sun = Normalize(light.sunDirection);
  glUniform3fv(s.uSunDirection, 1, glm::value_ptr(sun));
  glUniform3fv(s.uSunColor, 1, glm::value_ptr(light.sunColor));
  glUniform3fv(s.uAmbient, 1, glm::value_ptr(light.ambient));
  glUniform3fv(s.uFogColor, 1, glm::value_ptr(light.fogColor));
  glUniform1f(s.uFogStart, light.fogStart);
  glUniform1f(s.uFogEnd, light.fogEnd);

  // Only outside faces: a closed transparent mesh blends once, and llvmpipe fills half as much.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  const std::span<const Batch> opaque(s.opaque);
  if (s.groundLast) {
    // The ground's depth first, as if drawn first; the rest hides what it may; then its colour where
    // its depth is still the nearest, last to first so that equal depths resolve as ever (the first wins).
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    s.DrawBatches(opaque.first(1), false, nullptr);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    s.DrawBatches(opaque.subspan(1), false, &stats);
    glDepthFunc(GL_EQUAL);
    s.DrawBatches(std::span(&s.groundReversed, 1), false, &stats);
    glDepthFunc(GL_LESS);
  } else {
    s.DrawBatches(opaque, false, &stats);
  }

  if (!s.blended.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    s.DrawBatches(s.blended, true, &stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  return stats;
}

}  // namespace tg
