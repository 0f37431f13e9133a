// How a crowd agent's motion reads from outside: the velocity it reports when it walks slowly, and
// the way it keeps to a destination that slides along a long way from where its way was searched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav/nav_test_scenes.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/nav/nav_world.h"

namespace tg {
namespace {

constexpr float kDt = 1.0f / 60.0f;

float WayLength(const std::vector<Vec3>& way) {
  float length = 0.0f;
  for (size_t i = 1; i < way.size(); ++i) length += glm::distance(way[i - 1], way[i]);
  return length;
}

// The block's mesh with a crowd, in an empty scene.
class NavCrowdMotionTest : public ::testing::Test {
 protected:
  NavCrowdMotionTest() : crowd(engine) {
    engine.SetModule<NavWorld>(&world);
    world.SetMesh(NavMeshCache::Process().GetOrBuild("nav-motion-block", navtest::Block, {}));
    engine.scenes().Register("Agents", [](Scene&) {});
    engine.scenes().Load("Agents");
    engine.RunFrame(kDt);
  }
  NavMeshAgent& Agent(const Vec3& at) {
    GameObject& o = engine.scene()->CreateObject("Agent");
    o.transform().SetPosition(at);
    return o.AddComponent<NavMeshAgent>();
  }

  NavWorld world;
  Engine engine{{}};
  NavCrowd crowd;
};

// Only a crawl below 0.01 m/s reads as standing still; a slow walk reports its speed.
TEST_F(NavCrowdMotionTest, ASlowWalkReportsItsVelocity) {
  for (const float speed : {0.05f, 0.02f, 0.012f}) {
    SCOPED_TRACE(speed);
    NavMeshAgent& a = Agent(Vec3(-12.0f, 0.0f, -15.0f));
    a.speed = speed;
    ASSERT_TRUE(a.SetDestination(Vec3(12.0f, 0.0f, -15.0f)));
    engine.RunFrames(60, kDt);
    EXPECT_NEAR(glm::length(a.velocity()), speed, 0.2f * speed);
    EXPECT_GT(a.velocity().x, 0.0f);
    engine.scene()->Destroy(a.gameObject());
    engine.RunFrame(kDt);
  }
}

// The destination slides, a little every frame, from the north-west of the building along its north,
// down its east and back along its south to the south-west, while the agent barely moves from the
// west. Sliding the end of the way along would wind it round the building; searched afresh, the
// way stays about the shortest, and at the end is the few metres down the west side.
TEST_F(NavCrowdMotionTest, ADestinationSlidingFarGetsAFreshWay) {
  const Vec3 from(-12.0f, 0.0f, 0.0f);
  NavMeshAgent& a = Agent(from);
  a.speed = 0.05f;
  const std::vector<Vec3> legs = {Vec3(-9.0f, 0.0f, -9.0f), Vec3(9.0f, 0.0f, -9.0f), Vec3(9.0f, 0.0f, 9.0f),
                                  Vec3(-12.0f, 0.0f, 9.0f)};
  Vec3 dest = legs[0];
  float worst = 0.0f;
  for (size_t leg = 1; leg < legs.size();) {
    const Vec3 to = legs[leg] - dest;
    const float step = 0.4f;  // 24 m/s: far faster than the agent could ever follow
    if (glm::length(to) <= step)
      dest = legs[leg++];
    else
      dest += to / glm::length(to) * step;
    a.SetDestination(dest);
    engine.RunFrame(kDt);
    const float shortest = WayLength(world.mesh()->FindPath(a.transform().position(), dest));
    worst = std::max(worst, a.remainingDistance() - shortest);
  }
  // Between fresh searches the slid way may run longer than the shortest by about what the
  // destination drifted since the last one (4 m), not more.
  EXPECT_LT(worst, 5.0f);
  engine.RunFrame(kDt);
  EXPECT_NEAR(a.remainingDistance(), WayLength(world.mesh()->FindPath(a.transform().position(), dest)), 0.5f);
  EXPECT_LT(a.remainingDistance(), 10.0f);
}

// A scene that loads with a crowd wanting its ways all at once: every agent sets out within the
// first frames and arrives. Agents joining later in the same scene, as many at once, all set out at
// the first phase.
TEST_F(NavCrowdMotionTest, ANewScenesWholeCrowdSetsOutWithinItsFirstFramesAndArrives) {
  constexpr int kAgents = 30;
  const auto row = [](int i, float z) { return Vec3(-14.5f + static_cast<float>(i), 0.0f, z); };
  engine.scenes().Register("Crowd", [&](Scene& scene) {
    for (int i = 0; i < kAgents; ++i) {
      GameObject& o = scene.CreateObject("Agent_" + std::to_string(i));
      o.transform().SetPosition(row(i, -15.0f));
      o.AddComponent<NavMeshAgent>();
    }
  });
  engine.scenes().Load("Crowd");
  engine.RunFrame(kDt);  // the load, at the end of the frame
  std::vector<NavMeshAgent*> crowd;
  engine.scene()->ForEach<NavMeshAgent>([&](NavMeshAgent& a) { crowd.push_back(&a); });
  ASSERT_EQ(static_cast<int>(crowd.size()), kAgents);
  for (int i = 0; i < kAgents; ++i) ASSERT_TRUE(crowd[static_cast<size_t>(i)]->SetDestination(row(i, 15.0f)));

  engine.RunFrames(30, kDt);
  for (int i = 0; i < kAgents; ++i)
    EXPECT_GT(glm::distance(crowd[static_cast<size_t>(i)]->transform().position(), row(i, -15.0f)), 0.3f) << i;
  const auto arrived = [&] {
    for (const NavMeshAgent* a : crowd)
      if (a->remainingDistance() > 0.5f) return false;
    return true;
  };
  EXPECT_GT(engine.RunUntil(arrived, kDt, 60 * 30), 0);

  std::vector<NavMeshAgent*> late;
  for (int i = 0; i < kAgents; ++i) {
    late.push_back(&Agent(row(i, -15.0f)));
    ASSERT_TRUE(late.back()->SetDestination(row(i, 0.0f) + Vec3(0.0f, 0.0f, -8.0f)));
  }
  engine.RunFrames(2, kDt);
  for (int i = 0; i < kAgents; ++i) EXPECT_GT(glm::length(late[static_cast<size_t>(i)]->velocity()), 0.0f) << i;
}

}  // namespace
}  // namespace tg
