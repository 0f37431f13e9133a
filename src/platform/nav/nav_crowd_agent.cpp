// What both crowd backends do to an agent's own state: the part of the crowd that is the same
// whoever steers it.
#include <algorithm>
#include <cmath>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_crowd_settings.h"

namespace tg {
namespace {

float WrapAngle(float a) {
  constexpr float kPi = 3.14159265f;
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}

}  // namespace

void NavCrowd::Joined(NavMeshAgent& a, NavCrowd& crowd, int index) {
  a.crowd_ = &crowd;
  a.crowdIndex_ = index;
  if (a.hasDestination_) a.destinationChanged_ = true;
}

void NavCrowd::Dropped(NavMeshAgent& a) {
  a.crowd_ = nullptr;
  a.crowdIndex_ = -1;
  a.velocity_ = Vec3(0.0f);
  if (a.hasDestination_) a.destinationChanged_ = true;
}

void NavCrowd::Left(NavMeshAgent& a) {
  Dropped(a);
  a.remainingDistance_ = a.hasDestination_ ? glm::distance(a.transform().position(), a.destination_) : 0.0f;
}

Vec3 NavCrowd::Reported(const Vec3& v) {
  constexpr float kStill = crowd_settings::kStillSpeed;
  return glm::dot(v, v) < kStill * kStill ? Vec3(0.0f) : v;
}

void NavCrowd::Moved(NavMeshAgent& a, const Vec3& position, float dt) {
  Transform& t = a.transform();
  const Vec2 flat(a.velocity_.x, a.velocity_.z);
  const bool turns = a.updateRotation && glm::dot(flat, flat) > 1e-6f && a.angularSpeed > 0.0f;
  // Read before the move, while the object's world transform is still the one last worked out.
  const Vec3 forward = turns ? t.forward() : Vec3(0.0f);
  t.SetPosition(position);
  if (turns) {
    const float have = std::atan2(forward.x, forward.z);
    const float want = std::atan2(flat.x, flat.y);
    const float maxTurn = glm::radians(a.angularSpeed) * dt;
    const float turn = std::clamp(WrapAngle(want - have), -maxTurn, maxTurn);
    t.SetRotation(glm::angleAxis(have + turn, Vec3(0.0f, 1.0f, 0.0f)));
  }
}

}  // namespace tg
