#include "world/camera/camera_follow.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "menu/scene_refs.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {

namespace {
// Where the camera stands, relative to the followed avatar, as it stood when the target was taken.
const tg::Vec3 kAnchor{3.3f, 15.0f, -19.0f};
constexpr float kHeight = 15.0f;
// Height gained and distance backed off per unit of grow-mode target scale.
constexpr float kGrowLift = 2.25f;
constexpr float kGlide = 5.0f;

void SetMaterial(tg::GameObject& object, const tg::MaterialRef& material) {
  if (auto* renderer = object.GetComponent<tg::MeshRenderer>()) renderer->material = material;
}
}  // namespace

void CameraFollow::Start() { ChangeTarget(); }

void CameraFollow::StartGame() { letsgo = true; }

tg::Transform& CameraFollow::target() const {
  if (zorvanNumber < 0 || static_cast<size_t>(zorvanNumber) >= kLooks)
    throw MissingSceneReference("no camera target for look " + std::to_string(zorvanNumber));
  return Required(targetObject[static_cast<size_t>(zorvanNumber)], "targetObject[zorvanNumber]");
}

void CameraFollow::ChangeTarget() {
  zorvanNumber = SafePrefs::GetInt(keys::SelectedZorvan, 0);
  cameraOffset = kAnchor - target().position();
}

tg::Vec3 CameraFollow::Goal(const tg::Vec3& anchored) {
  // The avatar's height never reaches the camera: only its ground position does.
  if (PlayerJoystick::GameMode == 1) return {anchored.x, kHeight, anchored.z};
  // Until the avatar first grows the camera keeps the collect-mode height.
  LocalNextScale = PlayerJoystick::NextScale == 1.0f ? 0.0f : PlayerJoystick::NextScale;
  const float k = kGrowLift * LocalNextScale;
  return {anchored.x, kHeight + k, anchored.z - k};
}

void CameraFollow::LateUpdate() {
  if (!letsgo) return;
  const tg::Vec3 goal = Goal(target().position() + cameraOffset);
  tg::Transform& t = transform();
  // A fixed fraction of the remaining gap per frame; a long frame lands right on the goal.
  t.SetPosition(tg::Lerp(t.position(), goal, engine().time().deltaTime * kGlide));
  FadeOccluder();
}

void CameraFollow::FadeOccluder() {
  const tg::Vec3 origin = TAGALONG_REQUIRED(RayStart).position();
  const tg::Vec3 toTarget = tg::Normalize(target().position() - origin);
  tg::RaycastHit hit;
  // Nothing in the way, not even the avatar: whatever is faded stays faded.
  if (!tg::Physics::Raycast(engine(), origin, toTarget, hit) || !hit.collider) return;
  tg::GameObject* seen = &hit.collider->gameObject();
  const bool known = std::find(invisibleObj.begin(), invisibleObj.end(), seen) != invisibleObj.end();
  if (seen->CompareTag("Building") && !known) {
    invisibleObj.push_back(seen);
    SetMaterial(*seen, Invisible);
  }
  // The oldest faded building goes back unless it is still the one in the way. A new building is
  // appended behind it, so after this at most one stays faded.
  if (!invisibleObj.empty() && invisibleObj.front() != seen) {
    SetMaterial(*invisibleObj.front(), StandartMaterial);
    invisibleObj.erase(invisibleObj.begin());
  }
}

}  // namespace tagalong
