#pragma once
// Plays a game by the stick as a person looking at the screen does, to measure what a person gets
// out of the game. It knows only what the frame shows: the pedestrians inside the camera's view that
// no building hides (a faded one is seen through). It heads straight for the nearest of them, not
// along the navigation mesh, sees with a delay of kReactionSeconds, holds the stick a little off the
// line, and with nobody in sight walks on along the street, turning where a building stops it.
//
//   PlayerBot bot({.aspect = 540.0f / 960.0f, .seed = 7});
//   while (...) { bot.Steer(engine); engine.RunFrame(dt); }
//
// Like the Autopilot it never moves an object nor calls the game, releases the stick while no game
// runs, and keeps pointers into the current scene only.
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "app/pedestrians.h"
#include "platform/core/engine.h"

namespace tagalong {

class ButtonsScripts;
class PlayerJoystick;

class PlayerBot {
 public:
  struct Options {
    float aspect = 540.0f / 960.0f;  // width / height of the screen the bot looks at
    uint32_t seed = 1;               // of the noise on the stick and of the turns
  };

  // How long a person takes to act on what appears on the screen.
  static constexpr double kReactionSeconds = 0.25;
  // Spread of the stick's direction round the line to the target, in degrees.
  static constexpr float kAimNoiseDegrees = 8.0f;

  PlayerBot() : PlayerBot(Options{}) {}
  explicit PlayerBot(const Options& options);

  void Steer(tg::Engine& engine);
  void Release(tg::Engine& engine);

  // The pedestrian the bot is acting on (seen kReactionSeconds ago); null when walking the streets.
  const tg::GameObject* target() const { return acting_; }

  // Whether a person sees the object's middle on this screen: in front of the camera, inside the
  // frame, and no building in between but a faded one.
  static bool Sees(tg::Engine& engine, const tg::GameObject& camera, float aspect, const tg::Vec3& point);

 private:
  struct Sight {
    double at;
    tg::GameObject* who;  // null: nobody in sight
    tg::Vec3 where;
  };
  void SyncScene(tg::Engine& engine);
  void Forget();
  tg::GameObject* Look(tg::Engine& engine, const tg::GameObject& camera, const tg::Vec3& from, double now);
  tg::Vec2 Walk(tg::Engine& engine, const tg::Vec3& from, double now);
  tg::Vec2 Aim(const tg::Vec2& direction);

  Options options_;
  std::mt19937 random_;
  SceneWatch watch_;
  std::deque<Sight> seen_;             // what the screen showed over the last kReactionSeconds and a bit
  tg::GameObject* looking_ = nullptr;  // the pedestrian the eye is on now
  tg::GameObject* acting_ = nullptr;   // the one the hand steers for
  float bestDistance_ = 0.0f;          // nearest the avatar has come to it
  double progressAt_ = 0.0;
  SetAside ignored_;
  tg::Vec2 street_{0.0f, 1.0f};  // heading while nobody is in sight
  tg::Vec3 walkedFrom_{0.0f};
  double walkCheckAt_ = 0.0;
  float aimOffset_ = 0.0f;  // radians, drifting
};

}  // namespace tagalong
