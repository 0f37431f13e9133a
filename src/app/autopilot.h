#pragma once
// Plays a game by the stick, as a person would: heads along the navigation mesh for the nearest
// pedestrian the avatar can still meet (followers in both modes; rectors and masters too in the
// collect mode) and sets the joystick toward the next corner of the way there. It never moves an
// object nor calls the game: encounters happen because the avatar walks into them.
//
//   Autopilot pilot;
//   while (...) { pilot.Steer(engine); engine.RunFrame(dt); }
//
// Steer once before each frame. While no game runs it releases the stick. It keeps pointers into
// the current scene only and forgets them when the scene is replaced.
#include <cstdint>
#include <vector>

#include "app/pedestrians.h"
#include "platform/core/engine.h"

namespace tagalong {

class ButtonsScripts;

class Autopilot {
 public:
  // Sets the stick of the running game's avatar, or releases it when no game runs.
  void Steer(tg::Engine& engine);
  // Lets go of the stick and forgets the target.
  void Release(tg::Engine& engine);

  // The pedestrian being headed for; null when there is none.
  const tg::GameObject* target() const { return target_; }
  // Targets given up on so far (no progress toward them for a while).
  int givenUp() const { return givenUp_; }

  // Time between choices of a target, and how long a target may go without progress.
  static constexpr double kReplanSeconds = 0.5;
  static constexpr double kStuckSeconds = 2.0;

 private:
  struct Candidate {
    tg::GameObject* object;
    float distance;
  };
  void SyncScene(tg::Engine& engine);
  void Forget();
  // Chooses the pedestrian with the shortest way among the nearest few; false when none is reachable.
  bool Choose(tg::Engine& engine, const tg::Vec3& from, double now);
  void GiveUpIfStuck(double now);
  tg::Vec2 Heading(const tg::Vec3& from, float reach);

  SceneWatch watch_;
  int32_t mode_ = 0;
  tg::GameObject* target_ = nullptr;
  std::vector<tg::Vec3> path_;  // corners still to reach, the avatar's position dropped
  double choseAt_ = -1e9;
  float bestLength_ = 0.0f;  // shortest way to the target seen since the last progress
  double progressAt_ = 0.0;  // when the way last got shorter by kProgress
  SetAside abandoned_;
  int givenUp_ = 0;
};

}  // namespace tagalong
