#pragma once
// The triangles a navigation mesh is built from. Ground is where agents may walk; obstacles
// (building walls and roofs) are never walkable and also cut the ground beneath them away, so
// a building leaves a hole in the mesh instead of an enclosed island inside its walls.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace tg {

enum class NavSurface : uint8_t { Ground, Obstacle };

struct NavGeometry {
  std::vector<Vec3> vertices;
  // Three vertex indices per triangle. Winding does not matter.
  std::vector<uint32_t> indices;
  // One per triangle.
  std::vector<NavSurface> surfaces;

  size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }

  void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, NavSurface surface);
  // Corners in order around the quad.
  void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, NavSurface surface);
  // A flat, horizontal ground rectangle centred on center; size is its extent along x and z.
  void AddGroundQuad(const Vec3& center, const Vec2& size);
  // An axis-aligned box, all six faces.
  void AddBox(const Vec3& center, const Vec3& size, NavSurface surface = NavSurface::Obstacle);
};

}  // namespace tg
