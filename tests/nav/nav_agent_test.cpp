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
#include "platform/physics/physics.h"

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
  // Settled, it reads as standing (game code drives the walk pose from a non-zero velocity).
  Frames(120);
  EXPECT_EQ(a.velocity(), Vec3(0.0f));
  EXPECT_LT(a.remainingDistance(), 0.01f);
}

float PathLength(const std::vector<Vec3>& path) {
  float length = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
  return length;
}

// Four walls across the ground, open at alternate ends: the way from west to east turns far more
// often than the few corners the crowd steers by.
NavGeometry Slalom() {
  NavGeometry g;
  g.AddGroundQuad(Vec3(0.0f), Vec2(40.0f));
  const float xs[] = {-12.0f, -4.0f, 4.0f, 12.0f};
  for (int i = 0; i < 4; ++i) {
    const float z = i % 2 == 0 ? -4.0f : 4.0f;  // a 32 m wall leaving 8 m open at one end
    g.AddBox(Vec3(xs[i], 1.5f, z), Vec3(1.0f, 3.0f, 32.0f));
  }
  return g;
}

TEST_F(NavAgentTest, RemainingDistanceFollowsAWindingWayToItsEnd) {
  world.SetMesh(NavMeshCache::Process().GetOrBuild("nav-agent-slalom", Slalom, {}));
  const Vec3 from(-18.0f, 0.0f, 0.0f), to(18.0f, 0.0f, 0.0f);
  NavMeshAgent& a = Agent(from);
  a.SetDestination(to);
  Frames(1);
  const std::vector<Vec3> way = world.mesh()->FindPath(a.transform().position(), to);
  ASSERT_GE(way.size(), 8u);
  EXPECT_NEAR(a.remainingDistance(), PathLength(way), 0.3f);
  EXPECT_GT(a.remainingDistance(), 36.0f * 2.0f);
  // On the way it keeps reading the rest of the way, as the mesh would find it from there.
  for (int check = 0; check < 6; ++check) {
    Frames(90);
    const float rest = PathLength(world.mesh()->FindPath(a.transform().position(), to));
    EXPECT_NEAR(a.remainingDistance(), rest, 0.05f * rest + 0.3f) << "after " << (check + 1) * 90 << " frames";
  }
  EXPECT_GT(WalkUntilArrived(a, 60 * 40), 0);
  EXPECT_LT(Flat(a.transform().position(), to), 0.1f);
}

// A destination moved a little every frame, as a trailing crowd's is: north of the building from
// west to east, then down its east side, faster than the agent walks. The crowd slides the end of
// the way along where it can and searches afresh where the slide would leave it long.
TEST_F(NavAgentTest, ADestinationMovedEveryFrameIsFollowedAroundTheBuilding) {
  NavMeshAgent& a = Agent(kWest);
  std::vector<Vec3> legs = {Vec3(-12.0f, 0.0f, -9.0f), Vec3(12.0f, 0.0f, -9.0f), kEast};
  Vec3 dest = legs[0];
  size_t leg = 1;
  bool inside = false;
  for (int frame = 0; leg < legs.size(); ++frame) {
    const Vec3 to = legs[leg] - dest;
    const float step = 0.1f;  // 6 m/s
    if (glm::length(to) <= step)
      dest = legs[leg++];
    else
      dest += to / glm::length(to) * step;
    a.SetDestination(dest);
    Frames(1);
    inside = inside || navtest::InsideBuilding(a.transform().position());
    if (frame % 30 == 29) {
      const float rest = PathLength(world.mesh()->FindPath(a.transform().position(), dest));
      EXPECT_NEAR(a.remainingDistance(), rest, 0.1f * rest + 1.0f) << "frame " << frame;
    }
  }
  EXPECT_GT(WalkUntilArrived(a, 60 * 20), 0);
  EXPECT_LT(Flat(a.transform().position(), kEast), 0.1f);
  EXPECT_FALSE(inside);
}

