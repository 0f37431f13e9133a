// Follower placement: shuffled spots and followers, each follower moved once onto a spot of its own.
#include "world/crowd/location_of_followers.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "world/world_fixture.h"

namespace tagalong::world_test {
namespace {

using tg::Vec3;

// Spots on a grid with heights that vary (placement ignores them); followers start off the grid.
class Placement : public WorldFixture {
 protected:
  void Build(int spots, int followers, std::vector<std::pair<int, int>> duplicates = {}) {
    build = [=, this](tg::Scene& s) {
      tg::GameObject& frame = s.CreateObject("Pedestrians");
      placement = &frame.AddComponent<LocationOfFollowers>();
      spotList.clear();
      followerList.clear();
      for (int k = 0; k < spots; ++k) {
        tg::GameObject& spot = s.CreateObject("Spot", &frame);
        const float height = static_cast<float>(k % 5) - 2.0f;
        spot.transform().localPosition = Vec3(static_cast<float>(k % 12), height, static_cast<float>(k / 12));
        spotList.push_back(&spot.transform());
      }
      for (const auto& [at, copyOf] : duplicates)
        spotList.insert(spotList.begin() + at, spotList[static_cast<size_t>(copyOf)]);
      for (int k = 0; k < followers; ++k) {
        tg::GameObject& f = s.CreateObject("Follower", &frame);
        f.transform().localPosition = Start(k);
        followerList.push_back(&f.transform());
      }
      placement->ListOfLocations = spotList;
      placement->ListOfFollowers = followerList;
    };
    Load();
  }
  static Vec3 Start(int k) { return Vec3(100.0f + static_cast<float>(k), 7.0f, -50.0f); }
  int Moved() const {
    int moved = 0;
    for (size_t k = 0; k < followerList.size(); ++k)
      moved += followerList[k]->localPosition != Start(static_cast<int>(k));
    return moved;
  }

  LocationOfFollowers* placement = nullptr;
  std::vector<tg::Transform*> spotList, followerList;
};

TEST_F(Placement, EveryFollowerLandsOnASpotOfItsOwnAndSeventeenSpotsAreLeft) {
  Build(120, 103);
  EXPECT_TRUE(placement->ListOfLocations.empty());
  EXPECT_TRUE(placement->ListOfFollowers.empty());
  EXPECT_TRUE(placement->RandomListOfFollowers.empty());
  ASSERT_EQ(placement->RandomListOfLocations.size(), 17u);

  std::map<std::pair<float, float>, const tg::Transform*> spotAt;
  for (const tg::Transform* spot : spotList) spotAt[{spot->localPosition.x, spot->localPosition.z}] = spot;
  std::set<const tg::Transform*> used;
  for (const tg::Transform* f : followerList) {
    EXPECT_EQ(f->localPosition.y, 0.394f) << "whatever the spot's own height";
    const auto it = spotAt.find({f->localPosition.x, f->localPosition.z});
    ASSERT_NE(it, spotAt.end()) << "not on a spot";
    EXPECT_TRUE(used.insert(it->second).second) << "two followers on one spot";
  }
  for (const tg::Transform* left : placement->RandomListOfLocations) EXPECT_EQ(used.count(left), 0u);
}

TEST_F(Placement, EachLoadArrangesTheCrowdAnew) {
  Build(120, 103);
  std::vector<Vec3> first;
  for (const tg::Transform* f : followerList) first.push_back(f->localPosition);
  Load();
  int same = 0;
  for (size_t k = 0; k < followerList.size(); ++k) same += followerList[k]->localPosition == first[k];
  EXPECT_LT(same, 20);
}

TEST_F(Placement, TooFewEntriesStopItBeforeAnyFollowerMoves) {
  const struct {
    int spots, followers;
    size_t shuffledSpots, shuffledFollowers;
  } cases[] = {
      {119, 103, 119, 0},  // the 120th spot draw has no index
      {120, 102, 120, 102},
      {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.spots << " spots, " << c.followers << " followers");
    Build(c.spots, c.followers);
    EXPECT_EQ(Moved(), 0);
    EXPECT_EQ(placement->RandomListOfLocations.size(), c.shuffledSpots);
    EXPECT_EQ(placement->RandomListOfFollowers.size(), c.shuffledFollowers);
    EXPECT_EQ(engine.failures(), 0u) << engine.lastFailure();
  }
}

// Longer scene lists leave entries behind after the shuffles; those raise the lower bounds of the
// last pairings past the ends of the shuffled lists, and placement stops there.
TEST_F(Placement, LongerListsStopTheLastPairingsAndKeepWhatWasPlaced) {
  Build(135, 118);
  EXPECT_EQ(placement->ListOfLocations.size(), 15u);
  EXPECT_EQ(placement->ListOfFollowers.size(), 15u);
  const int moved = Moved();
  EXPECT_LT(moved, 103);
  EXPECT_EQ(static_cast<size_t>(moved), 103u - placement->RandomListOfFollowers.size());
  for (size_t k = 0; k < followerList.size(); ++k) {
    const Vec3 p = followerList[k]->localPosition;
    if (p != Start(static_cast<int>(k))) {
      EXPECT_EQ(p.y, 0.394f);
    }
  }
  EXPECT_EQ(engine.failures(), 0u) << engine.lastFailure();
}

// The drawn copy is moved out and the first entry holding that spot goes: both copies end in the
// shuffled list and the scene list still empties in 120 draws.
TEST_F(Placement, ASpotListedTwiceIsShuffledTwice) {
  Build(119, 103, {{60, 0}});
  ASSERT_EQ(spotList.size(), 120u);
  EXPECT_TRUE(placement->ListOfLocations.empty());
  EXPECT_TRUE(placement->RandomListOfFollowers.empty()) << "placement completed";
  const tg::Transform* twice = spotList[0];
  int onIt = 0;
  for (const tg::Transform* f : followerList)
    onIt += f->localPosition.x == twice->localPosition.x && f->localPosition.z == twice->localPosition.z;
  const auto left = std::count(placement->RandomListOfLocations.begin(), placement->RandomListOfLocations.end(), twice);
  EXPECT_EQ(onIt + left, 2) << "each copy either carries a follower or is left over";
}

}  // namespace
}  // namespace tagalong::world_test
