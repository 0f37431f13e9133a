#pragma once
// Small worlds the navigation tests build their meshes from.
#include "platform/nav/nav_geometry.h"

namespace tg::navtest {

// Ground 40 x 40 m around the origin, a 10 x 10 x 6 m building in the middle, and a 4 x 4 m
// platform at x = 32 that no way reaches.
inline constexpr float kGroundHalf = 20.0f;
inline constexpr float kBuildingHalf = 5.0f;
inline constexpr float kBuildingHeight = 6.0f;
inline const Vec3 kIslandCenter{32.0f, 0.0f, 0.0f};

inline NavGeometry Block() {
  NavGeometry g;
  g.AddGroundQuad(Vec3(0.0f), Vec2(2 * kGroundHalf));
  g.AddBox(Vec3(0.0f, kBuildingHeight / 2, 0.0f), Vec3(2 * kBuildingHalf, kBuildingHeight, 2 * kBuildingHalf));
  g.AddGroundQuad(kIslandCenter, Vec2(4.0f));
  return g;
}

inline bool InsideBuilding(const Vec3& p) { return std::abs(p.x) < kBuildingHalf && std::abs(p.z) < kBuildingHalf; }

}  // namespace tg::navtest
