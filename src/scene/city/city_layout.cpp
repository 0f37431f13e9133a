#include "scene/city/city_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/random.h"

namespace tagalong::city {
namespace {

using tg::Vec2;
using tg::Vec3;
using tg::Vec4;

// People stand this far from any wall, trunk or post, so that they sit well inside the walkable
// mesh (which keeps an agent radius away from obstacles).
constexpr float kSpotClearance = 1.3f;
constexpr float kSpotSpacing = 2.0f;
constexpr int kSpotsPerBlock = 5;
constexpr int kGoalsPerBlock = 2;
// Below the follow camera's height of 15 m, with room for its near plane.
constexpr float kTallest = 12.0f;
// Where a building lot's buildings end, from the block's centre along +z; the forecourt lies beyond.
constexpr float kFrontLine = 0.0f;
// Further pedestrians, beyond the followers the placement moves, and where they stand.
constexpr float kCrowdSpacing = 1.6f;
// Half the side of the square the sidewalk's middle line runs along.
constexpr float kSidewalkLine = kBlockSize * 0.5f - kSidewalk * 0.5f;

const Vec4 kPalette[] = {
    {0.96f, 0.89f, 0.74f, 1}, {0.95f, 0.62f, 0.52f, 1}, {0.58f, 0.76f, 0.95f, 1}, {0.62f, 0.86f, 0.71f, 1},
    {0.77f, 0.67f, 0.91f, 1}, {0.92f, 0.81f, 0.56f, 1}, {0.78f, 0.78f, 0.81f, 1}, {1.00f, 0.76f, 0.57f, 1},
};
const Vec4 kCarPalette[] = {
    {0.90f, 0.20f, 0.18f, 1}, {0.20f, 0.45f, 0.90f, 1}, {0.98f, 0.80f, 0.15f, 1}, {0.95f, 0.95f, 0.95f, 1},
    {0.25f, 0.70f, 0.35f, 1}, {0.15f, 0.15f, 0.18f, 1}, {0.95f, 0.50f, 0.15f, 1}, {0.60f, 0.30f, 0.75f, 1},
};

Rect Around(const Vec2& centre, const Vec2& size) { return Rect{centre - size * 0.5f, centre + size * 0.5f}; }

class LayoutMaker {
 public:
  explicit LayoutMaker(uint64_t seed) : rng_(seed) {}

  CityLayout Make() {
    PlanPlaza();
    ChooseBlocks();
    for (int i = 0; i < kBlocksPerSide; ++i)
      for (int j = 0; j < kBlocksPerSide; ++j) {
        if (out_.blocks[i][j] == BlockUse::Buildings) Buildings(i, j);
        if (out_.blocks[i][j] == BlockUse::Park) Park(i, j);
      }
    for (const BuildingLot& b : out_.buildings) out_.obstacles.push_back({b.footprint, b.height});
    Props();
    People();
    Cars();
    return std::move(out_);
  }

 private:
  float Range(float a, float b) { return rng_.Range(a, b); }
  int Int(int a, int b) { return rng_.RandomInt(a, b); }

  // The plaza in the middle block: the menu camera looks at the avatar standing here.
  void PlanPlaza() {
    out_.menuAvatarPosition = Vec3(3.3f, 0.0f, 0.0f);
    out_.kreshPositions[0] = Vec3(1.2f, 0.0f, 1.3f);
    out_.kreshPositions[1] = Vec3(5.4f, 0.0f, 1.3f);
    out_.sulkaPosition = Vec3(-3.8f, 0.0f, 3.6f);
    out_.zemblaxoPosition = Vec3(10.2f, 0.0f, 3.6f);
    out_.fountainPosition = Vec3(3.3f, 0.0f, 7.6f);
  }

