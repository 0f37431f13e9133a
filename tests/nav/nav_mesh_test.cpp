/*
 * Checks how meshes are built and how they answer SamplePosition, FindPath and Raycast, mostly on
 * the block: ground with a building in its middle and an island that no path reaches. The
 * parameterized tests run on that block cut into two tile sizes, with the mesh built anew in SetUp
 * for each test. The others bring their own geometry: a field of islands for wide searches, bad
 * input that must give an empty mesh with a reason, and ground with unusual winding or slope. Many
 * checks allow a margin, since the mesh is made from cells and keeps the agent's radius away from
 * walls and edges.
 */
#include "platform/nav/nav_mesh.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "nav/nav_test_scenes.h"

namespace tg {
namespace {

using navtest::InsideBuilding;
using navtest::kBuildingHalf;
using navtest::kGroundHalf;

// NaN compares false with everything, so a check such as radius < 0 does not catch it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The same block with one tile per quadrant and with 4 m tiles, so that the building and the
// ways around it also cross tile borders.
class NavMeshTest : public ::testing::TestWithParam<int> {
 protected:
  // The tile size counts cells, 16 of them to the 4 m tile. A fatal failure in SetUp keeps the
  // test body from running, so no test queries a mesh that failed to build.
  void SetUp() override {
    NavMeshSettings settings;
    settings.tileSize = GetParam();
    mesh_ = NavMesh::Build(navtest::Block(), settings);
    ASSERT_FALSE(mesh_->empty()) << mesh_->buildError();
  }

  const NavMesh& mesh() const { return *mesh_; }

 private:
  std::unique_ptr<NavMesh> mesh_;
};

// The function names the two runs. It tells 128 from everything else, so a third value would need
// its own branch: test names must not repeat.
INSTANTIATE_TEST_SUITE_P(NavTiles, NavMeshTest, ::testing::Values(128, 16),
                         [](const auto& info) { return info.param == 128 ? "Quadrants" : "SmallTiles"; });

// One query and whether a mesh point lies within radius of point, measured in three dimensions.
struct SampleCase {
  const char* what;
  Vec3 point;
  float radius;
  bool found;
};

TEST_P(NavMeshTest, SamplePositionFindsOnlyMeshPointsWithinTheRadius) {
  // From x = 4.5 the wall is 0.5 m away and the mesh begins the agent's radius beyond it, so 1.5 m
  // reaches it and 0.5 m does not. At 1.5 m above open ground, a radius of 2.0 finds the ground
  // and 1.4 falls short.
  const SampleCase cases[] = {
      {"open ground", {12, 0, 3}, 0.3f, true},
      {"inside the building, near its wall", {4.5f, 0, 0}, 1.5f, true},
      {"inside the building, radius too short for the wall", {4.5f, 0, 0}, 0.5f, false},
      {"middle of the building", {0, 0, 0}, 3.0f, false},
      {"on the roof", {0, navtest::kBuildingHeight + 0.5f, 0}, 1.0f, false},
      {"high above open ground, within the radius", {12, 1.5f, 3}, 2.0f, true},
      {"high above open ground, beyond the radius", {12, 1.5f, 3}, 1.4f, false},
      {"below the ground, within the radius", {12, -0.5f, 3}, 1.0f, true},
      {"off the ground's edge", {kGroundHalf + 2, 0, 0}, 1.0f, false},
      {"on the island", {32, 0, 1}, 0.3f, true},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.what);
    NavHit hit;
    ASSERT_EQ(mesh().SamplePosition(c.point, c.radius, hit), c.found);
    // The flag in the result must agree with the return value in both outcomes; position and
    // distance are looked at only after a find.
    EXPECT_EQ(hit.hit, c.found);
    if (!c.found) continue;
    EXPECT_LE(hit.distance, c.radius);
    EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f);
    EXPECT_FALSE(InsideBuilding(hit.position));
  }
}

