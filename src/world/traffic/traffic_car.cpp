/*
 * Eases the animator's playback speed towards 0 while trigger is set and towards 1 while it is
 * clear. The physics callbacks only write that flag; Update reads it each frame and does the
 * easing.
 */
#include "world/traffic/traffic_car.h"

#include "menu/scene_refs.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"

namespace tagalong {
namespace {

// Pedestrians count through the zone ahead, the avatar through a bump.
bool IsPedestrian(const tg::GameObject& o) {
  return o.CompareTag("Follower") || o.CompareTag("Rector") || o.CompareTag("Master");
}

}  // namespace

// Brakes eight times faster than it pulls away.
void Zemblaxo::Update() {
  auto& animator = Required(gameObject().GetComponent<tg::Animator>(), "animator of the car");
  const float dt = engine().time().deltaTime;
  // Each frame closes a share of the remaining gap: with dt 0.02, braking from 1 gives 0.84, then
  // about 0.71, while pulling away from 0 gives 0.02.
  animator.speed = trigger ? tg::Lerp(animator.speed, 0.0f, dt * 8.0f) : tg::Lerp(animator.speed, 1.0f, dt);
}

void Zemblaxo::OnTriggerEnter(tg::Collider& other) {
  if (IsPedestrian(other.gameObject())) trigger = true;
}

void Zemblaxo::OnTriggerExit(tg::Collider& other) {
  if (IsPedestrian(other.gameObject())) trigger = false;
}

void Zemblaxo::OnCollisionEnter(tg::Collision& collision) {
  if (collision.gameObject.CompareTag("Player")) trigger = true;
}

void Zemblaxo::OnCollisionExit(tg::Collision& collision) {
  if (collision.gameObject.CompareTag("Player")) trigger = false;
}

}  // namespace tagalong