  void ChooseBlocks() {
    for (auto& row : out_.blocks)
      for (auto& b : row) b = BlockUse::Buildings;
    out_.blocks[2][2] = BlockUse::Plaza;
    // Two parks, not next to each other, never the plaza.
    int parks = 0;
    for (int attempt = 0; attempt < 1000 && parks < 2; ++attempt) {
      const int i = Int(0, kBlocksPerSide), j = Int(0, kBlocksPerSide);
      if (out_.blocks[i][j] != BlockUse::Buildings) continue;
      bool nearPark = false;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          const int a = i + di, b = j + dj;
          if (a >= 0 && b >= 0 && a < kBlocksPerSide && b < kBlocksPerSide && out_.blocks[a][b] == BlockUse::Park)
            nearPark = true;
        }
      if (nearPark) continue;
      out_.blocks[i][j] = BlockUse::Park;
      ++parks;
    }
  }

  // Two or three buildings side by side on the south half of the lot, each as deep as that half:
  // the follow camera looks along +z from 19 m behind, so what stands just south of the avatar hides
  // it. The north half is an open forecourt that widens every east-west street into a promenade,
  // where the crowd stands and the camera sees over the next block's roofs. All stay below the
  // camera, so its lens is never inside one.
  void Buildings(int i, int j) {
    const Vec2 c(BlockCentre(i), BlockCentre(j));
    const float half = kBlockSize * 0.5f - kSidewalk;  // 9
    const int ring = std::max(std::abs(i - 2), std::abs(j - 2));
    std::vector<Rect> cells;
    const int across = Int(2, 4);
    for (int k = 0; k < across; ++k) {
      const float x0 = -half + 2.0f * half * static_cast<float>(k) / static_cast<float>(across);
      const float x1 = -half + 2.0f * half * static_cast<float>(k + 1) / static_cast<float>(across);
      cells.push_back(Rect{c + Vec2(x0, -half), c + Vec2(x1, kFrontLine)});
    }
    for (const Rect& r : cells) {
      BuildingLot b;
      b.footprint =
          Rect{r.min + Vec2(Range(0.5f, 1.3f), Range(0.5f, 1.3f)), r.max - Vec2(Range(0.5f, 1.3f), Range(0.5f, 1.3f))};
      const float base = ring == 1 ? Range(7.5f, kTallest - 0.5f) : Range(5.5f, 9.5f);
      b.height = std::round(base * 2.0f) * 0.5f;
      if (b.height < 11.0f)
        b.kind = Int(0, 10) < 7 ? BuildingKind::House : BuildingKind::Tower;
      else
        b.kind = Int(0, 10) < 6 ? BuildingKind::Tower : BuildingKind::Stepped;
      const Vec4 base4 = kPalette[Int(0, static_cast<int>(std::size(kPalette)))];
      const float shade = Range(0.9f, 1.05f);
      b.color = Vec4(glm::min(Vec3(base4) * shade, Vec3(1.0f)), 1.0f);
      out_.buildings.push_back(b);
    }
  }

  void Park(int i, int j) {
    const Vec2 c(BlockCentre(i), BlockCentre(j));
    const float half = kBlockSize * 0.5f - kSidewalk - 0.8f;
    int placed = 0;
    for (int attempt = 0; attempt < 200 && placed < 10; ++attempt) {
      const Vec3 p(c.x + Range(-half, half), 0.0f, c.y + Range(-half, half));
      // Keep the two crossing paths free.
      if (std::abs(p.x - c.x) < 2.0f || std::abs(p.z - c.y) < 2.0f) continue;
      if (!FarFromTrees(p, 3.0f)) continue;
      AddTree(p);
      ++placed;
    }
  }

  bool FarFromTrees(const Vec3& p, float d) const {
    return std::none_of(out_.trees.begin(), out_.trees.end(), [&](const Prop& t) {
      return glm::distance(Vec2(t.position.x, t.position.z), Vec2(p.x, p.z)) < d;
    });
  }

  void AddTree(const Vec3& p) { out_.trees.push_back({p, Range(0.0f, 6.28f), Range(0.8f, 1.25f)}); }

