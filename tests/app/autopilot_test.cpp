// The autopilot on the real city, headless: it takes the avatar round a building to pedestrians
// standing behind it, only by the stick, and lets go when it has nothing to do.
#include "app/autopilot.h"

#include <cmath>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/pilot_fixture.h"
#include "app/script.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/collider.h"
#include "platform/ui/joystick.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

using testing::kDt;

class AutopilotTest : public testing::PilotFixture {
 protected:
  // A point on the mesh this far beyond the building nearest to the avatar, on the side away from
  // it, that the avatar cannot see in a straight line over the mesh.
  tg::Vec3 BehindNearestBuilding(float beyond, float sideways) {
    const tg::Vec3 from = AvatarAt();
    tg::GameObject* nearest = nullptr;
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag("Building") && (!nearest || glm::distance(o->transform().position(), from) <
                                                        glm::distance(nearest->transform().position(), from)))
        nearest = o.get();
    EXPECT_NE(nearest, nullptr);
    if (!nearest) return from;
    const tg::Vec3 centre = nearest->transform().position();
    const tg::Vec3 half = nearest->transform().localScale * 0.5f;
    tg::Vec3 away = centre - from;
    away.y = 0.0f;
    away = glm::normalize(away);
    const tg::Vec3 side(-away.z, 0.0f, away.x);
    // Where the line from the avatar through the centre leaves the footprint.
    const float exit = std::min(std::abs(away.x) > 1e-4f ? half.x / std::abs(away.x) : 1e9f,
                                std::abs(away.z) > 1e-4f ? half.z / std::abs(away.z) : 1e9f);
    tg::NavHit hit;
    EXPECT_TRUE(tg::Nav::SamplePosition(*engine, centre + away * (exit + beyond) + side * sideways, 3.0f, hit));
    tg::NavHit wall;
    EXPECT_TRUE(tg::Nav::Raycast(*engine, from, hit.position, wall)) << "the building hides the spot";
    return hit.position;
  }

  // Steers frame by frame until done() or the time is up; the frames run, or -1.
  int Pilot(Autopilot& pilot, const std::function<bool()>& done, double seconds, float dt = kDt) {
    for (int frame = 1; frame <= static_cast<int>(seconds / dt); ++frame) {
      pilot.Steer(*engine);
      engine->RunFrame(dt);
      if (done()) return frame;
    }
    return -1;
  }
};

// At 60 frames a second and at 20, where a step of the avatar in a master's burst (18 m/s) carries
// it past a corner: it must not turn back for the corner it has just passed.
TEST_F(AutopilotTest, WalksRoundABuildingToEveryPedestrianStandingBehindIt) {
  const struct { float fps, speed; } cases[] = {{60, 12}, {20, 12}, {20, 18}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.fps) + " fps, " + std::to_string(k.speed) + " m/s");
    const float dt = 1.0f / k.fps;
    MenuLoad();
    StartGame(1);
    avatar->GetComponent<PlayerJoystick>()->speed = k.speed;
    const std::vector<std::pair<int, tg::Vec3>> behind = {{0, BehindNearestBuilding(2.0f, 0.0f)},
                                                          {1, BehindNearestBuilding(1.5f, -2.0f)},
                                                          {2, BehindNearestBuilding(3.0f, 1.5f)}};
    KeepOnly(behind);
    const tg::Vec3 start = AvatarAt();
    tg::Vec3 last = start;
    float walked = 0.0f, walkedToFirst = 0.0f;
    tg::Vec2 heading{0.0f};
    size_t metBefore = 0, metTwoBefore = 0;
    int turnedBack = 0;
    Autopilot pilot;
    const int frames = Pilot(
        pilot,
        [&] {
          walked += glm::distance(last, AvatarAt());
          last = AvatarAt();
          // Between pedestrians the stick never swings round (a meeting is seen by the autopilot one
          // frame after it happens; by a pedestrian a full-speed step may overshoot it).
          const size_t met = touches->met.size();
          float nearest = 1e9f;
          for (const auto& [index, at] : behind)
            if (!touches->met.count("Follower_" + std::to_string(index)))
              nearest = std::min(nearest, glm::distance(AvatarAt(), at));
          if (met == metBefore && met == metTwoBefore && nearest > 2.0f && glm::dot(heading, Stick().input()) < 0.0f)
            ++turnedBack;
          heading = Stick().input();
          metTwoBefore = std::exchange(metBefore, met);
          if (!touches->met.empty() && walkedToFirst == 0.0f) walkedToFirst = walked;
          return touches->met.size() == 3;
        },
        20.0, dt);
    EXPECT_GT(frames, 0) << touches->met.size() << " met";
    EXPECT_EQ(touches->met, (std::set<std::string>{"Follower_0", "Follower_1", "Follower_2"}));
    EXPECT_EQ(pilot.givenUp(), 0);
    EXPECT_EQ(turnedBack, 0);
    // Round the building, not through it: the first way is well longer than the straight line.
    float straight = 1e9f;
    for (const auto& [index, at] : behind) straight = std::min(straight, glm::distance(start, at));
    EXPECT_GT(walkedToFirst, straight + 1.0f);
    // Nobody is left to meet: the stick rests.
    pilot.Steer(*engine);
    EXPECT_EQ(pilot.target(), nullptr);
    EXPECT_EQ(Stick().input(), tg::Vec2(0.0f));
  }
}

