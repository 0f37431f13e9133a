#include "app/player_bot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/pedestrians.h"
#include "menu/buttons_scripts.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/joystick.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

// Where the eye looks on a pedestrian: its middle.
constexpr float kMiddle = 0.9f;
// A new pedestrian must be this much nearer than the one looked at to take the eye off it.
constexpr float kSwitchShare = 0.7f;
// A pedestrian not come 0.5 m nearer to in this long is given up for kIgnoreSeconds (a wall between).
constexpr float kProgress = 0.5f;
constexpr double kStuckSeconds = 2.0;
constexpr double kIgnoreSeconds = 5.0;
// Walking the streets: how often the way ahead is looked at, how near a wall turns the walk, how far
// a street is looked along when choosing where to turn, and how little ground counts as stuck.
constexpr double kWalkCheckSeconds = 0.4;
constexpr float kWallAhead = 3.0f;
constexpr float kLookAlong = 40.0f;
constexpr float kStuckGround = 0.3f;
// Rays go on past what is not a building this many times at most.
constexpr int kRayHops = 8;

float Flat(const tg::Vec3& a, const tg::Vec3& b) { return glm::length(tg::Vec2(b.x - a.x, b.z - a.z)); }

bool Faded(const tg::GameObject& building) {
  const auto* renderer = building.GetComponent<tg::MeshRenderer>();
  return renderer && renderer->material && renderer->material->transparent;
}

// Distance along the ray to the first building a person cannot see through; maxDistance if none.
float ClearDistance(tg::Engine& engine, tg::Vec3 origin, const tg::Vec3& direction, float maxDistance) {
  const tg::Vec3 d = glm::normalize(direction);
  float travelled = 0.0f;
  for (int hop = 0; hop < kRayHops && travelled < maxDistance; ++hop) {
    tg::RaycastHit hit;
    if (!tg::Physics::Raycast(engine, origin, d, maxDistance - travelled, hit) || !hit.gameObject) break;
    if (hit.gameObject->CompareTag("Building") && !Faded(*hit.gameObject)) return travelled + hit.distance;
    constexpr float kPast = 0.05f;
    travelled += hit.distance + kPast;
    origin = hit.point + d * kPast;
  }
  return maxDistance;
}

const tg::GameObject* ActiveCamera(tg::Scene& scene) {
  const tg::GameObject* found = nullptr;
  scene.ForEach<tg::Camera>([&](tg::Camera& c) {
    if (!found && c.enabled && c.gameObject().activeInHierarchy()) found = &c.gameObject();
  });
  return found;
}

}  // namespace

PlayerBot::PlayerBot(const Options& options) : options_(options), random_(options.seed) {}

bool PlayerBot::Sees(tg::Engine& engine, const tg::GameObject& camera, float aspect, const tg::Vec3& point) {
  const auto* lens = camera.GetComponent<tg::Camera>();
  if (!lens) return false;
  const tg::Transform& t = camera.transform();
  const tg::Vec3 local = glm::conjugate(t.rotation()) * (point - t.position());
  if (local.z <= lens->nearClip) return false;
  const float tanHalf = std::tan(glm::radians(lens->fieldOfView) * 0.5f);
  if (std::abs(local.y) > local.z * tanHalf || std::abs(local.x) > local.z * tanHalf * aspect) return false;
  const float distance = glm::distance(point, t.position());
  // What stands within a pedestrian's width of the point is the pedestrian itself.
  constexpr float kOwnWidth = 0.3f;
  return ClearDistance(engine, t.position(), point - t.position(), distance) >= distance - kOwnWidth;
}

void PlayerBot::Forget() {
  seen_.clear();
  looking_ = nullptr;
  acting_ = nullptr;
}

void PlayerBot::SyncScene(tg::Engine& engine) {
  if (!watch_.Changed(engine)) return;
  Forget();
  ignored_.Clear();
}

void PlayerBot::Release(tg::Engine& engine) {
  SyncScene(engine);
  watch_.ReleaseStick();
  Forget();
}

tg::GameObject* PlayerBot::Look(tg::Engine& engine, const tg::GameObject& camera, const tg::Vec3& from, double now) {
  ignored_.Expire(now);
  const int32_t mode = PlayerJoystick::GameMode;
  tg::GameObject* nearest = nullptr;
  float nearestDistance = 0.0f;
  bool lookingStillSeen = false;
  float lookingDistance = 0.0f;
  ForEachMeetable(*engine.scene(), mode, [&](tg::GameObject& o) {
    if (ignored_.Has(o, now)) return;
    const tg::Vec3 at = o.transform().position();
    if (!Sees(engine, camera, options_.aspect, at + tg::Vec3(0.0f, kMiddle, 0.0f))) return;
    const float distance = Flat(from, at);
    if (&o == looking_) {
      lookingStillSeen = true;
      lookingDistance = distance;
    }
    if (!nearest || distance < nearestDistance) {
      nearest = &o;
      nearestDistance = distance;
    }
  });
  if (lookingStillSeen && nearest != looking_ && nearestDistance > kSwitchShare * lookingDistance) return looking_;
  return nearest;
}

