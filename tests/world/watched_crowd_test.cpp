// Avoidance only where the camera looks: which points count as in view, and what an agent out of
// view does differently (and what it still does) when two agents walk at each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/nav/nav_agent.h"
#include "platform/render/render.h"
#include "world/crowd/watched_crowd.h"
#include "world/world_fixture.h"

namespace tagalong::world_test {
namespace {

using tg::Vec3;

constexpr float kDt = 1.0f / 60.0f;

struct ViewCase {
  const char* what;
  float aspect;  // of the camera's last picture; 0: none drawn yet
  Vec3 point;
  bool inView;
};

// A camera at the origin turned to look along +x (its own +z), 68 degrees high: a turn the test
// must undo, so that a rotation applied the wrong way round shows.
TEST(InWatchedView, PointsJustInsideAndJustOutsideTheWidenedView) {
  tg::Engine engine{{}};
  tg::Scene scene(engine, "View");
  tg::GameObject& o = scene.CreateObject("Camera");
  o.transform().localRotation = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
  auto& camera = o.AddComponent<tg::Camera>();
  camera.fieldOfView = 68.0f;
  camera.farClip = 100.0f;
  const float m = kWatchedMargin;
  const float up = std::tan(glm::radians(34.0f));
  constexpr float kWide = 2.0f;
  // Beyond an edge plane by d, measured across the plane, at depth z.
  auto past = [](float z, float slope, float d) { return z * slope + d * std::sqrt(1.0f + slope * slope); };
  const ViewCase cases[] = {
      {"straight ahead", kWide, {20, 0, 0}, true},
      {"behind, past the margin", kWide, {-m - 1.0f, 0, 0}, false},
      {"just behind, within the margin", kWide, {-m + 1.0f, 0, 0}, true},
      {"where the camera looked before its turn", kWide, {0, 0, 20}, false},
      {"above the top edge, within the margin", kWide, {20, past(20, up, m - 0.5f), 0}, true},
      {"above the top edge, past the margin", kWide, {20, past(20, up, m + 0.5f), 0}, false},
      {"off the side, within the margin", kWide, {20, 0, -past(20, up * kWide, m - 0.5f)}, true},
      {"off the side, past the margin", kWide, {20, 0, -past(20, up * kWide, m + 0.5f)}, false},
      {"past the far clip and its margin", kWide, {100 + m + 1.0f, 0, 0}, false},
      // Before any picture the view is a phone's held upright.
      {"nothing drawn: off the upright side, within the margin",
       0.0f,
       {20, 0, past(20, up * kUndrawnAspect, m - 0.5f)},
       true},
      {"nothing drawn: off the upright side, past the margin",
       0.0f,
       {20, 0, past(20, up * kUndrawnAspect, m + 0.5f)},
       false},
  };
  for (const ViewCase& c : cases) {
    camera.aspect = c.aspect;
    EXPECT_EQ(InWatchedView(camera, o.transform(), c.point), c.inView) << c.what;
  }
}

// Two agents walk at each other along z = 0, 0.1 m off one line, with a camera looking on from
// above or looking the other way. They are 12 m apart, past the reach of either's look-ahead.
class WatchedCrowd : public WorldFixture {
 protected:
  struct Pass {
    int stepsAside = -1;   // the frame in which either is first 10 cm off its line
    float closest = 1e9f;  // centre to centre
    bool bothArrived = false;
    bool avoiding[2] = {false, false};
  };