// A pedestrian that comes into view a little nearer by the way than the one headed for does not
// take over (the avatar would swing between two about as far); one well nearer does.
TEST_F(AutopilotTest, KeepsItsTargetUnlessAnotherIsWellNearerByTheWay) {
  StartGame(1);
  const tg::Vec3 from = AvatarAt();
  // Spots in open sight of the avatar, this far from it in each of a few directions.
  auto inSight = [&](float distance, int skip) -> std::optional<tg::Vec3> {
    for (int step = 0; step < 24; ++step) {
      const float angle = glm::radians(15.0f * static_cast<float>(step));
      const tg::Vec3 at = from + tg::Vec3(std::cos(angle), 0.0f, std::sin(angle)) * distance;
      tg::NavHit hit, wall;
      if (!tg::Nav::SamplePosition(*engine, at, 0.2f, hit) || tg::Nav::Raycast(*engine, from, hit.position, wall))
        continue;
      if (skip-- == 0) return hit.position;
    }
    return std::nullopt;
  };
  auto wayLength = [&](const tg::Vec3& to) {
    const std::vector<tg::Vec3> way = tg::Nav::FindPath(*engine, from, to);
    float length = 0.0f;
    for (size_t i = 1; i < way.size(); ++i)
      length += glm::length(tg::Vec2(way[i].x - way[i - 1].x, way[i].z - way[i - 1].z));
    return length;
  };
  const struct {
    float nearer;  // metres by the way
    const char* headsFor;
  } cases[] = {{1.0f, "Follower_0"}, {2.0f, "Follower_1"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.nearer);
    const std::optional<tg::Vec3> first = inSight(6.0f, 0);
    ASSERT_TRUE(first);
    KeepOnly({{0, *first}});
    Autopilot pilot;
    pilot.Steer(*engine);
    ASSERT_NE(pilot.target(), nullptr);
    ASSERT_EQ(pilot.target()->name(), "Follower_0");
    Stick().Release();  // the avatar stays where the ways were measured from
    // Another one in sight elsewhere, nearer by the way.
    std::optional<tg::Vec3> second;
    for (int skip = 6; skip < 24 && !second; ++skip) second = inSight(wayLength(*first) - k.nearer, skip);
    ASSERT_TRUE(second);
    ASSERT_NEAR(wayLength(*first) - wayLength(*second), k.nearer, 0.1f);
    KeepOnly({{0, *first}, {1, *second}});
    engine->RunFrames(static_cast<int>(Autopilot::kReplanSeconds / kDt) + 1, kDt);
    ASSERT_LT(glm::distance(AvatarAt(), from), 0.05f);
    pilot.Steer(*engine);
    ASSERT_NE(pilot.target(), nullptr);
    EXPECT_EQ(pilot.target()->name(), k.headsFor);
    Stick().Release();
  }
}