TEST_P(NavMeshTest, SamplePositionOnOpenGroundKeepsThePoint) {
  NavHit hit;
  ASSERT_TRUE(mesh().SamplePosition({12, 0, 3}, 0.3f, hit));
  EXPECT_NEAR(hit.position.x, 12.0f, 1e-4f);
  EXPECT_NEAR(hit.position.z, 3.0f, 1e-4f);
  // The point stays put across the ground, but its height is the mesh's own, so it gets 1 cm of
  // play.
  EXPECT_NEAR(hit.position.y, 0.0f, 0.01f);
}

TEST_P(NavMeshTest, SamplePositionFromInsideTheBuildingSnapsToTheNearestWall) {
  NavHit hit;
  ASSERT_TRUE(mesh().SamplePosition({4.5f, 0, 0}, 2.0f, hit));
  // The east wall, the agent radius out from it (within a cell), straight across.
  EXPECT_GT(hit.position.x, kBuildingHalf + 0.25f);
  EXPECT_LT(hit.position.x, kBuildingHalf + 1.0f);
  EXPECT_NEAR(hit.position.z, 0.0f, 0.3f);
}

TEST_P(NavMeshTest, SamplePositionMeasuresARealDistanceNotABox) {
  // E: the mesh border point east of the ground. P sits 1 m out and 1 m up from it, so a box of
  // half size 1.2 around P holds E while a sphere of radius 1.2 does not.
  NavHit edge;
  // The mesh stops short of the ground's edge at x = 20, so its real border is asked for rather
  // than worked out.
  ASSERT_TRUE(mesh().SamplePosition({kGroundHalf, 0, 3}, 2.0f, edge));
  const Vec3 probe = edge.position + Vec3(1.0f, 1.0f, 0.0f);

  NavHit hit;
  // 1 m out and 1 m up is the square root of 2, about 1.41 m: beyond 1.2 but within 1.5.
  EXPECT_FALSE(mesh().SamplePosition(probe, 1.2f, hit));
  ASSERT_TRUE(mesh().SamplePosition(probe, 1.5f, hit));
  EXPECT_NEAR(hit.distance, std::sqrt(2.0f), 0.02f);
}

TEST_P(NavMeshTest, SampledPointsLieOnTheMesh) {
  // The grid starts 1 m outside the ground, so it covers the edges as well as the building and the
  // open ground.
  for (float x = -kGroundHalf - 1; x <= kGroundHalf + 1; x += 1.7f) {
    for (float z = -kGroundHalf - 1; z <= kGroundHalf + 1; z += 1.3f) {
      NavHit hit;
      if (!mesh().SamplePosition({x, 0.5f, z}, 1.5f, hit)) continue;
      SCOPED_TRACE(::testing::Message() << "from " << x << ", " << z);
      EXPECT_FALSE(InsideBuilding(hit.position));
      // Asking again at the answer must give it back; a snapped point even slightly off the mesh
      // would show here.
      NavHit again;
      ASSERT_TRUE(mesh().SamplePosition(hit.position, 1e-3f, again));
      EXPECT_LT(again.distance, 1e-3f);
    }
  }
}

TEST_P(NavMeshTest, SamplePositionWithAnEndlessRadiusFindsTheNearestPointAnywhere) {
  NavHit hit;
  // The square of 1e30 is beyond the largest float, about 3.4e38, so squared float distances would
  // all come out infinite and could not be told apart.
  ASSERT_TRUE(mesh().SamplePosition({1e30f, 0, 0}, kInf, hit));
  // The island's east edge is at 32 + 2 = 34, and the mesh ends a little before it.
  EXPECT_NEAR(hit.position.x, navtest::kIslandCenter.x + 2, 1.0f);
  ASSERT_TRUE(mesh().SamplePosition({0, 0, 0}, kInf, hit));  // the building's middle
  EXPECT_FALSE(InsideBuilding(hit.position));
  EXPECT_LT(hit.distance, kBuildingHalf + 1.0f);
}