  Pass Walk(bool watched) {
    tg::NavMeshAgent* agents[2] = {};
    build = [&](tg::Scene& s) {
      tg::GameObject& cam = s.CreateObject("Camera");
      cam.transform().localPosition = watched ? Vec3(-10, 15, -19) : Vec3(-10, 15, 19);
      cam.transform().localRotation = tg::LookRotation(tg::Normalize(Vec3(-10, 0, 0) - cam.transform().localPosition));
      cam.AddComponent<tg::Camera>().fieldOfView = 68.0f;
      if (!watched)
        cam.transform().localRotation =
            glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)) * cam.transform().localRotation;
      for (int i = 0; i < 2; ++i) {
        tg::GameObject& o = s.CreateObject(i == 0 ? "East" : "West");
        o.transform().localPosition = i == 0 ? Vec3(-16, 0, 0.05f) : Vec3(-4, 0, -0.05f);
        agents[i] = &o.AddComponent<tg::NavMeshAgent>();
        agents[i]->speed = 1.5f;
      }
    };
    Load();
    agents[0]->SetDestination(Vec3(-4, 0, 0.05f));
    agents[1]->SetDestination(Vec3(-16, 0, -0.05f));
    Pass p;
    for (int frame = 0; frame < 60 * 20; ++frame) {
      engine.RunFrame(kDt);
      const Vec3 a = agents[0]->transform().position(), b = agents[1]->transform().position();
      const float apart = glm::distance(tg::Vec2(a.x, a.z), tg::Vec2(b.x, b.z));
      p.closest = std::min(p.closest, apart);
      const float aside = std::max(std::abs(a.z - 0.05f), std::abs(b.z + 0.05f));
      if (p.stepsAside < 0 && aside > 0.1f) p.stepsAside = frame;
    }
    for (int i = 0; i < 2; ++i) p.avoiding[i] = agents[i]->avoidance;
    p.bothArrived = agents[0]->remainingDistance() < 0.5f && agents[1]->remainingDistance() < 0.5f;
    return p;
  }

  void SetUp() override {
    WorldFixture::SetUp();
    AvoidOnlyInView(engine);
  }
};

TEST_F(WatchedCrowd, InViewTheyStepAsideEarlyOutOfViewTheyOnlyKeepApart) {
  const Pass seen = Walk(true), unseen = Walk(false);
  EXPECT_TRUE(seen.avoiding[0] && seen.avoiding[1]);
  EXPECT_FALSE(unseen.avoiding[0] || unseen.avoiding[1]);
  // Looking ahead, they turn aside about a third of a second sooner (20 frames here); without it the
  // spacing alone still parts them, later, and keeps them as far apart.
  ASSERT_GT(seen.stepsAside, 0);
  EXPECT_GT(unseen.stepsAside, seen.stepsAside + 10);
  EXPECT_GT(seen.closest, 1.4f);
  EXPECT_GT(unseen.closest, 1.4f);
  EXPECT_TRUE(seen.bothArrived);
  EXPECT_TRUE(unseen.bothArrived);
  EXPECT_EQ(engine.failures(), 0u) << engine.lastFailure();
}

// Out of view, an agent still looks ahead while it walks to a place in view: a trailing follower's
// destination is the avatar, and a wanderer heading into view gets there already avoiding.
TEST_F(WatchedCrowd, AnAgentOutOfViewAvoidsWhileItWalksToAPlaceInView) {
  tg::Camera* camera = nullptr;
  tg::NavMeshAgent* toView = nullptr;
  tg::NavMeshAgent* elsewhere = nullptr;
  const Vec3 start(-18, 0, -17), inView(0, 0, 0), outOfView(-18, 0, -10);
  build = [&](tg::Scene& s) {
    tg::GameObject& cam = s.CreateObject("Camera");
    cam.transform().localPosition = Vec3(0, 15, -19);
    cam.transform().localRotation = tg::LookRotation(tg::Normalize(-cam.transform().localPosition));
    camera = &cam.AddComponent<tg::Camera>();
    camera->fieldOfView = 68.0f;
    for (tg::NavMeshAgent** a : {&toView, &elsewhere}) {
      tg::GameObject& o = s.CreateObject("Walker");
      o.transform().localPosition = start + Vec3(a == &toView ? 0.0f : 1.0f, 0, 0);
      *a = &o.AddComponent<tg::NavMeshAgent>();
    }
  };
  Load();
  const tg::Transform& at = camera->transform();
  ASSERT_FALSE(InWatchedView(*camera, at, start + Vec3(1, 0, 0)));
  ASSERT_FALSE(InWatchedView(*camera, at, outOfView));
  ASSERT_TRUE(InWatchedView(*camera, at, inView));
  toView->SetDestination(inView);
  elsewhere->SetDestination(outOfView);
  engine.RunFrame(kDt);
  EXPECT_TRUE(toView->avoidance);
  EXPECT_FALSE(elsewhere->avoidance);
}

}  // namespace
}  // namespace tagalong::world_test
