// Any seed gives a complete city: every count the game indexes, people clear of walls and props.
#include "scene/city/city_layout.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(city::IsClear(layout, layout.menuAvatarPosition, 2.0f));
    EXPECT_EQ(layout.carRoutes.size(), layout.carStarts.size());
  }
}

}  // namespace
}  // namespace tagalong::citytest