// Far more polygons in the searched box than one batch of the browser's module holds: every one of
// them is looked at on either backend, whichever order the mesh keeps them in.
TEST(NavMeshNearestTest, AWideSearchLooksAtEveryPolygonInTheBox) {
  constexpr int kSide = 24;  // 576 islands, one polygon or more each
  // Islands 2.5 m wide every 3 m leave gaps of 0.5 m, so no two of them touch.
  constexpr float kPitch = 3.0f, kIsland = 2.5f, kAbove = 1.2f;
  NavGeometry g;
  for (int i = 0; i < kSide; ++i)
    for (int k = 0; k < kSide; ++k) g.AddGroundQuad({i * kPitch, 0, k * kPitch}, Vec2(kIsland));
  NavMeshSettings settings;
  settings.minRegionArea = 0.5f;  // every island stays
  const auto mesh = NavMesh::Build(g, settings);
  ASSERT_FALSE(mesh->empty()) << mesh->buildError();
  // Guards the premise: with few polygons the test would pass without ever making a wide search.
  ASSERT_GT(mesh->polygonCount(), 512);
  // Above each corner island, the middle one and a few between, out of reach of a small box
  // first: the island straight below is the nearest, the next ones lie a pitch away.
  const int picks[][2] = {{0, 0},  {0, kSide - 1}, {kSide - 1, 0}, {kSide - 1, kSide - 1}, {kSide / 2, kSide / 2},
                          {3, 17}, {19, 5},        {11, 22}};
  for (const auto& at : picks) {
    // Slightly off the island's centre but still above it, so the nearest point is straight below
    // at 1.2 m. The closest neighbour starts 3 - 1.25 - 0.3 = 1.45 m to the side, about 1.9 m away
    // in all.
    const Vec3 probe(at[0] * kPitch + 0.3f, kAbove, at[1] * kPitch - 0.2f);
    SCOPED_TRACE(::testing::Message() << "above island " << at[0] << ", " << at[1]);
    NavHit hit;
    // The field is about 70 m wide, so a radius of 500 m takes in every island from any probe.
    ASSERT_TRUE(mesh->SamplePosition(probe, 500.0f, hit));
    EXPECT_NEAR(hit.position.x, probe.x, 0.05f);
    EXPECT_NEAR(hit.position.z, probe.z, 0.05f);
    EXPECT_NEAR(hit.distance, kAbove, 0.15f);
  }
}

TEST_P(NavMeshTest, NonFiniteOrNegativeQueriesFindNothing) {
  NavHit hit;
  EXPECT_FALSE(mesh().SamplePosition({kNaN, 0, 0}, 1.0f, hit));
  EXPECT_FALSE(mesh().SamplePosition({12, 0, 3}, kNaN, hit));
  EXPECT_FALSE(mesh().SamplePosition({12, 0, 3}, -1.0f, hit));
  // A finite point, but too far away for a radius of 1 m; with an endless radius the same distance
  // does find a point.
  EXPECT_FALSE(mesh().SamplePosition({1e30f, 0, 3}, 1.0f, hit));
  EXPECT_FALSE(hit.hit);
  EXPECT_TRUE(mesh().FindPath({kNaN, 0, 0}, {10, 0, 0}).empty());
  // One infinite coordinate is enough, even if it is only the height.
  EXPECT_TRUE(mesh().FindPath({-10, 0, 0}, {10, kInf, 0}).empty());
  EXPECT_FALSE(mesh().Raycast({-10, 0, 0}, {kNaN, 0, 0}, hit));
}

// Adds up the straight pieces between corners. A path with fewer than two corners has length 0.
float Length(const std::vector<Vec3>& path) {
  float length = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
  return length;
}

// Looks at points along each piece in steps of a hundredth, 0.2 m apart on a piece of 20 m.
// InsideBuilding compares strictly, so a path that only touches the wall does not count as
// crossing.
bool CrossesBuilding(const std::vector<Vec3>& path) {
  for (size_t i = 1; i < path.size(); ++i)
    for (float t = 0.0f; t <= 1.0f; t += 0.01f)
      if (InsideBuilding(glm::mix(path[i - 1], path[i], t))) return true;
  return false;
}

