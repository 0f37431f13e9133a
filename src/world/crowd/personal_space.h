#pragma once
// Room round the avatar in a game: a crowd agent that goes where the worn look's avatar goes, so
// the crowd, its own followers included, walks round it instead of crowding into it. Drawn over
// whatever stands that close, the avatar would otherwise hide the followers pressed against it.
// It only moves its agent (on its child 0, whose radius is the room it keeps), which stays out of
// the crowd outside a game.
#include <vector>

#include "platform/core/game_object.h"

namespace tg {
class NavMeshAgent;
}

namespace tagalong {

class PersonalSpace : public tg::Behaviour {
 public:
  std::vector<tg::Transform*> avatars;  // every look's avatar; the one shown in a game is followed

  void Update() override;

 private:
  tg::Transform* Followed() const;
};

}  // namespace tagalong
