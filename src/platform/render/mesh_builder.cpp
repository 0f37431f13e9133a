/*
 * Builds flat-shaded geometry by appending vertices and indices to the one mesh a builder owns.
 * The solid shapes work out their corners in local space, move them through the transform, and
 * hand each side to Face together with a transformed point inside the solid. Face takes the normal
 * and winding from the moved corners, so stretched or mirrored transforms need no special care
 * there. Merge copies finished vertices instead, so it has to correct normals and winding itself.
 * Indices are offset by the vertex count before each append, which lets parts pile up in any
 * order.
 */
#include "platform/render/mesh_builder.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace tg {
namespace {

constexpr float kTau = 6.28318530718f;

// The w of 1 makes the translation count; the resulting w is dropped, so transforms must be
// affine, not projective.
Vec3 Apply(const glm::mat4& m, const Vec3& p) { return Vec3(m * Vec4(p, 1.0f)); }

}  // namespace

glm::mat4 Translate(const Vec3& offset) { return glm::translate(glm::mat4(1.0f), offset); }

// Each glm call multiplies on the right, so a point is scaled first, then turned, then moved: with
// offset (5,0,0), scale (2,1,1) and a quarter turn, (1,0,0) becomes (2,0,0), then (0,0,-2), then
// (5,0,-2).
glm::mat4 Place(const Vec3& offset, const Vec3& scale, float yawRadians) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), offset);
  if (yawRadians != 0.0f) m = glm::rotate(m, yawRadians, Vec3(0, 1, 0));
  return glm::scale(m, scale);
}

MeshBuilder& MeshBuilder::Triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec4& color) {
  const Vec3 n = Normalize(glm::cross(b - a, c - a));
  const auto first = static_cast<uint32_t>(mesh_.vertices.size());
  mesh_.vertices.push_back({a, n, color});
  mesh_.vertices.push_back({b, n, color});
  mesh_.vertices.push_back({c, n, color});
  mesh_.indices.insert(mesh_.indices.end(), {first, first + 1, first + 2});
  return *this;
}

MeshBuilder& MeshBuilder::Face(const Vec3* corners, int count, const Vec3& inside, const Vec4& color) {
  if (count < 3) return *this;
  Vec3 centre(0.0f);
  for (int i = 0; i < count; ++i) centre += corners[i];
  centre /= static_cast<float>(count);
  // Near-collinear leading corners give a cross product too short to trust, so later corners are
  // tried against the same first edge. Corners 0 and 1 must therefore differ.
  Vec3 n = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
  for (int i = 3; i < count && glm::dot(n, n) < 1e-12f; ++i)
    n = glm::cross(corners[1] - corners[0], corners[i] - corners[0]);
  // A normal pointing towards the inside point means the corners run clockwise seen from outside;
  // normal and corner order are then reversed together, so that winding and shading agree.
  const bool flip = glm::dot(n, centre - inside) < 0.0f;
  if (flip) n = -n;
  n = Normalize(n);
  // A fan over the corners, all sharing the face normal.
  const auto first = static_cast<uint32_t>(mesh_.vertices.size());
  for (int i = 0; i < count; ++i) mesh_.vertices.push_back({corners[flip ? count - 1 - i : i], n, color});
  // Five corners give (0,1,2), (0,2,3), (0,3,4); a fan like this covers the face correctly only if
  // it is convex.
  for (int i = 1; i + 1 < count; ++i)
    mesh_.indices.insert(mesh_.indices.end(),
                         {first, first + static_cast<uint32_t>(i), first + static_cast<uint32_t>(i + 1)});
  return *this;
}