TEST_P(NavMeshTest, PathGoesAroundTheBuilding) {
  const Vec3 from(-10, 0, 0), to(10, 0, 0);
  const std::vector<Vec3> path = mesh().FindPath(from, to);
  // Two corners would be a straight line through the building; a way round needs at least one more
  // between the ends.
  ASSERT_GE(path.size(), 3u);
  EXPECT_LT(glm::distance(path.front(), from), 0.01f);
  EXPECT_LT(glm::distance(path.back(), to), 0.01f);
  EXPECT_FALSE(CrossesBuilding(path));
  // Hugging the building: about 25 m around one side, against 20 m straight through.
  EXPECT_GT(Length(path), 22.0f);
  EXPECT_LT(Length(path), 27.0f);
}

TEST_P(NavMeshTest, PathOnOpenGroundIsStraight) {
  // The line z = -12 passes 7 m clear of the wall at z = -5. Further corners are allowed as long
  // as they lie on that line.
  const std::vector<Vec3> path = mesh().FindPath({-15, 0, -12}, {15, 0, -12});
  ASSERT_GE(path.size(), 2u);
  for (const Vec3& corner : path) EXPECT_NEAR(corner.z, -12.0f, 1e-3f);
  EXPECT_NEAR(Length(path), 30.0f, 0.01f);
}

TEST_P(NavMeshTest, PathToAnUnreachablePlaceEndsAtTheNearSideOfTheGround) {
  // The island is on the mesh but not connected to the ground, so the path goes as far as it can,
  // ending between x = 18 and x = 20. An end that is off the mesh gives no path at all, as the
  // next test shows.
  const std::vector<Vec3> path = mesh().FindPath({-10, 0, 0}, navtest::kIslandCenter);
  ASSERT_FALSE(path.empty());
  EXPECT_GT(path.back().x, kGroundHalf - 2.0f);
  EXPECT_LE(path.back().x, kGroundHalf);
  EXPECT_FALSE(CrossesBuilding(path));
}

TEST_P(NavMeshTest, PathWithAnEndOffTheMeshIsEmpty) {
  EXPECT_TRUE(mesh().FindPath({-10, 0, 0}, {0, 0, 0}).empty());     // deep inside the building
  EXPECT_TRUE(mesh().FindPath({-10, 0, 0}, {-10, 10, 0}).empty());  // far above the ground
  // The start is held to the same rule as the destination.
  EXPECT_TRUE(mesh().FindPath({kGroundHalf + 5, 0, 0}, {-10, 0, 0}).empty());
}

TEST_P(NavMeshTest, RaycastStopsAtTheBuilding) {
  NavHit hit;
  ASSERT_TRUE(mesh().Raycast({-10, 0, 0}, {10, 0, 0}, hit));
  EXPECT_TRUE(hit.hit);
  EXPECT_LT(hit.position.x, -kBuildingHalf);
  // The mesh ends before the wall at x = -5, so the ray stops between -6 and -5.
  EXPECT_GT(hit.position.x, -kBuildingHalf - 1.0f);
  EXPECT_NEAR(hit.position.z, 0.0f, 1e-3f);
  EXPECT_NEAR(hit.position.y, 0.0f, 0.01f);
  // The ray starts at x = -10 and runs along x, so a stop at -5.5 would mean a distance of 4.5.
  EXPECT_NEAR(hit.distance, hit.position.x + 10.0f, 1e-3f);
}

TEST_P(NavMeshTest, RaycastOverOpenGroundGetsThrough) {
  // False has two meanings here: the way is clear, or the start is not on the mesh. A caller who
  // must tell them apart has to sample the start first.
  NavHit hit;
  EXPECT_FALSE(mesh().Raycast({-15, 0, -12}, {15, 0, -12}, hit));
  EXPECT_FALSE(hit.hit);
  // Off the mesh there is nothing to walk from.
  EXPECT_FALSE(mesh().Raycast({0, 0, 0}, {15, 0, 0}, hit));
}

