#include "scene/follower_count.h"

#include <string>

#include "world/crowd/followers.h"

namespace tagalong {

int FollowerCount::Count() const {
  int met = 0;
  // Followers are only ever deactivated by a grow-mode meeting.
  for (const Followers* f : followers) met += f->ZorvanControll || !f->gameObject().activeSelf() ? 1 : 0;
  return met;
}

void FollowerCount::Update() {
  const int met = Count();
  if (met == shown_ || !text) return;
  shown_ = met;
  text->text = std::to_string(met);
}

}  // namespace tagalong
