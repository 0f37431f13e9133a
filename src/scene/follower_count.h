#pragma once
// The HUD's follower counter: how many followers the avatar has met this game, in either mode. A
// follower counts once it trails the avatar (collect mode) or has vanished into it (grow mode).
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

namespace tagalong {

class Followers;

class FollowerCount : public tg::Behaviour {
 public:
  std::vector<const Followers*> followers;  // the scene's followers, set by the scene builder
  tg::Text* text = nullptr;                 // where the count is written; on this object's subtree

  void Update() override;
  int Count() const;

 private:
  int shown_ = -1;  // the count the text holds
};

}  // namespace tagalong