MeshBuilder& MeshBuilder::Box(const glm::mat4& transform, const Vec3& size, const Vec4& color) {
  const Vec3 h = size * 0.5f;
  Vec3 p[8];
  // Bits 0, 1 and 2 of the index choose the positive side in x, y and z: corner 5 is (+x, -y, +z).
  for (int i = 0; i < 8; ++i) p[i] = Apply(transform, Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
  const Vec3 inside = Apply(transform, Vec3(0.0f));
  // Each row walks around its face's edge; 0, 1, 2, 3 would cross over itself.
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
  for (const auto& f : faces) {
    const Vec3 q[4] = {p[f[0]], p[f[1]], p[f[2]], p[f[3]]};
    Face(q, 4, inside, color);
  }
  return *this;
}

MeshBuilder& MeshBuilder::Block(const glm::mat4& transform, const Vec3& size, const Vec4& color) {
  // The lift is multiplied on the right, so it happens in local space and follows the transform's
  // scale and rotation.
  return Box(transform * Translate(Vec3(0.0f, size.y * 0.5f, 0.0f)), size, color);
}

// Makes two slopes and two gables but no underside.
MeshBuilder& MeshBuilder::Roof(const glm::mat4& transform, const Vec3& size, const Vec4& color) {
  const float hx = size.x * 0.5f, hz = size.z * 0.5f;
  const Vec3 a = Apply(transform, {-hx, 0, -hz}), b = Apply(transform, {hx, 0, -hz});
  const Vec3 c = Apply(transform, {hx, 0, hz}), d = Apply(transform, {-hx, 0, hz});
  const Vec3 r0 = Apply(transform, {-hx, size.y, 0}), r1 = Apply(transform, {hx, size.y, 0});
  const Vec3 inside = Apply(transform, {0, size.y * 0.3f, 0});
  const Vec3 slopeFront[4] = {a, b, r1, r0}, slopeBack[4] = {d, c, r1, r0};
  const Vec3 gableLeft[3] = {a, d, r0}, gableRight[3] = {b, c, r1};
  Face(slopeFront, 4, inside, color);
  Face(slopeBack, 4, inside, color);
  Face(gableLeft, 3, inside, color);
  Face(gableRight, 3, inside, color);
  return *this;
}

MeshBuilder& MeshBuilder::Cylinder(const glm::mat4& transform, float radius, float height, int sides,
                                   const Vec4& color) {
  return Cone(transform, radius, height, sides, color, radius);
}

MeshBuilder& MeshBuilder::Cone(const glm::mat4& transform, float radius, float height, int sides, const Vec4& color,
                               float topRadius) {
  if (sides < 3) sides = 3;
  std::vector<Vec3> bottom(static_cast<size_t>(sides)), top(static_cast<size_t>(sides));
  for (int i = 0; i < sides; ++i) {
    // Corners lie on the radius, starting at +x; with 4 sides they fall on the axes, so the base
    // sits diagonally unless the transform turns it.
    const float a = kTau * static_cast<float>(i) / static_cast<float>(sides);
    const Vec3 dir(std::cos(a), 0.0f, std::sin(a));
    bottom[static_cast<size_t>(i)] = Apply(transform, dir * radius);
    top[static_cast<size_t>(i)] = Apply(transform, dir * topRadius + Vec3(0, height, 0));
  }
  const Vec3 inside = Apply(transform, Vec3(0, height * 0.4f, 0));
  const Vec3 apex = Apply(transform, Vec3(0, height, 0));
  for (int i = 0; i < sides; ++i) {
    // The modulo joins the last side back to corner 0.
    const size_t j = static_cast<size_t>((i + 1) % sides), k = static_cast<size_t>(i);
    if (topRadius > 0.0f) {
      const Vec3 side[4] = {bottom[k], bottom[j], top[j], top[k]};
      Face(side, 4, inside, color);
    } else {
      // With no top radius the upper corners would coincide, so each side is a single triangle and
      // no top cap is made.
      const Vec3 side[3] = {bottom[k], bottom[j], apex};
      Face(side, 3, inside, color);
    }
  }
  Face(bottom.data(), sides, inside, color);
  if (topRadius > 0.0f) Face(top.data(), sides, inside, color);
  return *this;
}

MeshBuilder& MeshBuilder::Quad(const glm::mat4& transform, const Vec2& size, const Vec4& color) {
  const float hx = size.x * 0.5f, hz = size.y * 0.5f;
  const Vec3 q[4] = {Apply(transform, {-hx, 0, -hz}), Apply(transform, {hx, 0, -hz}), Apply(transform, {hx, 0, hz}),
                     Apply(transform, {-hx, 0, hz})};
  // The point one unit below in local space makes the face look along the transform's up. The
  // corners as listed give a downward normal, so under a plain transform Face reverses them.
  return Face(q, 4, Apply(transform, {0, -1, 0}), color);
}

MeshBuilder& MeshBuilder::Merge(const Mesh& other, const glm::mat4& transform, const Vec4& color) {
  // The inverse transpose keeps normals perpendicular to their surfaces under uneven scale; the
  // transform must be invertible.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  const auto first = static_cast<uint32_t>(mesh_.vertices.size());
  for (const Vertex& v : other.vertices)
    mesh_.vertices.push_back({Apply(transform, v.position), Normalize(normalMatrix * v.normal), v.color * color});
  // A mirroring transform turns the triangles inside out unless their winding is turned back.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
  // Leftover indices that do not fill a triangle are ignored.
  for (size_t t = 0; t + 2 < other.indices.size(); t += 3) {
    const uint32_t a = other.indices[t], b = other.indices[t + 1], c = other.indices[t + 2];
    mesh_.indices.insert(mesh_.indices.end(), {first + a, first + (mirrored ? c : b), first + (mirrored ? b : c)});
  }
  return *this;
}

}  // namespace tg