// Ways of taking the agent's object out, each undone the same way.
struct Removal {
  const char* name;
  void (*out)(NavMeshAgent&);
  void (*back)(NavMeshAgent&);
};
const Removal kRemovals[] = {
    {"deactivated", [](NavMeshAgent& a) { a.gameObject().SetActive(false); },
     [](NavMeshAgent& a) { a.gameObject().SetActive(true); }},
    {"parent deactivated", [](NavMeshAgent& a) { a.transform().parent()->gameObject().SetActive(false); },
     [](NavMeshAgent& a) { a.transform().parent()->gameObject().SetActive(true); }},
    {"disabled", [](NavMeshAgent& a) { a.enabled = false; }, [](NavMeshAgent& a) { a.enabled = true; }},
};

TEST_F(NavAgentTest, LeavesWhenTakenOutAndRejoinsWhereItsObjectIsThen) {
  for (const Removal& r : kRemovals) {
    SCOPED_TRACE(r.name);
    GameObject& parent = scene().CreateObject("Parent");
    NavMeshAgent& a = Agent(kWest, &parent);
    a.SetDestination(kEast);
    Frames(30);
    ASSERT_TRUE(a.onNavMesh());
    ASSERT_NE(a.velocity(), Vec3(0.0f));
    r.out(a);
    Frames(1);
    EXPECT_FALSE(a.onNavMesh());
    EXPECT_EQ(crowd.agentCount(), 0);
    EXPECT_EQ(a.velocity(), Vec3(0.0f));
    // Moved by code while out of the crowd: it comes back there, and walks on to its destination.
    const Vec3 elsewhere(-12.0f, 0.0f, 15.0f);
    a.transform().SetPosition(elsewhere);
    Frames(10);
    EXPECT_EQ(a.transform().position(), elsewhere);
    r.back(a);
    Frames(1);
    ASSERT_TRUE(a.onNavMesh());
    EXPECT_LT(Flat(a.transform().position(), elsewhere), a.speed * kDt + 1e-3f);
    EXPECT_GT(WalkUntilArrived(a, 60 * 20), 0);
    EXPECT_LT(Flat(a.transform().position(), kEast), 0.1f);
    scene().Destroy(parent);
    Frames(1);
  }
}

TEST_F(NavAgentTest, LeavesWhenDestroyedWhileTheOthersWalkOn) {
  NavMeshAgent& doomed = Agent(kWest);
  NavMeshAgent& other = Agent(kWest + Vec3(0.0f, 0.0f, 2.0f));
  doomed.SetDestination(kEast);
  other.SetDestination(kEast);
  Frames(30);
  ASSERT_EQ(crowd.agentCount(), 2);
  scene().Destroy(doomed.gameObject());
  EXPECT_EQ(crowd.agentCount(), 1);  // at once, not at the end of the frame
  Frames(1);
  EXPECT_EQ(crowd.agentCount(), 1);
  EXPECT_GT(WalkUntilArrived(other, 60 * 20), 0);
}

TEST_F(NavAgentTest, AZeroVelocityHoldsTheAgentExactlyWhereItIs) {
  // Held on the way of a walker, which has to get around it.
  NavMeshAgent& held = Agent(Vec3(-12.0f, 0.0f, 8.0f));
  NavMeshAgent& walker = Agent(Vec3(-12.0f, 0.0f, 14.0f));
  Frames(1);
  held.SetDestination(kEast);
  walker.SetDestination(Vec3(-12.0f, 0.0f, 2.0f));
  held.SetVelocity(Vec3(0.0f));
  Frames(1);
  const Vec3 at = held.transform().position();
  const Quat facing = held.transform().rotation();
  for (int i = 0; i < 360; ++i) {
    held.SetVelocity(Vec3(0.0f));
    Frames(1);
    ASSERT_EQ(held.transform().position(), at) << "frame " << i;
    ASSERT_EQ(held.velocity(), Vec3(0.0f)) << "frame " << i;
  }
  EXPECT_EQ(held.transform().rotation(), facing);
  // The walker went around it, and the held agent still knows its way.
  EXPECT_LT(walker.remainingDistance(), 0.1f);
  EXPECT_GT(held.remainingDistance(), Flat(at, kEast));
  // Let go, it walks on to its destination.
  Frames(1);
  EXPECT_NE(held.velocity(), Vec3(0.0f));
  EXPECT_GT(WalkUntilArrived(held, 60 * 20), 0);
}

