#include "app/view_coverage.h"

#include <cstdio>
#include <unordered_map>

#include "app/pedestrians.h"
#include "menu/buttons_scripts.h"
#include "scene/low_poly_city_demo.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

constexpr int64_t kBackground = 0;
constexpr int64_t kAvatar = 1;
constexpr int64_t kOpaqueBuilding = 2;
constexpr int64_t kFadedBuilding = 3;
constexpr int64_t kFirstFollower = 4;

// The object a renderer is a part of: the nearest up its chain with one of these tags.
const tg::GameObject* Subject(const tg::MeshRenderer& r) {
  for (const tg::Transform* t = &r.gameObject().transform(); t; t = t->parent()) {
    const tg::GameObject& o = t->gameObject();
    if (o.CompareTag("Player") || o.CompareTag("Follower") || o.CompareTag("Building") || o.CompareTag("Rector") ||
        o.CompareTag("Master"))
      return &o;
  }
  return nullptr;
}

float Flat(const tg::Vec3& a, const tg::Vec3& b) { return glm::length(tg::Vec2(b.x - a.x, b.z - a.z)); }

std::unordered_map<int64_t, int> Count(const tg::IdPicture& p, int firstRow = 0) {
  std::unordered_map<int64_t, int> n;
  for (size_t i = static_cast<size_t>(firstRow) * static_cast<size_t>(p.width); i < p.ids.size(); ++i) ++n[p.ids[i]];
  return n;
}

}  // namespace

std::string ViewCoverage::Describe() const {
  if (!inGame) return "no game";
  char text[160];
  std::snprintf(text, sizeof text, "avatar=%.2f followers=%d/%d faded=%.3f opaque_lower=%.3f", avatarShown,
                followersNearShown, followersNear, fadedBuilding, opaqueBuildingsLowerHalf);
  return text;
}

ViewCoverage MeasureViewCoverage(tg::Scene& scene, const IdPainter& paint) {
  ViewCoverage v;
  ButtonsScripts* controller = FindController(scene);
  PlayerJoystick* avatar = controller ? ActiveAvatar(*controller) : nullptr;
  if (!avatar || !ButtonsScripts::StartGame) return v;
  v.inGame = true;
  const tg::Vec3 at = avatar->transform().position();

  // Every subject's id, worked out once: joined followers near the avatar each get their own.
  std::unordered_map<const tg::GameObject*, int64_t> ids;
  int64_t nextFollower = kFirstFollower;
  const auto idOf = [&](const tg::MeshRenderer& r) -> int64_t {
    const tg::GameObject* s = Subject(r);
    if (!s) return kBackground;
    // A building fades renderer by renderer.
    if (s->CompareTag("Building")) return r.material && r.material->transparent ? kFadedBuilding : kOpaqueBuilding;
    if (auto it = ids.find(s); it != ids.end()) return it->second;
    int64_t id = kBackground;
    if (s == &avatar->gameObject()) {
      id = kAvatar;
    } else if (s->CompareTag("Follower") && s->activeInHierarchy() && !Meetable(*s, PlayerJoystick::GameMode) &&
               Flat(s->transform().position(), at) <= ViewCoverage::kNearFollower) {
      id = nextFollower++;
    }
    return ids[s] = id;
  };

  // Ids for every follower near, whether or not the painter gets to draw it.
  for (tg::Component* c : scene.listedActive<tg::MeshRenderer>()) idOf(*static_cast<const tg::MeshRenderer*>(c));

  // The whole picture: what the faded building and the opaque ones cover.
  const tg::IdPicture whole = paint(idOf);
  if (whole.ids.empty()) return v;
  const auto all = Count(whole);
  const auto lower = Count(whole, whole.height / 2);
  const auto share = [](const std::unordered_map<int64_t, int>& n, int64_t id, size_t pixels) {
    auto it = n.find(id);
    return it == n.end() || pixels == 0 ? 0.0f : static_cast<float>(it->second) / static_cast<float>(pixels);
  };
  v.fadedBuilding = share(all, kFadedBuilding, whole.ids.size());
  v.opaqueBuildingsLowerHalf =
      share(lower, kOpaqueBuilding,
            whole.ids.size() - static_cast<size_t>(whole.height / 2) * static_cast<size_t>(whole.width));

  // Seen through the faded building, as it is drawn: what shows of the avatar and the followers.
  const auto seen = Count(paint([&](const tg::MeshRenderer& r) {
    const int64_t id = idOf(r);
    return id == kFadedBuilding ? tg::kNotDrawn : id;
  }));
  // Each alone against nothing: the avatar's whole silhouette, and the followers' (among themselves).
  const auto avatarAlone =
      Count(paint([&](const tg::MeshRenderer& r) { return idOf(r) == kAvatar ? kAvatar : tg::kNotDrawn; }));
  const auto followersAlone =
      Count(paint([&](const tg::MeshRenderer& r) { return idOf(r) >= kFirstFollower ? idOf(r) : tg::kNotDrawn; }));

  const auto pixels = [](const std::unordered_map<int64_t, int>& n, int64_t id) {
    auto it = n.find(id);
    return it == n.end() ? 0 : it->second;
  };
  const int avatarWhole = pixels(avatarAlone, kAvatar);
  v.avatarShown = avatarWhole > 0 ? static_cast<float>(pixels(seen, kAvatar)) / static_cast<float>(avatarWhole) : 0.0f;
  v.followersNear = static_cast<int>(nextFollower - kFirstFollower);
  for (int64_t id = kFirstFollower; id < nextFollower; ++id) {
    const int wholeFollower = pixels(followersAlone, id);
    if (wholeFollower > 0 && 2 * pixels(seen, id) >= wholeFollower) ++v.followersNearShown;
  }
  return v;
}

}  // namespace tagalong
