#pragma once
// Where everything of the city goes, as plain numbers drawn from a seed: streets, blocks, buildings,
// props, the spots where people stand and the loops cars drive. The scene objects and the navigation
// geometry are both made from this one layout, so they always agree.
//
// The grid: six roads each way at x, z = -80, -48, ..., 80 (8 m wide, two lanes), 5 x 5 blocks of
// 24 m between them, each ringed by a 3 m sidewalk. The middle block is the plaza the menu looks at;
// two other blocks are parks; the rest hold two or three buildings each on their south half and an
// open forecourt on their north half.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace tagalong::city {

inline constexpr int kRoads = 6;
inline constexpr int kBlocksPerSide = kRoads - 1;
inline constexpr float kPitch = 32.0f;
inline constexpr float kFirstRoad = -80.0f;
inline constexpr float kRoadWidth = 8.0f;
inline constexpr float kLaneOffset = 2.0f;
inline constexpr float kSidewalk = 3.0f;
inline constexpr float kBlockSize = kPitch - kRoadWidth;  // 24, sidewalk included
// Half the side of the whole ground square (a grass verge lies beyond the outer roads).
inline constexpr float kGroundHalf = 88.0f;

inline constexpr int kFollowerSpots = 120;
inline constexpr int kFollowers = 103;
// Wandering followers the scene puts on spots of their own, beyond the kFollowers that the
// placement moves: enough that someone is always in sight.
inline constexpr int kCrowd = 187;
inline constexpr int kRectors = 5;
inline constexpr int kMasters = 3;
inline constexpr int kLooks = 8;

inline float RoadCentre(int i) { return kFirstRoad + kPitch * static_cast<float>(i); }
inline float BlockCentre(int i) { return RoadCentre(i) + kPitch * 0.5f; }

struct Rect {
  tg::Vec2 min{0.0f}, max{0.0f};  // x and z

  tg::Vec2 centre() const { return (min + max) * 0.5f; }
  tg::Vec2 size() const { return max - min; }
  // Horizontal distance from p to the rectangle; 0 inside.
  float Distance(const tg::Vec3& p) const;
};

enum class BuildingKind : uint8_t { Tower, House, Stepped };
inline constexpr int kBuildingKinds = 3;

struct BuildingLot {
  Rect footprint;
  float height = 10.0f;
  BuildingKind kind = BuildingKind::Tower;
  tg::Vec4 color{1.0f};
};

// A tree or a lamp post standing on the ground.
struct Prop {
  tg::Vec3 position{0.0f};
  float yaw = 0.0f;
  float scale = 1.0f;
};

// Something agents walk around: a footprint cut out of the walkable ground.
struct Obstacle {
  Rect footprint;
  float height = 3.0f;
};

enum class BlockUse : uint8_t { Buildings, Park, Plaza };

struct CityLayout {
  BlockUse blocks[kBlocksPerSide][kBlocksPerSide]{};  // [x index][z index]
  std::vector<BuildingLot> buildings;
  std::vector<Prop> trees;
  std::vector<Prop> lamps;
  std::vector<Obstacle> obstacles;  // buildings first, then props and plaza features

  std::vector<tg::Vec3> followerSpots;  // kFollowerSpots, on sidewalks, the plaza and parks
  std::vector<tg::Vec3> bonusSpots;     // kRectors + kMasters
  std::vector<tg::Vec3> crowdSpots;     // kCrowd, apart from the other spots
  std::vector<tg::Vec3> wanderGoals;
  std::vector<std::vector<tg::Vec3>> carRoutes;  // closed loops, on the right-hand lane
  std::vector<float> carStarts;                  // arc length along its route where each car begins
  std::vector<tg::Vec4> carColors;

  tg::Vec3 menuAvatarPosition{0.0f};
  tg::Vec3 kreshPositions[2]{};
  tg::Vec3 sulkaPosition{0.0f}, zemblaxoPosition{0.0f};
  tg::Vec3 fountainPosition{0.0f};
  float fountainRadius = 2.2f;
};

// The same layout for the same seed, on every platform.
CityLayout MakeLayout(uint64_t seed);

// Whether p stands at least clearance away from every obstacle and inside the ground.
bool IsClear(const CityLayout& layout, const tg::Vec3& p, float clearance);

}  // namespace tagalong::city
