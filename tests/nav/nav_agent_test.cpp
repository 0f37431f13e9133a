#include "platform/nav/nav_agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "nav/nav_test_scenes.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/nav/nav_world.h"

namespace tg {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// West and east of the building of the block, on the ground.
const Vec3 kWest{-12.0f, 0.0f, 0.0f};
const Vec3 kEast{12.0f, 0.0f, 0.0f};

float Flat(const Vec3& a, const Vec3& b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// An empty scene on the block's mesh, with a crowd.
class NavAgentTest : public ::testing::Test {
 protected:
  explicit NavAgentTest(int capacity = NavCrowd::kDefaultCapacity) : crowd(engine, capacity) {
    engine.SetModule<NavWorld>(&world);
    world.SetMesh(NavMeshCache::Process().GetOrBuild("nav-agent-block", navtest::Block, {}));
    engine.scenes().Register("Agents", [](Scene&) {});
    engine.scenes().Load("Agents");
    engine.RunFrame(kDt);  // the load lands at the end of this frame
  }

  Scene& scene() { return *engine.scene(); }
  NavMeshAgent& Agent(const Vec3& at, GameObject* parent = nullptr) {
    GameObject& o = scene().CreateObject("Agent", parent);
    o.transform().SetPosition(at);
    return o.AddComponent<NavMeshAgent>();
  }
  void Frames(int n) { engine.RunFrames(n, kDt); }
  // Runs until the agent has come within 0.1 m of its destination; the frames it took, or -1.
  int WalkUntilArrived(NavMeshAgent& a, int maxFrames) {
    return engine.RunUntil([&] { return a.remainingDistance() < 0.1f; }, kDt, maxFrames);
  }

  NavWorld world;
  Engine engine{{}};
  NavCrowd crowd;
};

TEST_F(NavAgentTest, JoinsAtTheFirstNavigationPhaseWhereItsObjectStands) {
  NavMeshAgent& a = Agent(kWest + Vec3(0.0f, 0.3f, 0.0f));
  EXPECT_FALSE(a.onNavMesh());
  Frames(1);
  ASSERT_TRUE(a.onNavMesh());
  EXPECT_EQ(crowd.agentCount(), 1);
  // Snapped down onto the ground, not moved across it.
  EXPECT_NEAR(a.transform().position().y, 0.0f, 0.15f);
  EXPECT_LT(Flat(a.transform().position(), kWest), 1e-3f);
  EXPECT_EQ(a.velocity(), Vec3(0.0f));
  EXPECT_EQ(a.remainingDistance(), 0.0f);
}

TEST_F(NavAgentTest, WalksAroundTheBuildingToItsDestination) {
  NavMeshAgent& a = Agent(kWest);
  ASSERT_TRUE(a.SetDestination(kEast));
  // Before any way is found it reads at least the straight line.
  EXPECT_GE(a.remainingDistance(), 24.0f - 1e-3f);
  Frames(1);
  // Along the way around the building: longer than straight through it.
  const float first = a.remainingDistance();
  EXPECT_GT(first, 24.5f);
  EXPECT_LT(first, 32.0f);
  float least = first;
  bool inside = false;
  const int frames = engine.RunUntil(
      [&] {
        inside = inside || navtest::InsideBuilding(a.transform().position());
        EXPECT_LE(a.remainingDistance(), least + 0.05f);  // only ever shrinks while walking
        least = std::min(least, a.remainingDistance());
        return a.remainingDistance() < 0.05f;
      },
      kDt, 60 * 20);
  ASSERT_GT(frames, 0);
  EXPECT_FALSE(inside);
  EXPECT_LT(Flat(a.transform().position(), kEast), 0.1f);
  // Walked at about its speed: the way over 3.5 m/s, give or take starting and stopping.
  EXPECT_NEAR(static_cast<float>(frames) * kDt, first / a.speed, 1.5f);
}

}  // namespace
}  // namespace tg
