#pragma once
// A bonus pedestrian (a rector or a master): wanders like a follower; once met it shows its effect,
// drops its figure and leaves the scene a few seconds later.
#include "platform/core/routine.h"
#include "world/crowd/wanderer.h"

namespace tagalong {

class Bonuses : public Wanderer {
 public:
  void Start() override;
  void Update() override;

  // The avatar met it.
  void Meeting();
  tg::Routine GoDisable();
};

}  // namespace tagalong
