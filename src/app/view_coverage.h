#pragma once
// What a player sees of a running game, measured on the picture itself rather than on a sight line:
// how much of the avatar shows, how many of the followers near it show, and how much of the screen
// buildings take. The picture comes from a painter that draws the scene with a flat id per mesh
// renderer (the GL renderer's DrawIds), so this knows nothing of GL:
//
//   ViewCoverage v = MeasureViewCoverage(*engine.scene(), [&](const tg::IdOf& idOf) {
//     return idPass.Draw(*engine.scene(), width, height, idOf);
//   });
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/render/render.h"

namespace tagalong {

// Draws the scene's picture with the given ids (the renderer's DrawIds).
using IdPainter = std::function<tg::IdPicture(const tg::IdOf& idOf)>;

struct ViewCoverage {
  bool inGame = false;                    // false: no game runs, nothing else is measured
  float avatarShown = 0.0f;               // share of the avatar's own silhouette that shows
  int followersNear = 0;                  // joined followers within kNearFollower of the avatar
  int followersNearShown = 0;             // of them, those with at least half of their silhouette showing
  float fadedBuilding = 0.0f;             // share of the screen the faded building covers
  float opaqueBuildingsLowerHalf = 0.0f;  // share of the screen's lower half that opaque buildings cover

  bool avatarFullyVisible() const { return avatarShown >= kFullyVisible; }
  // "avatar=0.98 followers=5/6 faded=0.08 opaque_lower=0.12"
  std::string Describe() const;

  static constexpr float kFullyVisible = 0.95f;
  static constexpr float kNearFollower = 6.0f;
};

ViewCoverage MeasureViewCoverage(tg::Scene& scene, const IdPainter& paint);

}  // namespace tagalong
