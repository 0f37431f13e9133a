#include "app/autopilot.h"

#include <algorithm>
#include <limits>

#include "app/pedestrians.h"
#include "menu/buttons_scripts.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/collider.h"
#include "platform/ui/joystick.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

// Ways are measured to this many of the nearest pedestrians only: a few path queries per choice.
constexpr size_t kPathChecks = 4;
// A way that ends farther than this from the pedestrian does not reach it.
constexpr float kReachSlack = 1.0f;
// The current target is kept unless another one is this much nearer by the way.
constexpr float kSwitchMargin = 1.5f;
// The way must shrink by this much within kStuckSeconds to count as progress.
constexpr float kProgress = 0.5f;
// A target given up on is left alone this long.
constexpr double kAbandonSeconds = 10.0;
// A corner counts as passed this close, or within one step of the avatar when that is longer
// (otherwise a fast avatar overshoots it and turns back, frame after frame).
constexpr float kCornerReach = 0.3f;

float Flat(const tg::Vec3& a, const tg::Vec3& b) { return glm::length(tg::Vec2(b.x - a.x, b.z - a.z)); }

float PathLength(const tg::Vec3& from, const std::vector<tg::Vec3>& corners) {
  float length = 0.0f;
  tg::Vec3 at = from;
  for (const tg::Vec3& c : corners) {
    length += Flat(at, c);
    at = c;
  }
  return length;
}

}  // namespace

void Autopilot::Forget() {
  target_ = nullptr;
  path_.clear();
  choseAt_ = -1e9;
}

void Autopilot::SyncScene(tg::Engine& engine) {
  if (!watch_.Changed(engine)) return;
  Forget();
  abandoned_.Clear();
}

void Autopilot::Release(tg::Engine& engine) {
  SyncScene(engine);
  watch_.ReleaseStick();
  Forget();
}

bool Autopilot::Choose(tg::Engine& engine, const tg::Vec3& from, double now) {
  abandoned_.Expire(now);
  std::vector<Candidate> near;
  ForEachMeetable(*engine.scene(), mode_, [&](tg::GameObject& o) {
    if (!abandoned_.Has(o, now)) near.push_back({&o, Flat(from, o.transform().position())});
  });
  size_t checks = std::min(kPathChecks, near.size());
  std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(checks), near.end(),
                    [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  near.resize(checks);
  // The current target is weighed too, wherever it ranks by straight distance.
  if (target_ && Meetable(*target_, mode_) &&
      std::none_of(near.begin(), near.end(), [&](const Candidate& c) { return c.object == target_; }))
    near.push_back({target_, 0.0f});

  tg::GameObject* best = nullptr;
  std::vector<tg::Vec3> bestPath, currentPath;
  float bestLength = std::numeric_limits<float>::infinity();
  float currentLength = bestLength;
  for (const Candidate& candidate : near) {
    const tg::Vec3 goal = candidate.object->transform().position();
    std::vector<tg::Vec3> path = tg::Nav::FindPath(engine, from, goal);
    if (path.empty() || Flat(path.back(), goal) > kReachSlack) continue;
    path.erase(path.begin());  // where the avatar stands
    const float length = PathLength(from, path);
    if (candidate.object == target_) {
      currentLength = length;
      currentPath = path;
    }
    if (length < bestLength) {
      bestLength = length;
      best = candidate.object;
      bestPath = std::move(path);
    }
  }
  if (!best) {
    Forget();
    choseAt_ = now;  // try again after the usual pause, not every frame
    return false;
  }
  // Two pedestrians about as far: keep heading for the one already chosen.
  if (currentLength <= bestLength + kSwitchMargin) {
    best = target_;
    bestLength = currentLength;
    bestPath = std::move(currentPath);
  }
  if (best != target_ || bestLength < bestLength_ - kProgress) {
    bestLength_ = bestLength;
    progressAt_ = now;
  }
  target_ = best;
  path_ = std::move(bestPath);
  choseAt_ = now;
  return true;
}

void Autopilot::GiveUpIfStuck(double now) {
  if (now - progressAt_ < kStuckSeconds) return;
  abandoned_.Add(*target_, now + kAbandonSeconds);
  ++givenUp_;
  Forget();
}

tg::Vec2 Autopilot::Heading(const tg::Vec3& from, float reach) {
  // The last corner is where the target stood at the choice; once there, head for where it is now.
  while (path_.size() > 1 && Flat(from, path_.front()) <= reach) path_.erase(path_.begin());
  const tg::Vec3 to = path_.size() > 1 ? path_.front() : target_->transform().position();
  const tg::Vec2 d(to.x - from.x, to.z - from.z);
  const float length = glm::length(d);
  return length > 1e-4f ? d / length : tg::Vec2(0.0f);
}

void Autopilot::Steer(tg::Engine& engine) {
  SyncScene(engine);
  PlayerJoystick* avatar = watch_.controller() ? ActiveAvatar(*watch_.controller()) : nullptr;
  tg::FixedJoystick* stick = avatar ? avatar->moveJoystick : nullptr;
  if (!stick || !ButtonsScripts::StartGame) {
    Release(engine);
    return;
  }
  if (PlayerJoystick::GameMode != mode_) {
    mode_ = PlayerJoystick::GameMode;
    Forget();
  }
  const double now = engine.time().time;
  const tg::Vec3 from = avatar->transform().position();
  if (target_ && !Meetable(*target_, mode_))
    Forget();  // met: on to the next one at once
  else if (target_ && now - choseAt_ >= kReplanSeconds)
    GiveUpIfStuck(now);
  if (now - choseAt_ >= kReplanSeconds) Choose(engine, from, now);
  if (!target_) {
    stick->Release();
    return;
  }
  const float step = avatar->speed * engine.time().deltaTime;
  stick->SetInput(Heading(from, std::max(kCornerReach, step)));
}

}  // namespace tagalong
