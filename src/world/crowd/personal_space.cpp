#include "world/crowd/personal_space.h"

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

// Farther than a frame's run from the avatar (a new game, a reload): taken out and put back on it.
constexpr float kLostDistance = 2.0f;

}  // namespace

tg::Transform* PersonalSpace::Followed() const {
  if (!ButtonsScripts::StartGame) return nullptr;
  for (tg::Transform* a : avatars)
    if (a && a->gameObject().activeInHierarchy())
      if (auto* p = a->gameObject().GetComponent<PlayerJoystick>(); p && p->enabled) return a;
  return nullptr;
}

void PersonalSpace::Update() {
  if (transform().childCount() == 0) return;
  tg::GameObject& body = transform().GetChild(0).gameObject();
  auto* agent = body.GetComponent<tg::NavMeshAgent>();
  tg::Transform* avatar = Followed();
  if (!agent || !avatar) {
    if (body.activeSelf()) body.SetActive(false);
    return;
  }
  const tg::Vec3 at = avatar->position();
  const tg::Vec3 gap = at - body.transform().position();
  if (!body.activeSelf() || glm::length(tg::Vec2(gap.x, gap.z)) > kLostDistance) {
    body.SetActive(false);
    body.transform().SetPosition(at);
    body.SetActive(true);  // joins the crowd where the avatar stands
    return;
  }
  const float dt = engine().time().deltaTime;
  agent->SetVelocity(dt > 0.0f ? tg::Vec3(gap.x / dt, 0.0f, gap.z / dt) : tg::Vec3(0.0f));
}

}  // namespace tagalong