TEST_F(NavAgentTest, ASetVelocityDrivesTheAgentForThatFrameAlongTheMesh) {
  NavMeshAgent& a = Agent(kWest);
  a.SetDestination(kWest + Vec3(0.0f, 0.0f, -10.0f));
  Frames(1);
  const Vec3 start = a.transform().position();
  const Vec3 v(2.0f, 0.0f, 0.0f);  // sideways to its way
  a.SetVelocity(v);
  Frames(1);
  EXPECT_NEAR(a.transform().position().x - start.x, v.x * kDt, 1e-4f);
  EXPECT_NEAR(a.transform().position().z, start.z, 1e-4f);
  EXPECT_NEAR(a.velocity().x, v.x, 1e-3f);
  // Driven into the building, it stops at the mesh's border.
  for (int i = 0; i < 300; ++i) {
    a.SetVelocity(Vec3(6.0f, 0.0f, 0.0f));
    Frames(1);
  }
  EXPECT_FALSE(navtest::InsideBuilding(a.transform().position()));
  EXPECT_LT(a.transform().position().x, -navtest::kBuildingHalf);
}

TEST_F(NavAgentTest, AtSpeedZeroOrBelowItStandsStill) {
  const float speeds[] = {0.0f, -0.5f, -1000.0f, std::numeric_limits<float>::quiet_NaN()};
  for (float speed : speeds) {
    SCOPED_TRACE(speed);
    NavMeshAgent& a = Agent(kWest);
    a.SetDestination(kEast);
    a.speed = speed;
    Frames(1);
    const Vec3 at = a.transform().position();
    Frames(60);
    EXPECT_EQ(a.transform().position(), at);
    EXPECT_EQ(a.velocity(), Vec3(0.0f));
    EXPECT_GT(a.remainingDistance(), 24.0f);
    if (!std::isnan(speed)) {
      EXPECT_EQ(a.speed, speed);  // kept as set
    }
    a.speed = 3.5f;
    EXPECT_GT(WalkUntilArrived(a, 60 * 20), 0);
    scene().Destroy(a.gameObject());
    Frames(1);
  }
}

TEST_F(NavAgentTest, ItsWorldPositionIsWrittenUnderAParentFrame) {
  // The followers' parent sits below the ground, the followers that much above it.
  GameObject& parent = scene().CreateObject("Pedestrians");
  parent.transform().localPosition = Vec3(3.0f, -0.394f, 1.0f);
  parent.transform().localRotation = glm::angleAxis(0.7f, Vec3(0.0f, 1.0f, 0.0f));
  GameObject& o = scene().CreateObject("Follower", &parent);
  o.transform().SetPosition(kWest);
  NavMeshAgent& a = o.AddComponent<NavMeshAgent>();
  a.SetDestination(Vec3(-12.0f, 0.0f, 10.0f));
  EXPECT_GT(WalkUntilArrived(a, 60 * 10), 0);
  EXPECT_LT(Flat(o.transform().position(), Vec3(-12.0f, 0.0f, 10.0f)), 0.1f);
  EXPECT_NEAR(o.transform().position().y, 0.0f, 0.15f);
  EXPECT_NEAR(o.transform().localPosition.y, 0.394f, 0.15f);
}

