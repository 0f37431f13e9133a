#pragma once
#include "platform/core/game_object.h"

namespace tg {

// Marks an object that moves. Always kinematic: code moves it, nothing is simulated. It makes the
// colliders on the same object report their contacts; pairs of objects without one stay silent.
class Rigidbody : public Component {
 protected:
  void OnAdded() override;
  void OnRemoved() override;
};

}  // namespace tg
