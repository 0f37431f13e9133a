#include "world/crowd/watched_crowd.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/render.h"

namespace tagalong {
namespace {

// The camera's view widened by the margin, worked out once for a frame's many points.
class WatchedView {
 public:
  WatchedView(const tg::Camera& camera, const tg::Transform& at)
      : position_(at.position()),
        toCamera_(glm::conjugate(at.rotation())),
        nearClip_(camera.nearClip),
        farClip_(camera.farClip),
        up_(std::tan(glm::radians(camera.fieldOfView) * 0.5f)),
        side_(up_ * (camera.aspect > 0.0f ? camera.aspect : kUndrawnAspect)),
        // The margin measured across each edge plane, not along the screen.
        upMargin_(kWatchedMargin * std::sqrt(1.0f + up_ * up_)),
        sideMargin_(kWatchedMargin * std::sqrt(1.0f + side_ * side_)) {}

  bool Contains(const tg::Vec3& point) const {
    const tg::Vec3 local = toCamera_ * (point - position_);
    if (!(local.z > nearClip_ - kWatchedMargin) || local.z > farClip_ + kWatchedMargin) return false;
    return std::abs(local.y) - local.z * up_ <= upMargin_ && std::abs(local.x) - local.z * side_ <= sideMargin_;
  }

 private:
  tg::Vec3 position_;
  tg::Quat toCamera_;
  float nearClip_, farClip_, up_, side_, upMargin_, sideMargin_;
};

}  // namespace

void AvoidOnlyInView(tg::Engine& engine) {
  engine.AddSystem(tg::FramePhase::Input, [](tg::Engine& e) {
    tg::Scene* scene = e.scene();
    if (!scene) return;
    const tg::Camera* camera = nullptr;
    scene->ForEach<tg::Camera>([&](tg::Camera& c) {
      if (!camera && c.isActiveAndEnabled()) camera = &c;
    });
    if (!camera) {
      scene->ForEach<tg::NavMeshAgent>([](tg::NavMeshAgent& a) { a.avoidance = true; });
      return;
    }
    const WatchedView view(*camera, camera->transform());
    scene->ForEach<tg::NavMeshAgent>([&](tg::NavMeshAgent& a) {
      if (!a.isActiveAndEnabled()) return;
      // Walking to a place in view (a trailing follower's is the avatar), it will be seen there.
      a.avoidance = view.Contains(a.transform().position()) || (a.hasDestination() && view.Contains(a.destination()));
    });
  });
}

bool InWatchedView(const tg::Camera& camera, const tg::Transform& at, const tg::Vec3& point) {
  return WatchedView(camera, at).Contains(point);
}

}  // namespace tagalong
