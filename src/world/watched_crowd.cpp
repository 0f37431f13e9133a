#include "world/watched_crowd.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/render.h"

namespace tagalong {

void AvoidOnlyInView(tg::Engine& engine) {
  engine.AddSystem(tg::FramePhase::Input, [](tg::Engine& e) {
    tg::Scene* scene = e.scene();
    if (!scene) return;
    const tg::Camera* camera = nullptr;
    scene->ForEach<tg::Camera>([&](tg::Camera& c) {
      if (!camera && c.isActiveAndEnabled()) camera = &c;
    });
    scene->ForEach<tg::NavMeshAgent>([&](tg::NavMeshAgent& a) {
      if (!a.isActiveAndEnabled()) return;
      // Walking to a place in view (a trailing follower's is the avatar), it will be seen there.
      a.avoidance = !camera || InWatchedView(*camera, camera->transform(), a.transform().position()) ||
                    (a.hasDestination() && InWatchedView(*camera, camera->transform(), a.destination()));
    });
  });
}

bool InWatchedView(const tg::Camera& camera, const tg::Transform& at, const tg::Vec3& point) {
  const tg::Vec3 local = glm::conjugate(at.rotation()) * (point - at.position());
  if (!(local.z > camera.nearClip - kWatchedMargin) || local.z > camera.farClip + kWatchedMargin) return false;
  const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  // The margin measured across the edge plane, not along the screen.
  auto within = [&](float across, float slope) {
    return std::abs(across) - local.z * slope <= kWatchedMargin * std::sqrt(1.0f + slope * slope);
  };
  return within(local.y, tanHalf) && within(local.x, tanHalf * (camera.aspect > 0.0f ? camera.aspect : kUndrawnAspect));
}

}  // namespace tagalong