// Building from bad input: an empty mesh that says why and answers every query with nothing.
struct BadBuild {
  const char* what;
  NavGeometry geometry;
  NavMeshSettings settings;
};

NavGeometry Degenerate() {
  NavGeometry g;
  g.AddTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, NavSurface::Ground);  // collinear
  g.AddTriangle({3, 0, 3}, {3, 0, 3}, {5, 0, 5}, NavSurface::Ground);  // repeated corner
  return g;
}

// Fills the arrays by hand to pair an index of 7 with only three vertices.
NavGeometry BadIndices() {
  NavGeometry g;
  g.vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};
  g.indices = {0, 1, 7};
  g.surfaces = {NavSurface::Ground};
  return g;
}

NavGeometry NaNCorner() {
  NavGeometry g;
  g.AddTriangle({0, 0, 0}, {0, kNaN, 10}, {10, 0, 0}, NavSurface::Ground);
  return g;
}

NavGeometry Steep() {
  NavGeometry g;  // 60 degrees
  // 17.32 up over 10 across is the tangent of 60 degrees, 1.732. A ramp of 30 degrees is walkable,
  // as the last test shows.
  g.AddQuad({0, 0, 0}, {0, 0, 10}, {10, 17.32f, 10}, {10, 17.32f, 0}, NavSurface::Ground);
  return g;
}

NavGeometry OnlyObstacles() {
  NavGeometry g;
  g.AddBox(Vec3(0), Vec3(10));
  return g;
}

// Ten metres long but 0.8 m wide: with the agent's radius taken off both sides, no strip is left
// to stand on.
NavGeometry TooSmallForTheAgent() {
  NavGeometry g;
  g.AddGroundQuad(Vec3(0), Vec2(0.8f, 10.0f));
  return g;
}

// One obstacle triangle reaching out to 1e30 spoils the whole build of a good block, whereas a
// triangle with a NaN corner is merely left out.
NavGeometry FarVertex() {
  NavGeometry g = navtest::Block();
  g.AddTriangle({0, 0, 0}, {1e30f, 0, 0}, {0, 0, 1e30f}, NavSurface::Obstacle);
  return g;
}

NavGeometry TooTall() {
  NavGeometry g = navtest::Block();
  // Centred at 500 m with a height of 1000 m, so the box stands on the ground and reaches up a
  // kilometre.
  g.AddBox(Vec3(15, 500, 15), Vec3(2, 1000, 2));
  return g;
}

// Changes one field and leaves the rest at their defaults, so a case has only that setting wrong.
// It takes a plain function pointer, so the lambdas passed in cannot capture anything.
NavMeshSettings With(void (*change)(NavMeshSettings&)) {
  NavMeshSettings s;
  change(s);
  return s;
}

TEST(NavMeshBuildTest, BadInputGivesAnEmptyMeshThatFindsNothing) {
  const BadBuild cases[] = {
      {"no geometry", {}, {}},
      {"degenerate triangles", Degenerate(), {}},
      {"index out of range", BadIndices(), {}},
      {"NaN corner", NaNCorner(), {}},
      {"ground too steep", Steep(), {}},
      {"only obstacles", OnlyObstacles(), {}},
      {"ground narrower than the agent", TooSmallForTheAgent(), {}},
      {"zero cell size", navtest::Block(), With([](NavMeshSettings& s) { s.cellSize = 0; })},
      {"NaN radius", navtest::Block(), With([](NavMeshSettings& s) { s.agentRadius = kNaN; })},
      {"tiles too small", navtest::Block(), With([](NavMeshSettings& s) { s.tileSize = 4; })},
      {"too many corners", navtest::Block(), With([](NavMeshSettings& s) { s.vertsPerPoly = 7; })},
      {"too many tiles", navtest::Block(), With([](NavMeshSettings& s) {
         // Tiles of 16 * 0.005 = 0.08 m: the 54 m from the ground's west edge to the island's east
         // edge would alone take 675 of them.
         s.cellSize = 0.005f;
         s.tileSize = 16;
       })},
      {"a stray vertex far away", FarVertex(), {}},
      {"too tall", TooTall(), {}},
  };
  for (const BadBuild& c : cases) {
    SCOPED_TRACE(c.what);
    const auto mesh = NavMesh::Build(c.geometry, c.settings);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->empty());
    EXPECT_FALSE(mesh->buildError().empty());
    EXPECT_EQ(mesh->polygonCount(), 0);
    NavHit hit;
    // The radius of 100 m would cover the whole block, so finding nothing is due to the empty mesh
    // and not to the reach.
    EXPECT_FALSE(mesh->SamplePosition({0, 0, 0}, 100.0f, hit));
    EXPECT_TRUE(mesh->FindPath({0, 0, 0}, {1, 0, 1}).empty());
    EXPECT_FALSE(mesh->Raycast({0, 0, 0}, {1, 0, 1}, hit));
  }
}