TEST_F(NavAgentTest, ItTurnsToItsVelocityOnlyWithUpdateRotation) {
  NavMeshAgent& turning = Agent(kWest);
  NavMeshAgent& fixed = Agent(kWest + Vec3(0.0f, 0.0f, 3.0f));
  fixed.updateRotation = false;
  const Quat fixedFacing = glm::angleAxis(1.0f, Vec3(0.0f, 1.0f, 0.0f));
  fixed.transform().localRotation = fixedFacing;
  // Straight north (+z), away from the building.
  turning.SetDestination(kWest + Vec3(0.0f, 0.0f, -12.0f));
  fixed.SetDestination(kWest + Vec3(0.0f, 0.0f, 15.0f));
  Frames(60);
  const Vec3 f = turning.transform().forward();
  EXPECT_NEAR(f.z, -1.0f, 0.02f);
  EXPECT_NEAR(f.y, 0.0f, 1e-4f);
  EXPECT_EQ(fixed.transform().rotation(), fixedFacing);
}

TEST_F(NavAgentTest, SixtyAgentsGivenOnePointSpreadIntoACluster) {
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 60; ++i) {
    const Vec3 at(-17.0f + 1.0f * static_cast<float>(i % 6), 0.0f, -15.0f + 1.0f * static_cast<float>(i / 6));
    agents.push_back(&Agent(at));
  }
  // The point walks around the building, as an avatar would, then stops.
  Vec3 target(-12.0f, 0.0f, -12.0f);
  for (int frame = 0; frame < 60 * 25; ++frame) {
    if (frame < 60 * 15) target.x = std::min(12.0f, target.x + 2.0f * kDt);
    for (NavMeshAgent* a : agents) a->SetDestination(target);
    Frames(1);
    for (NavMeshAgent* a : agents) ASSERT_FALSE(navtest::InsideBuilding(a->transform().position()));
  }
  float closest = 1e9f, farthest = 0.0f;
  for (size_t i = 0; i < agents.size(); ++i) {
    const Vec3 p = agents[i]->transform().position();
    farthest = std::max(farthest, Flat(p, target));
    for (size_t j = i + 1; j < agents.size(); ++j)
      closest = std::min(closest, Flat(p, agents[j]->transform().position()));
  }
  // Nobody stands on anybody (two radii would be touching), and they all gathered around the point.
  EXPECT_GT(closest, 0.6f);
  EXPECT_LT(farthest, 8.0f);
}

class SmallCrowdTest : public NavAgentTest {
 protected:
  SmallCrowdTest() : NavAgentTest(3) {}
};

TEST_F(SmallCrowdTest, AnAgentFindingNoRoomWaitsOutsideUntilRoomFrees) {
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 4; ++i) agents.push_back(&Agent(kWest + Vec3(0.0f, 0.0f, 2.0f * static_cast<float>(i))));
  for (NavMeshAgent* a : agents) a->SetDestination(a->transform().position() + Vec3(24.0f, 0.0f, 0.0f));
  Frames(30);
  EXPECT_EQ(crowd.agentCount(), 3);
  NavMeshAgent& outside = *agents[3];
  EXPECT_FALSE(outside.onNavMesh());
  EXPECT_EQ(outside.transform().position(), kWest + Vec3(0.0f, 0.0f, 6.0f));
  EXPECT_EQ(outside.velocity(), Vec3(0.0f));
  EXPECT_GE(outside.remainingDistance(), 24.0f);
  scene().Destroy(agents[0]->gameObject());
  Frames(1);
  EXPECT_TRUE(outside.onNavMesh());
  EXPECT_GT(WalkUntilArrived(outside, 60 * 20), 0);
}

