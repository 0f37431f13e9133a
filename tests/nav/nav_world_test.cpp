/*
 * Checks that the Nav functions hand an engine's queries to the mesh of its NavWorld, and find
 * nothing while the module or the mesh is absent. The scene fixture sets the mesh from a cache
 * inside the scene's load function, so each reload asks the cache again. Another test holds the
 * world's remembered sample against the mesh's direct answer.
 */
#include "platform/nav/nav_world.h"

#include <gtest/gtest.h>

#include "nav/nav_test_scenes.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_cache.h"

namespace tg {
namespace {

TEST(NavWorldTest, QueriesWithoutAMeshFindNothing) {
  Engine engine({});
  NavHit hit;
  EXPECT_FALSE(Nav::SamplePosition(engine, {0, 0, 0}, 10.0f, hit));  // no module
  NavWorld world;
  engine.SetModule<NavWorld>(&world);
  EXPECT_FALSE(Nav::SamplePosition(engine, {0, 0, 0}, 10.0f, hit));  // no mesh
  EXPECT_TRUE(Nav::FindPath(engine, {-10, 0, 0}, {10, 0, 0}).empty());
  EXPECT_FALSE(Nav::Raycast(engine, {-10, 0, 0}, {10, 0, 0}, hit));
}

// A scene that takes its mesh from the cache when it loads, as the city does.
class NavWorldSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetModule<NavWorld>(&world_);
    engine_.scenes().Register("Block",
                              [this](Scene&) { world_.SetMesh(cache_.GetOrBuild("block", navtest::Block, {})); });
  }

  // Load only requests the scene; the frame run after it carries the load out, so the mesh is set
  // once this returns.
  void Load() {
    engine_.scenes().Load("Block");
    engine_.RunFrame(0.02f);
  }

  // The cache and the world come before the engine so that they are destroyed after it: the engine
  // keeps a pointer to the world, and its scene function uses both.
  NavMeshCache cache_;
  NavWorld world_;
  Engine engine_{{}};
};

TEST_F(NavWorldSceneTest, ReloadReusesTheMesh) {
  Load();
  const NavMesh* first = world_.mesh();
  Load();
  Load();
  EXPECT_EQ(engine_.scenes().loadsDone(), 3);
  EXPECT_EQ(cache_.builds(), 1);
  EXPECT_EQ(world_.mesh(), first);
}

// The remembered answer is the mesh's own, for the same question only, and never outlives its mesh.
TEST(NavWorldTest, ARememberedSampleIsTheMeshsAnswerToThatQuestion) {
  NavMeshCache cache;
  NavWorld world;
  NavHit hit, direct;
  EXPECT_FALSE(world.SamplePositionRemembered({12, 0.2f, 3}, 0.3f, hit));  // no mesh
  world.SetMesh(cache.GetOrBuild("block", navtest::Block, {}));
  struct Case {
    Vec3 point;
    float radius;
  };
  // The order matters: the same question twice, another point, that point with a larger radius,
  // then the first question again after others have been asked.
  for (const Case& c : {Case{{12, 0.2f, 3}, 0.3f}, Case{{12, 0.2f, 3}, 0.3f}, Case{{0, 0, 0}, 0.3f},
                        Case{{0, 0, 0}, 10.0f}, Case{{12, 0.2f, 3}, 0.3f}}) {
    const bool found = world.SamplePositionRemembered(c.point, c.radius, hit);
    EXPECT_EQ(found, world.mesh()->SamplePosition(c.point, c.radius, direct));
    EXPECT_EQ(hit.position, direct.position);
  }
  world.SetMesh(nullptr);
  EXPECT_FALSE(world.SamplePositionRemembered({12, 0.2f, 3}, 0.3f, hit)) << "no answer from a mesh that is gone";
}

TEST_F(NavWorldSceneTest, QueriesReachTheSceneMesh) {
  Load();
  NavHit hit;
  ASSERT_TRUE(Nav::SamplePosition(engine_, {12, 0.2f, 3}, 0.3f, hit));
  EXPECT_NEAR(hit.position.y, 0.0f, 0.01f);
  EXPECT_FALSE(Nav::SamplePosition(engine_, {0, 0, 0}, 0.3f, hit));
  EXPECT_GE(Nav::FindPath(engine_, {-10, 0, 0}, {10, 0, 0}).size(), 3u);
  EXPECT_TRUE(Nav::Raycast(engine_, {-10, 0, 0}, {10, 0, 0}, hit));
}

}  // namespace
}  // namespace tg
