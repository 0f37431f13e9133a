#pragma once
// The nearest-point search both mesh backends share: which box is asked, from which point, and
// what counts as within reach. The backend only answers "the nearest point of every polygon in
// this box", Detour natively, the page's navigation module in the browser.
#include <cmath>

#include "platform/core/math.h"

namespace tg {

// A point of the mesh and its polygon; ref 0 for none.
template <class PolyRef>
struct NavLocated {
  using Ref = PolyRef;
  Ref ref = 0;
  Vec3 point{0.0f};
  float distance = 0.0f;
};

// The box to look in (the part of the asked box over the mesh) and the point measured from.
struct NavNearestBox {
  Vec3 center{0.0f}, extents{0.0f}, probe{0.0f};
};

// Most questions are about a point on the mesh or just by it.
inline constexpr float kNavNearFirst = 0.5f;
// Detour's point-on-polygon maths breaks down (and reads out of bounds) at huge coordinates; a
// point pulled in to this distance of the mesh lands on practically the same border.
inline constexpr float kNavProbeMargin = 1000.0f;

inline bool NavFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The nearest mesh point whose real distance to point is at most radius, within the mesh's
// bounds [lo, hi]. inBox(box, located) fills located.ref and located.point with the nearest point
// of every polygon in the box to box.probe, and is false when the query fails.
template <class Ref, class InBox>
NavLocated<Ref> LocateNearest(const Vec3& point, float radius, const Vec3& lo, const Vec3& hi, InBox&& inBox) {
  if (!NavFinite(point) || std::isnan(radius) || radius < 0.0f) return {};
  const auto within = [&](float r) -> NavLocated<Ref> {
    // Only the part of the box over the mesh: far points and huge radii stay cheap.
    const Vec3 boxLo = glm::max(point - Vec3(r), lo);
    const Vec3 boxHi = glm::min(point + Vec3(r), hi);
    if (boxLo.x > boxHi.x || boxLo.y > boxHi.y || boxLo.z > boxHi.z) return {};
    const NavNearestBox box{(boxLo + boxHi) * 0.5f, (boxHi - boxLo) * 0.5f,
                            glm::clamp(point, lo - Vec3(kNavProbeMargin), hi + Vec3(kNavProbeMargin))};
    NavLocated<Ref> found;
    if (!inBox(box, found) || found.ref == 0) return {};
    const double distance = glm::length(glm::dvec3(found.point) - glm::dvec3(point));
    if (distance > static_cast<double>(r)) return {};
    found.distance = static_cast<float>(distance);
    return found;
  };
  // A point found within the small box's half size is the nearest anywhere: a nearer one would
  // lie inside that box too.
  if (radius > kNavNearFirst)
    if (const NavLocated<Ref> near = within(kNavNearFirst); near.ref != 0) return near;
  return within(radius);
}

}  // namespace tg
