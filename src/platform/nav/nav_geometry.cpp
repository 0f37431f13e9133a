/*
 * Appends triangles to three arrays that must grow in step; ground rectangles and boxes are broken
 * down into quads, and every shape adds its own vertices, so neighbours share none.
 */
#include "platform/nav/nav_geometry.h"

namespace tg {

void NavGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, NavSurface surface) {
  const auto first = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {first, first + 1, first + 2});
  surfaces.push_back(surface);
}

void NavGeometry::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, NavSurface surface) {
  // Read before the insert, so the indices name this quad's own corners: with 8 vertices already
  // held, the triangles are 8, 9, 10 and 8, 10, 11.
  const auto first = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  surfaces.insert(surfaces.end(), 2, surface);
}

void NavGeometry::AddGroundQuad(const Vec3& center, const Vec2& size) {
  const float hx = size.x * 0.5f;
  const float hz = size.y * 0.5f;
  AddQuad(center + Vec3(-hx, 0, -hz), center + Vec3(-hx, 0, hz), center + Vec3(hx, 0, hz), center + Vec3(hx, 0, -hz),
          NavSurface::Ground);
}

void NavGeometry::AddBox(const Vec3& center, const Vec3& size, NavSurface surface) {
  const Vec3 lo = center - size * 0.5f;
  const Vec3 hi = center + size * 0.5f;
  // Corner i has hi.x when bit 0 is set, hi.y for bit 1, hi.z for bit 2.
  Vec3 p[8];
  for (int i = 0; i < 8; ++i) p[i] = Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
  // Corners go round the face, not in counting order: 0, 1, 2, 3 would cross the middle and leave
  // part of the face uncovered.
  AddQuad(p[0], p[1], p[3], p[2], surface);  // -z
  AddQuad(p[4], p[6], p[7], p[5], surface);  // +z
  AddQuad(p[0], p[2], p[6], p[4], surface);  // -x
  AddQuad(p[1], p[5], p[7], p[3], surface);  // +x
  AddQuad(p[0], p[4], p[5], p[1], surface);  // bottom
  AddQuad(p[2], p[3], p[7], p[6], surface);  // top
}

}  // namespace tg
