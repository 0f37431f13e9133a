#pragma once
// A follower pedestrian: wanders until the avatar meets it. Met in the collect mode it joins, turns
// to the joined colours and trails the avatar for the rest of the scene; met in the grow mode it
// vanishes half a second later.
#include "platform/core/routine.h"
#include "platform/render/render.h"
#include "world/crowd/wanderer.h"

namespace tagalong {

class PlayerJoystick;

class Followers : public Wanderer {
 public:
  tg::Transform* ZorvanTransform = nullptr;  // the avatar followed, from MeetZorvan
  tg::MaterialRef mat;                       // child 0 takes it half a second after joining
  bool ZorvanControll = false;               // following; once true it stays true
  float WaitZorvan = 0.0f;                   // seconds the avatar's stick has been at rest

  void Start() override;
  void Update() override;      // wanders until joined
  void LateUpdate() override;  // once joined, follows where the avatar is this frame

  // Joins the avatar at zorvanTR (the collect mode's meeting).
  void MeetZorvan(tg::Transform* zorvanTR);
  // Vanishes (the grow mode's meeting); until then it goes on wandering.
  void SecondMeetZorvan();
  tg::Routine Magic();
  tg::Routine SecondMagic();

 private:
  void Follow();
  const PlayerJoystick* leader_ = nullptr;  // ZorvanTransform's behaviour, looked up once
};

}  // namespace tagalong