TEST(NavAgentWithoutMeshTest, NoModuleNoMeshNoCrowdMeansNoJoiningAndNoDestination) {
  Engine engine({});
  engine.scenes().Register("S", [](Scene&) {});
  engine.scenes().Load("S");
  engine.RunFrame(kDt);
  NavMeshAgent& a = engine.scene()->CreateObject("A").AddComponent<NavMeshAgent>();
  EXPECT_FALSE(a.SetDestination(kEast));  // no NavWorld
  engine.RunFrames(3, kDt);
  EXPECT_FALSE(a.onNavMesh());

  NavWorld world;
  engine.SetModule<NavWorld>(&world);
  {
    NavCrowd crowd(engine);
    EXPECT_FALSE(a.SetDestination(kEast));  // no mesh
    engine.RunFrames(3, kDt);
    EXPECT_FALSE(crowd.hasMesh());
    EXPECT_FALSE(a.onNavMesh());
    EXPECT_FALSE(a.hasDestination());
    EXPECT_EQ(a.remainingDistance(), 0.0f);
  }
  // A mesh but no crowd: destinations are taken, nobody walks.
  world.SetMesh(NavMeshCache::Process().GetOrBuild("nav-agent-block", navtest::Block, {}));
  a.transform().SetPosition(kWest);
  EXPECT_TRUE(a.SetDestination(kEast));
  engine.RunFrames(3, kDt);
  EXPECT_FALSE(a.onNavMesh());
  EXPECT_EQ(a.transform().position(), kWest);
  // Far off the mesh, or an unusable destination, even with a crowd.
  NavCrowd crowd(engine);
  EXPECT_FALSE(a.SetDestination(Vec3(0.0f, 0.0f, 100.0f)));
  EXPECT_FALSE(a.SetDestination(Vec3(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(a.destination().x, 12.0f);
  NavMeshAgent& far = engine.scene()->CreateObject("Far").AddComponent<NavMeshAgent>();
  far.transform().SetPosition(Vec3(0.0f, 0.0f, 60.0f));
  engine.RunFrames(2, kDt);
  EXPECT_TRUE(a.onNavMesh());
  EXPECT_FALSE(far.onNavMesh());
}

TEST_F(NavAgentTest, AMeshChangeRebuildsTheCrowdAndAgentsWalkOn) {
  NavMeshAgent& a = Agent(kWest);
  a.SetDestination(kEast);
  Frames(60);
  const Vec3 before = a.transform().position();
  // The same ground, built again: a different mesh.
  world.SetMesh(NavMesh::Build(navtest::Block(), {}));
  Frames(1);
  ASSERT_TRUE(a.onNavMesh());
  EXPECT_LT(Flat(a.transform().position(), before), 0.2f);
  EXPECT_GT(WalkUntilArrived(a, 60 * 20), 0);
  EXPECT_LT(Flat(a.transform().position(), kEast), 0.1f);
  // No mesh at all: out of the crowd, standing where it was.
  world.SetMesh(nullptr);
  const Vec3 at = a.transform().position();
  Frames(2);
  EXPECT_FALSE(a.onNavMesh());
  EXPECT_EQ(a.transform().position(), at);
}

TEST_F(NavAgentTest, TheCrowdMayGoBeforeTheScene) {
  auto early = std::make_unique<NavCrowd>(engine);
  NavMeshAgent& a = Agent(kWest);
  Frames(1);  // only the installed crowd, the newer one, steps
  ASSERT_TRUE(a.onNavMesh());
  early.reset();
  EXPECT_FALSE(a.onNavMesh());
  scene().Destroy(a.gameObject());
  Frames(1);
}

// Records the colliders that entered its trigger.
class TriggerLog : public Behaviour {
 public:
  std::vector<std::string> entered;
  void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject().name()); }
};

TEST_F(NavAgentTest, AnAgentsColliderFollowsItIntoATrigger) {
  PhysicsWorld physics(engine);
  GameObject& zone = scene().CreateObject("Zone");
  zone.transform().localPosition = Vec3(-12.0f, 0.5f, 10.0f);
  auto& box = zone.AddComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = Vec3(2.0f);
  zone.AddComponent<Rigidbody>();
  auto& log = zone.AddComponent<TriggerLog>();

  NavMeshAgent& a = Agent(kWest);
  a.gameObject().AddComponent<CapsuleCollider>();
  a.SetDestination(Vec3(-12.0f, 0.0f, 16.0f));
  Frames(60);
  EXPECT_TRUE(log.entered.empty());
  EXPECT_GT(WalkUntilArrived(a, 60 * 10), 0);
  EXPECT_EQ(log.entered, std::vector<std::string>{"Agent"});
}

}  // namespace
}  // namespace tg
