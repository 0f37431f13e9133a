// Any seed gives a complete city: every count the game indexes, people clear of walls and props.
#include "scene/city/city_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tagalong::citytest {
namespace {

TEST(CityLayoutTest, EverySeedGivesACompleteCity) {
  for (uint64_t seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    const city::CityLayout layout = city::MakeLayout(seed);
    ASSERT_EQ(layout.followerSpots.size(), static_cast<size_t>(city::kFollowerSpots));
    ASSERT_EQ(layout.bonusSpots.size(), static_cast<size_t>(city::kRectors + city::kMasters));
    EXPECT_GE(layout.wanderGoals.size(), 20u);
    EXPECT_GE(layout.buildings.size(), 40u);
    int parks = 0;
    for (const auto& row : layout.blocks)
      for (city::BlockUse use : row) parks += use == city::BlockUse::Park;
    EXPECT_EQ(parks, 2);
    EXPECT_EQ(layout.blocks[2][2], city::BlockUse::Plaza);
    for (const tg::Vec3& p : layout.followerSpots) EXPECT_TRUE(city::IsClear(layout, p, 1.0f)) << p.x << ", " << p.z;
    for (const tg::Vec3& p : layout.bonusSpots) EXPECT_TRUE(city::IsClear(layout, p, 1.0f)) << p.x << ", " << p.z;
    for (const tg::Vec3& p : layout.wanderGoals) EXPECT_TRUE(city::IsClear(layout, p, 1.0f)) << p.x << ", " << p.z;
    // The rest of the crowd: all of it, clear of walls, and nobody standing on anyone else.
    ASSERT_EQ(layout.crowdSpots.size(), static_cast<size_t>(city::kCrowd));
    std::vector<tg::Vec3> everyone = layout.followerSpots;
    everyone.insert(everyone.end(), layout.bonusSpots.begin(), layout.bonusSpots.end());
    for (const tg::Vec3& p : layout.crowdSpots) {
      EXPECT_TRUE(city::IsClear(layout, p, 1.0f)) << p.x << ", " << p.z;
      for (const tg::Vec3& q : everyone) EXPECT_GT(glm::distance(p, q), 1.0f) << p.x << ", " << p.z;
      everyone.push_back(p);
    }
    EXPECT_TRUE(city::IsClear(layout, layout.menuAvatarPosition, 2.0f));
    EXPECT_EQ(layout.carRoutes.size(), layout.carStarts.size());
  }
}

// Whether the segment a-b passes through the box of a building (footprint by height).
bool Crosses(const city::BuildingLot& b, const tg::Vec3& a, const tg::Vec3& d) {
  float t0 = 0.0f, t1 = 1.0f;
  const float lo[3] = {b.footprint.min.x, 0.0f, b.footprint.min.y},
              hi[3] = {b.footprint.max.x, b.height, b.footprint.max.y};
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-6f) {
      if (a[k] < lo[k] || a[k] > hi[k]) return false;
      continue;
    }
    float u = (lo[k] - a[k]) / d[k], v = (hi[k] - a[k]) / d[k];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

// The follow camera stands 19 m behind (-z) and 15 m up: along every east-west street, on both lanes
// and the north sidewalk, it sees the avatar over the roofs of the block behind, with no building to
// fade; and no roof reaches its lens.
TEST(CityLayoutTest, TheFollowCameraSeesTheAvatarAlongEveryEastWestStreet) {
  const tg::Vec3 lens(0.0f, 15.0f, -19.0f);
  for (uint64_t seed = 0; seed < 10; ++seed) {
    SCOPED_TRACE(seed);
    const city::CityLayout layout = city::MakeLayout(seed);
    for (const city::BuildingLot& b : layout.buildings) EXPECT_LT(b.height, lens.y - 1.0f);
    int blocked = 0, looked = 0;
    for (int road = 0; road < city::kRoads; ++road)
      for (float across :
           {-city::kLaneOffset, 0.0f, city::kLaneOffset, city::kRoadWidth * 0.5f + city::kSidewalk * 0.5f})
        for (float x = city::kFirstRoad; x <= -city::kFirstRoad; x += 1.0f) {
          const tg::Vec3 avatar(x, 0.9f, city::RoadCentre(road) + across);
          ++looked;
          for (const city::BuildingLot& b : layout.buildings)
            if (Crosses(b, avatar + lens, -lens)) {
              if (++blocked == 1) ADD_FAILURE() << "a building hides the avatar at " << avatar.x << ", " << avatar.z;
              break;
            }
        }
    EXPECT_GT(looked, 0);
    EXPECT_EQ(blocked, 0);
  }
}

}  // namespace
}  // namespace tagalong::citytest
