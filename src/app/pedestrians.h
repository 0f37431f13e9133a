#pragma once
// What the bots that play the game by the stick know of the city's people: which avatar the stick
// moves, and which pedestrians can still be met in the running mode.
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace tagalong {

class ButtonsScripts;
class PlayerJoystick;

// The avatar of the worn look, while it is shown and steerable; else null.
PlayerJoystick* ActiveAvatar(const ButtonsScripts& controller);

// A pedestrian not yet met: a follower in either mode, a rector or a master in the collect mode
// (mode 1). A met follower has its box collider switched off, a met bonus pedestrian its capsule.
bool Meetable(const tg::GameObject& o, int32_t mode);

// The scene a bot steers in and its controller, looked up again whenever the scene is replaced.
class SceneWatch {
 public:
  // True once after each load (and on the first call): what the bot kept of the old scene is stale.
  bool Changed(tg::Engine& engine);
  ButtonsScripts* controller() const { return controller_; }
  // Lets go of the joystick of the scene last seen.
  void ReleaseStick() const;

 private:
  const tg::Scene* scene_ = nullptr;
  int loads_ = -1;
  ButtonsScripts* controller_ = nullptr;
};

// Pedestrians a bot leaves alone for a while.
class SetAside {
 public:
  void Add(const tg::GameObject& o, double until) { entries_.push_back({&o, until}); }
  bool Has(const tg::GameObject& o, double now) const;
  void Expire(double now);
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    const tg::GameObject* object;
    double until;
  };
  std::vector<Entry> entries_;
};

// Calls f(GameObject&) once for every pedestrian still to meet.
template <typename F>
void ForEachMeetable(tg::Scene& scene, int32_t mode, F&& f) {
  scene.ForEach<tg::Collider>([&](tg::Collider& c) {
    tg::GameObject& o = c.gameObject();
    // One call per pedestrian: the collider that meets it.
    const bool meets = o.CompareTag("Follower") ? dynamic_cast<tg::BoxCollider*>(&c) != nullptr
                                                : dynamic_cast<tg::CapsuleCollider*>(&c) != nullptr;
    if (meets && Meetable(o, mode)) f(o);
  });
}

}  // namespace tagalong
