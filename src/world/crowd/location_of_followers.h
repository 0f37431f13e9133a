#pragma once
// Scatters the followers over the city once per scene load: shuffles the candidate spots and the
// followers, then puts each follower on a spot of its own. Every game (each begins with a fresh
// scene) starts with the crowd in a new arrangement.
#include <vector>

#include "platform/core/game_object.h"

namespace tagalong {

class LocationOfFollowers : public tg::Behaviour {
 public:
  std::vector<tg::Transform*> ListOfLocations;        // candidate spots, 120 expected
  std::vector<tg::Transform*> ListOfFollowers;        // the followers, 103 expected, same parent as the spots
  std::vector<tg::Transform*> RandomListOfLocations;  // the spots in drawn order
  std::vector<tg::Transform*> RandomListOfFollowers;  // the followers in drawn order

  // The placement. It stops at the first draw that yields no valid index (too few entries): what
  // was placed by then stays, the rest stays where the scene put it.
  void Start() override;

  static constexpr int kSpots = 120;
  static constexpr int kPlaced = 103;
  static constexpr float kHeight = 0.394f;  // local height of every placed follower
};

}  // namespace tagalong
