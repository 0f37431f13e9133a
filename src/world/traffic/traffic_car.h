#pragma once
// A traffic car. Its animator drives it round its route; the car only brakes to a standstill while a
// pedestrian is in its trigger zone or the avatar bumps into it, and pulls away again afterwards.
#include "platform/core/game_object.h"

namespace tagalong {

class Zemblaxo : public tg::Behaviour {
 public:
  bool trigger = false;  // something is in the way; one flag, not a count

  void Update() override;
  void OnTriggerEnter(tg::Collider& other) override;
  void OnTriggerExit(tg::Collider& other) override;
  void OnCollisionEnter(tg::Collision& collision) override;
  void OnCollisionExit(tg::Collision& collision) override;
};

}  // namespace tagalong