TEST_F(AutopilotTest, PassesOverAPedestrianItCannotReachOrTouch) {
  StartGame(1);
  // One inside the nearest building (no way leads there), one whose collider stands far above
  // its feet (reached, never touched: given up on), one to meet after them.
  const tg::Vec3 reachable = BehindNearestBuilding(2.0f, 0.0f);
  tg::Vec3 inside{0.0f};
  float nearest = 1e9f;
  for (const auto& o : engine->scene()->objects())
    if (o->CompareTag("Building") && glm::distance(o->transform().position(), AvatarAt()) < nearest) {
      nearest = glm::distance(o->transform().position(), AvatarAt());
      inside = o->transform().position();
    }
  tg::NavHit hit;
  ASSERT_TRUE(tg::Nav::SamplePosition(*engine, AvatarAt() + tg::Vec3(1.5f, 0.0f, 0.0f), 2.0f, hit));
  KeepOnly({{0, inside}, {1, hit.position}, {2, reachable}});
  Obj("Follower_1").GetComponent<tg::BoxCollider>()->center = tg::Vec3(0.0f, 40.0f, 0.0f);
  Autopilot pilot;
  EXPECT_GT(Pilot(
                pilot, [&] { return touches->met.count("Follower_2") == 1; }, 20.0),
            0);
  EXPECT_EQ(touches->met, std::set<std::string>{"Follower_2"});
  EXPECT_EQ(pilot.givenUp(), 1) << "the untouchable one";
}

TEST_F(AutopilotTest, HeadsForBonusPedestriansInTheCollectModeOnly) {
  SafePrefs::SetInt(keys::NumberOfPurchasedSkins, 4);  // unlocks the grow mode
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    MenuLoad();
    StartGame(mode);
    tg::NavHit nearRector, nearFollower;
    ASSERT_TRUE(tg::Nav::SamplePosition(*engine, AvatarAt() + tg::Vec3(1.5f, 0.0f, 0.0f), 2.0f, nearRector));
    ASSERT_TRUE(tg::Nav::SamplePosition(*engine, AvatarAt() + tg::Vec3(0.0f, 0.0f, -6.0f), 3.0f, nearFollower));
    KeepOnly({{0, nearFollower.position}});
    tg::GameObject& rector = Obj("Rector_0");
    rector.SetActive(true);
    rector.transform().SetPosition(nearRector.position);
    Autopilot pilot;
    pilot.Steer(*engine);
    ASSERT_NE(pilot.target(), nullptr);
    EXPECT_EQ(pilot.target()->tag, mode == 1 ? "Rector" : "Follower");
  }
}

TEST_F(AutopilotTest, LetsGoOfTheStickWhileNoGameRuns) {
  Autopilot pilot;
  Stick().SetInput({1.0f, 0.0f});
  pilot.Steer(*engine);
  EXPECT_EQ(Stick().input(), tg::Vec2(0.0f)) << "in the menu";
  StartGame(1);
  pilot.Steer(*engine);
  ASSERT_NE(pilot.target(), nullptr);
  EXPECT_GT(glm::length(Stick().input()), 0.99f);
  ButtonsScripts::StartGame = false;
  pilot.Steer(*engine);
  EXPECT_EQ(Stick().input(), tg::Vec2(0.0f)) << "after the game";
  EXPECT_EQ(pilot.target(), nullptr);
}

TEST_F(AutopilotTest, ScriptSwitchesItOnAndAStickCommandTakesOver) {
  StartGame(1);
  const tg::Vec3 behind = BehindNearestBuilding(2.0f, 0.0f);
  KeepOnly({{0, behind}});
  std::ostringstream out;
  ScriptRunner runner(ParseScript("autopilot on\nwait 12\nstick 1 0\nframes 1\nautopilot off\nframes 1\n"),
                      {&out, &out, nullptr});
  std::vector<tg::Vec2> held;
  while (runner.Advance(*engine)) {
    held.push_back(Stick().input());
    engine->RunFrame(kDt);
  }
  EXPECT_FALSE(runner.failed()) << out.str();
  EXPECT_EQ(touches->met, std::set<std::string>{"Follower_0"});
  ASSERT_GE(held.size(), 3u);
  EXPECT_EQ(held[held.size() - 2], tg::Vec2(1.0f, 0.0f)) << "stick turned the autopilot off";
  EXPECT_EQ(held.back(), tg::Vec2(0.0f)) << "autopilot off lets go";
}

}  // namespace
}  // namespace tagalong
