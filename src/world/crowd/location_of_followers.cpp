#include "world/crowd/location_of_followers.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/engine.h"

namespace tagalong {
namespace {

using List = std::vector<tg::Transform*>;

int32_t Length(const List& list) { return static_cast<int32_t>(list.size()); }
bool Valid(const List& list, int32_t i) { return i >= 0 && i < Length(list); }

// Removes the first entry that holds t (a transform listed twice keeps its later copy).
void RemoveFirst(List& list, const tg::Transform* t) {
  const auto it = std::find(list.begin(), list.end(), t);
  if (it != list.end()) list.erase(it);
}

// Moves count entries from one list to the other in drawn order, favouring high indices. False at
// the first draw without a valid index.
bool Shuffle(tg::Random& random, List& from, List& into, int count) {
  for (int k = 0; k < count; ++k) {
    const int32_t n = Length(from);
    const int32_t low = random.RandomInt(0, n);
    const int32_t i = random.RandomInt(low, n);
    if (!Valid(from, i)) return false;
    tg::Transform* t = from[static_cast<size_t>(i)];
    into.push_back(t);
    RemoveFirst(from, t);
  }
  return true;
}

}  // namespace

void LocationOfFollowers::Start() {
  tg::Random& random = engine().random();
  if (!Shuffle(random, ListOfLocations, RandomListOfLocations, kSpots)) return;
  if (!Shuffle(random, ListOfFollowers, RandomListOfFollowers, kPlaced)) return;
  for (int k = 0; k < kPlaced; ++k) {
    // The lower bounds come from what is left of the scene's lists (nothing, with the expected
    // counts), not from the shuffled ones.
    const int32_t f0 = random.RandomInt(0, Length(ListOfFollowers));
    const int32_t l0 = random.RandomInt(0, Length(ListOfLocations));
    const int32_t f = random.RandomInt(f0, Length(RandomListOfFollowers));
    if (!Valid(RandomListOfFollowers, f)) return;
    const int32_t l = random.RandomInt(l0, Length(RandomListOfLocations));
    if (!Valid(RandomListOfLocations, l)) return;
    tg::Transform* follower = RandomListOfFollowers[static_cast<size_t>(f)];
    tg::Transform* spot = RandomListOfLocations[static_cast<size_t>(l)];
    if (!follower || !spot) return;
    const tg::Vec3 p = spot->localPosition;
    follower->localPosition = tg::Vec3(p.x, kHeight, p.z);
    RemoveFirst(RandomListOfFollowers, follower);
    RemoveFirst(RandomListOfLocations, spot);
  }
}

}  // namespace tagalong