tg::Vec2 PlayerBot::Aim(const tg::Vec2& direction) {
  // A hand drifts round the line rather than jittering frame to frame.
  const float step = (static_cast<float>(random_()) / 4294967296.0f * 2.0f - 1.0f) * glm::radians(2.0f);
  const float limit = glm::radians(kAimNoiseDegrees);
  aimOffset_ = std::clamp(aimOffset_ + step, -limit, limit);
  const float c = std::cos(aimOffset_), s = std::sin(aimOffset_);
  return {direction.x * c - direction.y * s, direction.x * s + direction.y * c};
}

tg::Vec2 PlayerBot::Walk(tg::Engine& engine, const tg::Vec3& from, double now) {
  if (now - walkCheckAt_ < kWalkCheckSeconds) return Aim(street_);
  const tg::Vec3 eye = from + tg::Vec3(0.0f, kMiddle, 0.0f);
  const auto along = [&](const tg::Vec2& d, float reach) {
    return ClearDistance(engine, eye, tg::Vec3(d.x, 0.0f, d.y), reach);
  };
  const bool stuck = Flat(from, walkedFrom_) < kStuckGround;
  if (stuck || along(street_, kWallAhead) < kWallAhead) {
    // Turn into the street that runs furthest, not back where it came from unless nothing else is open.
    const std::array<tg::Vec2, 4> ways{tg::Vec2(1, 0), tg::Vec2(-1, 0), tg::Vec2(0, 1), tg::Vec2(0, -1)};
    std::array<float, 4> open{};
    float best = 0.0f;
    for (size_t i = 0; i < ways.size(); ++i) {
      const bool back = glm::dot(ways[i], street_) < -0.5f;
      const bool ahead = glm::dot(ways[i], street_) > 0.5f;
      open[i] = (back || (stuck && ahead)) ? 0.0f : along(ways[i], kLookAlong);
      best = std::max(best, open[i]);
    }
    std::vector<tg::Vec2> choices;
    for (size_t i = 0; i < ways.size(); ++i)
      if (best > 0.0f && open[i] >= 0.8f * best) choices.push_back(ways[i]);
    street_ = choices.empty() ? -street_ : choices[random_() % choices.size()];
  }
  walkedFrom_ = from;
  walkCheckAt_ = now;
  return Aim(street_);
}

void PlayerBot::Steer(tg::Engine& engine) {
  SyncScene(engine);
  PlayerJoystick* avatar = watch_.controller() ? ActiveAvatar(*watch_.controller()) : nullptr;
  tg::FixedJoystick* stick = avatar ? avatar->moveJoystick : nullptr;
  const tg::GameObject* camera = engine.scene() ? ActiveCamera(*engine.scene()) : nullptr;
  if (!stick || !camera || !ButtonsScripts::StartGame) {
    Release(engine);
    return;
  }
  const double now = engine.time().time;
  const tg::Vec3 from = avatar->transform().position();

  looking_ = Look(engine, *camera, from, now);
  seen_.push_back({now, looking_, looking_ ? looking_->transform().position() : tg::Vec3(0.0f)});
  // The hand acts on the newest sight that is at least a reaction time old.
  while (seen_.size() > 1 && seen_[1].at <= now - kReactionSeconds) seen_.pop_front();
  const Sight* sight = seen_.front().at <= now - kReactionSeconds ? &seen_.front() : nullptr;
  if (!sight) {
    stick->Release();
    return;
  }
  if (!sight->who) {
    acting_ = nullptr;
    stick->SetInput(Walk(engine, from, now));
    return;
  }
  const float distance = Flat(from, sight->where);
  if (sight->who != acting_ || distance < bestDistance_ - kProgress) {
    acting_ = sight->who;
    bestDistance_ = distance;
    progressAt_ = now;
  } else if (now - progressAt_ >= kStuckSeconds) {
    ignored_.Add(*acting_, now + kIgnoreSeconds);
    Forget();
    stick->SetInput(Walk(engine, from, now));
    return;
  }
  const tg::Vec2 d(sight->where.x - from.x, sight->where.z - from.z);
  const float length = glm::length(d);
  if (length < 1e-4f) return;
  street_ = d / length;  // walks on the way it was going once the pedestrian is met
  walkedFrom_ = from;
  walkCheckAt_ = now;
  stick->SetInput(Aim(street_));
}

}  // namespace tagalong
