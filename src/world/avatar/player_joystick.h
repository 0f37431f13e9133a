#pragma once
// The avatar: follows the on-screen stick along the navigation mesh, eases its grow-mode scale and
// switches its model between run and idle. One per look; only the worn look's avatar is active.
#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/ui/joystick.h"

namespace tagalong {

class ButtonsScripts;

class PlayerJoystick : public tg::Behaviour {
 public:
  // Process-lifetime: a scene reload keeps the mode of the last game started.
  static inline int32_t GameMode = 1;    // 1 collect mode, 2 grow mode
  static inline float NextScale = 1.0f;  // grow-mode target scale; back to 1 whenever an avatar starts
  // Back to the values of a fresh process (tests).
  static void ResetStatics();

  tg::FixedJoystick* moveJoystick = nullptr;  // the stick this avatar reads
  tg::GameObject* CanvasScript = nullptr;     // carries the controller ButtonsScripts
  int32_t NumberOfShkolnikov = 0;             // followers met in the collect mode this game
  float speed = 12.0f;                        // units per second; also the turn limit, radians per frame
  tg::Vec3 direction{0.0f};                   // unit stick direction on the ground, zero at rest
  std::vector<tg::AudioClipRef> clips;        // 0 encounter, 1 platinum CD

  void Start() override;
  void Update() override;
  // One frame of movement along the navigation mesh.
  void Step();

  // Encounters (encounters.cpp): a pedestrian entered the avatar's trigger.
  void OnTriggerEnter(tg::Collider& other) override;
  // The speed burst of a master, and the rest of the platinum CD sequence.
  tg::Routine PopaGorit();
  tg::Routine FirstKreshBonus();

 private:
  void MeetFollower(tg::GameObject& follower);
  void MeetRector(tg::GameObject& rector);
  void MeetMaster(tg::GameObject& master);
  void StartPlatinumCd();
  // Adds one gain to the running game's earnings and shows them.
  void Earn(float gain);
  // Plays clips[index] once over the avatar's own track, if there is such a clip.
  void PlayClipOnce(size_t index);
  void Vibrate();
  ButtonsScripts& controller() const;
  tg::AudioSource& audio() const;

  void Turn();
  void EaseScale();
  void Animate();

  float hor = 0.0f;
  float ver = 0.0f;
};

}  // namespace tagalong
