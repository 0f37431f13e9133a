// The city's navigation mesh: where people can walk, and that everyone starts on it.
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_cache.h"
#include "scene/city/city_builder.h"
#include "scene/city/city_layout.h"

namespace tagalong {
namespace {

using tg::NavHit;
using tg::Vec3;

class CityNavTest : public ::testing::Test {
 protected:
  // Built once for the process, as the game does.
  static void SetUpTestSuite() { mesh_ = CityNavMesh(kCitySeed); }
  static void TearDownTestSuite() { mesh_.reset(); }
  void SetUp() override {
    ASSERT_FALSE(mesh_->empty()) << mesh_->buildError();
    city_ = BuildCity(scene_, kCitySeed);
  }

  static const tg::NavMesh& mesh() { return *mesh_; }
  // On the mesh within 0.3 m (the avatar's step radius), the mesh point hardly moved sideways.
  static bool OnMesh(const Vec3& p) {
    NavHit hit;
    if (!mesh().SamplePosition(p, 0.3f, hit)) return false;
    return glm::distance(tg::Vec2(hit.position.x, hit.position.z), tg::Vec2(p.x, p.z)) < 0.05f;
  }
  // Reachable over the mesh from the menu spot.
  bool Reachable(const Vec3& p) const {
    const auto path = mesh().FindPath(city_.menuAvatarPosition, p);
    return !path.empty() && glm::distance(path.back(), p) < 0.3f;
  }

  static inline std::shared_ptr<const tg::NavMesh> mesh_;
  tg::Engine engine_{tg::Services{}};
  tg::Scene scene_{engine_, "City"};
  CityObjects city_;
};

TEST_F(CityNavTest, SceneReloadsReuseTheMesh) {
  const int builds = tg::NavMeshCache::Process().builds();
  EXPECT_EQ(CityNavMesh(kCitySeed), mesh_);
  EXPECT_EQ(tg::NavMeshCache::Process().builds(), builds);
}

TEST_F(CityNavTest, StreetsSidewalksAndThePlazaAreWalkable) {
  const Vec3 points[] = {
      {city::RoadCentre(1), 0, 5.0f},                 // a road
      {city::RoadCentre(3) + 1.0f, 0, -30.0f},        // another lane
      {city::RoadCentre(2), 0, city::RoadCentre(4)},  // a crossing
      city_.menuAvatarPosition,
  };
  for (const Vec3& p : points) EXPECT_TRUE(OnMesh(p)) << p.x << ", " << p.z;
}

TEST_F(CityNavTest, BuildingsAreHolesInTheMesh) {
  for (tg::GameObject* b : city_.buildings) {
    const Vec3 centre = b->transform().position();
    const Vec3 size = b->transform().localScale;
    SCOPED_TRACE(b->name());
    NavHit hit;
    EXPECT_FALSE(mesh().SamplePosition(centre, 0.3f, hit));
    // Pushed out, a point inside lands beyond the walls.
    ASSERT_TRUE(mesh().SamplePosition(centre, 20.0f, hit));
    const bool outside =
        std::abs(hit.position.x - centre.x) >= size.x / 2 || std::abs(hit.position.z - centre.z) >= size.z / 2;
    EXPECT_TRUE(outside);
  }
}

TEST_F(CityNavTest, EveryoneStartsOnTheMeshAndCanReachTheMenuSpot) {
  for (tg::GameObject* s : city_.followerSpots) {
    EXPECT_TRUE(OnMesh(s->transform().position())) << s->name();
    EXPECT_TRUE(Reachable(s->transform().position())) << s->name();
  }
  std::vector<tg::GameObject*> others = city_.rectors;
  others.insert(others.end(), city_.masters.begin(), city_.masters.end());
  others.push_back(city_.kresh1);
  others.push_back(city_.kresh2);
  for (tg::GameObject* o : others) EXPECT_TRUE(OnMesh(o->transform().position())) << o->name();
  for (const Vec3& g : city_.wanderGoals) {
    EXPECT_TRUE(OnMesh(g)) << g.x << ", " << g.z;
    EXPECT_TRUE(Reachable(g)) << g.x << ", " << g.z;
  }
}

TEST_F(CityNavTest, EveryCarRouteRunsOverWalkableRoad) {
  // Pedestrians cross the roads, so the cars' lanes lie on the mesh too.
  for (const auto& route : city_.carRoutes)
    for (const Vec3& w : route) EXPECT_TRUE(OnMesh(w)) << w.x << ", " << w.z;
}

}  // namespace
}  // namespace tagalong