  // A point on the middle line of a block's sidewalk (side 0..3, t along it).
  static Vec3 OnRing(const Vec2& c, float line, int side, float t) {
    switch (side) {
      case 0:
        return Vec3(c.x + t, 0, c.y - line);
      case 1:
        return Vec3(c.x + line, 0, c.y + t);
      case 2:
        return Vec3(c.x - t, 0, c.y + line);
      default:
        return Vec3(c.x - line, 0, c.y - t);
    }
  }

  void Props() {
    const float curbLine = kBlockSize * 0.5f - 0.7f;  // lamps and sidewalk trees stand near the curb
    for (int i = 0; i < kBlocksPerSide; ++i)
      for (int j = 0; j < kBlocksPerSide; ++j) {
        const Vec2 c(BlockCentre(i), BlockCentre(j));
        if (out_.blocks[i][j] == BlockUse::Plaza) {
          for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) AddTree(Vec3(c.x + sx * 10.0f, 0, c.y + sz * 10.0f));
          for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) out_.lamps.push_back({Vec3(c.x + sx * 10.6f, 0, c.y + sz * 4.5f), 0, 1});
          continue;
        }
        for (int side = 0; side < 4; ++side) {
          // One lamp per side, on one side in three of building blocks a tree beside it (a tree's
          // crown hides whoever stands just beyond it from the follow camera).
          const float t = Range(-5.0f, 5.0f);
          out_.lamps.push_back({OnRing(c, curbLine, side, t), static_cast<float>(side) * 1.5708f, 1.0f});
          if (out_.blocks[i][j] == BlockUse::Buildings && Int(0, 3) == 0) {
            const float u = t + (t > 0 ? -Range(3.0f, 5.0f) : Range(3.0f, 5.0f));
            AddTree(OnRing(c, curbLine, side, u));
          }
        }
      }
    for (const Prop& t : out_.trees)
      out_.obstacles.push_back({Around(Vec2(t.position.x, t.position.z), Vec2(0.6f)), 3.0f});
    for (const Prop& l : out_.lamps)
      out_.obstacles.push_back({Around(Vec2(l.position.x, l.position.z), Vec2(0.3f)), 4.0f});
    const Vec2 f(out_.fountainPosition.x, out_.fountainPosition.z);
    out_.obstacles.push_back({Around(f, Vec2(out_.fountainRadius * 2.0f)), 1.5f});
    for (const Vec3& k : {out_.sulkaPosition, out_.zemblaxoPosition})
      out_.obstacles.push_back({Around(Vec2(k.x, k.z), Vec2(3.2f)), 3.0f});
  }

  // A free point for a person in block (i, j): on its sidewalk, or anywhere inside a plaza or park.
  bool Sample(int i, int j, Vec3& p) {
    const Vec2 c(BlockCentre(i), BlockCentre(j));
    const BlockUse use = out_.blocks[i][j];
    const float half = kBlockSize * 0.5f - 1.5f;
    if (use != BlockUse::Buildings && Int(0, 3) != 0) {
      p = Vec3(c.x + Range(-half, half), 0, c.y + Range(-half, half));
    } else if (use == BlockUse::Buildings && Int(0, 2) == 0) {
      p = Vec3(c.x + Range(-half, half), 0, c.y + Range(kFrontLine, half));  // the forecourt
    } else {
      p = OnRing(c, kSidewalkLine, Int(0, 4), Range(-kSidewalkLine, kSidewalkLine));
    }
    if (!IsClear(out_, p, kSpotClearance)) return false;
    if (use == BlockUse::Plaza) {
      const Vec3 keepFree[] = {out_.menuAvatarPosition, out_.kreshPositions[0], out_.kreshPositions[1]};
      for (const Vec3& k : keepFree)
        if (glm::distance(k, p) < 3.0f) return false;
    }
    return true;
  }

  void Scatter(int i, int j, int count, float spacing, std::vector<Vec3>& into) {
    int placed = 0;
    for (int attempt = 0; attempt < 400 && placed < count; ++attempt) {
      Vec3 p;
      if (!Sample(i, j, p)) continue;
      const bool crowded =
          std::any_of(into.begin(), into.end(), [&](const Vec3& q) { return glm::distance(p, q) < spacing; });
      if (crowded) continue;
      into.push_back(p);
      ++placed;
    }
  }

  // Somewhere known to be free when sampling keeps failing: an existing spot, or the plaza.
  Vec3 Fallback(const std::vector<Vec3>& spots, size_t k) const {
    return spots.empty() ? out_.menuAvatarPosition + Vec3(0, 0, -4.0f) : spots[k % spots.size()];
  }

  void People() {
    std::vector<Vec3> spots;
    for (int i = 0; i < kBlocksPerSide; ++i)
      for (int j = 0; j < kBlocksPerSide; ++j) Scatter(i, j, kSpotsPerBlock, kSpotSpacing, spots);
    // Top up should a block have been too crowded, then drop the surplus at random.
    for (int attempt = 0; attempt < 5000 && spots.size() < static_cast<size_t>(kFollowerSpots); ++attempt)
      Scatter(Int(0, kBlocksPerSide), Int(0, kBlocksPerSide), 1, kSpotSpacing, spots);
    while (spots.size() < static_cast<size_t>(kFollowerSpots)) spots.push_back(Fallback(spots, spots.size()));
    while (spots.size() > static_cast<size_t>(kFollowerSpots))
      spots.erase(spots.begin() + Int(0, static_cast<int>(spots.size())));
    out_.followerSpots = spots;

    std::vector<Vec3> taken = spots;
    const size_t bonus = static_cast<size_t>(kRectors + kMasters);
    for (int attempt = 0; attempt < 1000 && out_.bonusSpots.size() < bonus; ++attempt) {
      const size_t before = taken.size();
      Scatter(Int(0, kBlocksPerSide), Int(0, kBlocksPerSide), 1, kSpotSpacing, taken);
      if (taken.size() > before) out_.bonusSpots.push_back(taken.back());
    }
    // Never short: share a follower spot rather than leave a bonus pedestrian without a place.
    for (size_t k = 0; out_.bonusSpots.size() < bonus; ++k) out_.bonusSpots.push_back(Fallback(spots, k));

    // The rest of the crowd, evenly over the blocks, topped up anywhere.
    taken.insert(taken.end(), out_.bonusSpots.begin(), out_.bonusSpots.end());
    const size_t crowdFrom = taken.size();
    const int perBlock = kCrowd / (kBlocksPerSide * kBlocksPerSide);
    for (int i = 0; i < kBlocksPerSide; ++i)
      for (int j = 0; j < kBlocksPerSide; ++j) Scatter(i, j, perBlock, kCrowdSpacing, taken);
    for (int attempt = 0; attempt < 5000 && taken.size() - crowdFrom < static_cast<size_t>(kCrowd); ++attempt)
      Scatter(Int(0, kBlocksPerSide), Int(0, kBlocksPerSide), 1, kCrowdSpacing, taken);
    out_.crowdSpots.assign(taken.begin() + static_cast<std::ptrdiff_t>(crowdFrom), taken.end());
    for (size_t k = 0; out_.crowdSpots.size() < static_cast<size_t>(kCrowd); ++k)
      out_.crowdSpots.push_back(Fallback(spots, k));

    for (int i = 0; i < kBlocksPerSide; ++i)
      for (int j = 0; j < kBlocksPerSide; ++j) Scatter(i, j, kGoalsPerBlock, 4.0f, out_.wanderGoals);
    // Wanderers favour the first goals: mix them so that the favourites lie all over the city.
    for (size_t k = out_.wanderGoals.size(); k > 1; --k)
      std::swap(out_.wanderGoals[k - 1], out_.wanderGoals[static_cast<size_t>(Int(0, static_cast<int>(k)))]);
  }

  // A loop around the rectangle of roads x0..x1, z0..z1 (road indices), on the right-hand lane.
  static std::vector<Vec3> Loop(int x0, int x1, int z0, int z1, bool reverse) {
    std::vector<Vec2> corners = {{RoadCentre(x0), RoadCentre(z0)},
                                 {RoadCentre(x1), RoadCentre(z0)},
                                 {RoadCentre(x1), RoadCentre(z1)},
                                 {RoadCentre(x0), RoadCentre(z1)}};
    if (reverse) std::reverse(corners.begin(), corners.end());
    auto right = [](const Vec2& d) { return Vec2(-d.y, d.x); };
    constexpr float kCornerCut = 3.5f;
    std::vector<Vec3> route;
    const size_t n = corners.size();
    for (size_t k = 0; k < n; ++k) {
      const Vec2 prev = corners[(k + n - 1) % n], here = corners[k], next = corners[(k + 1) % n];
      const Vec2 din = glm::normalize(here - prev), dout = glm::normalize(next - here);
      const Vec2 p = here + right(din) * kLaneOffset + right(dout) * kLaneOffset;
      const Vec2 a = p - din * kCornerCut, b = p + dout * kCornerCut;
      route.push_back(Vec3(a.x, 0, a.y));
      route.push_back(Vec3(b.x, 0, b.y));
    }
    return route;
  }

  static float LoopLength(const std::vector<Vec3>& r) {
    float len = 0.0f;
    for (size_t k = 0; k < r.size(); ++k) len += glm::distance(r[k], r[(k + 1) % r.size()]);
    return len;
  }

  void Cars() {
    struct Plan {
      int x0, x1, z0, z1;
      bool reverse;
      int cars;
    };
    const Plan plans[] = {
        {0, 5, 0, 5, false, 2},  // the outer ring
        {1, 4, 1, 4, true, 2},   // the inner ring
        {2, 3, 2, 3, false, 1},  // round the plaza, across the menu view
        // Corner loops; where they share a road with another loop they drive the other way, so
        // that no two loops share a lane.
        {0, 2, 3, 5, true, 1},
        {3, 5, 0, 2, true, 1},
        {3, 5, 3, 5, true, 1},
    };
    const int firstColour = Int(0, static_cast<int>(std::size(kCarPalette)));
    int car = 0;
    for (const Plan& plan : plans) {
      const std::vector<Vec3> route = Loop(plan.x0, plan.x1, plan.z0, plan.z1, plan.reverse);
      const float length = LoopLength(route);
      const float start = Range(0.0f, length);
      for (int k = 0; k < plan.cars; ++k) {
        out_.carRoutes.push_back(route);
        out_.carStarts.push_back(
            std::fmod(start + length * static_cast<float>(k) / static_cast<float>(plan.cars), length));
        out_.carColors.push_back(kCarPalette[static_cast<size_t>(firstColour + car++) % std::size(kCarPalette)]);
      }
    }
  }

  tg::Random rng_;
  CityLayout out_;
};

}  // namespace

float Rect::Distance(const tg::Vec3& p) const {
  const float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
  const float dz = std::max({min.y - p.z, 0.0f, p.z - max.y});
  return std::sqrt(dx * dx + dz * dz);
}

bool IsClear(const CityLayout& layout, const tg::Vec3& p, float clearance) {
  if (std::abs(p.x) > kGroundHalf - clearance || std::abs(p.z) > kGroundHalf - clearance) return false;
  return std::none_of(layout.obstacles.begin(), layout.obstacles.end(),
                      [&](const Obstacle& o) { return o.footprint.Distance(p) < clearance; });
}

CityLayout MakeLayout(uint64_t seed) { return LayoutMaker(seed).Make(); }

}  // namespace tagalong::city