TEST(NavMeshBuildTest, BadTrianglesAmongGoodOnesAreLeftOut) {
  NavGeometry g = navtest::Block();
  const NavGeometry junk[] = {Degenerate(), NaNCorner()};
  for (const NavGeometry& j : junk) {
    // Taken before the vertices go in: the junk counts its indices from 0, and adding base makes
    // them point at its own vertices in the joined list.
    const auto base = static_cast<uint32_t>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), j.vertices.begin(), j.vertices.end());
    for (uint32_t i : j.indices) g.indices.push_back(base + i);
    g.surfaces.insert(g.surfaces.end(), j.surfaces.begin(), j.surfaces.end());
  }
  g.indices.insert(g.indices.end(), {0, 1, 100000});
  // Keeps one surface per triangle up to here, so that only the triangle added next goes without.
  g.surfaces.push_back(NavSurface::Ground);
  // A surface list shorter than the triangles: the triangles without one are left out too.
  g.indices.insert(g.indices.end(), {0, 1, 2});

  const auto mesh = NavMesh::Build(g, {});
  ASSERT_FALSE(mesh->empty()) << mesh->buildError();
  NavHit hit;
  EXPECT_TRUE(mesh->SamplePosition({12, 0, 3}, 0.3f, hit));
  // The building still leaves its hole in the mesh, so the good triangles kept their own surfaces.
  EXPECT_FALSE(mesh->SamplePosition({0, 0, 0}, 3.0f, hit));
}

TEST(NavMeshBuildTest, GroundWalksWhicheverWayItsTrianglesWind) {
  NavGeometry g;
  // For the first three corners (b - a) x (c - a) is (0, -400, 0), pointing down, yet the ground
  // has to be walkable from above.
  g.AddQuad({-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}, NavSurface::Ground);  // facing down
  const auto mesh = NavMesh::Build(g, {});
  ASSERT_FALSE(mesh->empty()) << mesh->buildError();
  NavHit hit;
  EXPECT_TRUE(mesh->SamplePosition({1, 0, 1}, 0.1f, hit));
}

TEST(NavMeshBuildTest, RampWithinTheSlopeLimitIsWalkedAtItsHeight) {
  NavGeometry g;  // rises 30 degrees along x, from x = 0 to x = 10
  // 10 * 0.577 is about 5.77, so the ramp's middle at x = 5 is about 2.89 high.
  const float top = 10.0f * std::tan(glm::radians(30.0f));
  g.AddQuad({0, 0, -5}, {0, 0, 5}, {10, top, 5}, {10, top, -5}, NavSurface::Ground);
  const auto mesh = NavMesh::Build(g, {});
  ASSERT_FALSE(mesh->empty()) << mesh->buildError();
  NavHit hit;
  ASSERT_TRUE(mesh->SamplePosition({5, top / 2, 0}, 0.5f, hit));
  // Voxels round a slope up: at most one cell's rise and one cell height above it.
  const NavMeshSettings s;
  EXPECT_GE(hit.position.y, top / 2 - 0.01f);
  EXPECT_LE(hit.position.y, top / 2 + s.cellSize * std::tan(glm::radians(30.0f)) + s.cellHeight);
}

}  // namespace
}  // namespace tg
