// The autopilot on the real city, headless: it takes the avatar round a building to pedestrians
// standing behind it, only by the stick, and lets go when it has nothing to do.
#include "app/autopilot.h"

#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "app/script.h"
#include "menu/startup_fixture.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/collider.h"
#include "platform/ui/joystick.h"
#include "world/player_joystick.h"

namespace tagalong {
namespace {

using testing::kDt;

// Notes every pedestrian the avatar's trigger meets.
class Touches : public tg::Behaviour {
 public:
  void OnTriggerEnter(tg::Collider& other) override {
    tg::GameObject& o = other.gameObject();
    if (o.CompareTag("Follower") || o.CompareTag("Rector") || o.CompareTag("Master")) met.insert(o.name());
  }
  std::set<std::string> met;
};

class AutopilotTest : public testing::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    PlayerJoystick::ResetStatics();
  }
  void TearDown() override {
    PlayerJoystick::ResetStatics();
    MenuFixture::TearDown();
  }

  // Picks the mode and runs the countdown until the game runs.
  void StartGame(int mode) {
    ASSERT_TRUE(PressButton(*engine, "PlayButton"));
    engine->RunFrames(2, kDt);
    ASSERT_TRUE(PressButton(*engine, mode == 1 ? "FirstModeButton" : "SecondModeButton"));
    ASSERT_GT(engine->RunUntil([] { return ButtonsScripts::StartGame; }, kDt, 600), 0);
    avatar = c().zorvan.at(static_cast<size_t>(SafePrefs::GetInt(keys::SelectedZorvan, 0)));
    touches = &avatar->AddComponent<Touches>();
  }
  tg::FixedJoystick& Stick() { return *c().Joystick->GetComponent<tg::FixedJoystick>(); }
  tg::Vec3 AvatarAt() const { return avatar->transform().position(); }

  // Leaves only the given followers in the city, standing where they are put (an agent joins the
  // crowd again where its object is when it comes back).
  void KeepOnly(const std::vector<std::pair<int, tg::Vec3>>& followers) {
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag("Follower")) o->SetActive(false);
    for (const auto& [index, at] : followers) {
      tg::GameObject& f = Obj(("Follower_" + std::to_string(index)).c_str());
      f.transform().SetPosition(at);
      f.SetActive(true);
      if (auto* agent = f.GetComponent<tg::NavMeshAgent>()) agent->speed = 0.0f;
    }
  }

  // A point on the mesh this far beyond the building nearest to the avatar, on the side away from
  // it, that the avatar cannot see in a straight line over the mesh.
  tg::Vec3 BehindNearestBuilding(float beyond, float sideways) {
    const tg::Vec3 from = AvatarAt();
    tg::GameObject* nearest = nullptr;
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag("Building") &&
          (!nearest || glm::distance(o->transform().position(), from) < glm::distance(nearest->transform().position(), from)))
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
  int Pilot(Autopilot& pilot, const std::function<bool()>& done, double seconds) {
    for (int frame = 1; frame <= static_cast<int>(seconds / kDt); ++frame) {
      pilot.Steer(*engine);
      engine->RunFrame(kDt);
      if (done()) return frame;
    }
    return -1;
  }

  tg::GameObject* avatar = nullptr;
  Touches* touches = nullptr;
};

TEST_F(AutopilotTest, WalksRoundABuildingToEveryPedestrianStandingBehindIt) {
  StartGame(1);
  const std::vector<std::pair<int, tg::Vec3>> behind = {
      {0, BehindNearestBuilding(2.0f, 0.0f)}, {1, BehindNearestBuilding(1.5f, -2.0f)}, {2, BehindNearestBuilding(3.0f, 1.5f)}};
  KeepOnly(behind);
  const tg::Vec3 start = AvatarAt();
  tg::Vec3 last = start;
  float walked = 0.0f, walkedToFirst = 0.0f;
  Autopilot pilot;
  const int frames = Pilot(pilot, [&] {
    walked += glm::distance(last, AvatarAt());
    last = AvatarAt();
    if (touches->met.size() == 1 && walkedToFirst == 0.0f) walkedToFirst = walked;
    return touches->met.size() == 3;
  }, 20.0);
  EXPECT_GT(frames, 0) << touches->met.size() << " met";
  EXPECT_EQ(touches->met, (std::set<std::string>{"Follower_0", "Follower_1", "Follower_2"}));
  EXPECT_EQ(pilot.givenUp(), 0);
  // Round the building, not through it: the first way is well longer than the straight line.
  float straight = 1e9f;
  for (const auto& [index, at] : behind) straight = std::min(straight, glm::distance(start, at));
  EXPECT_GT(walkedToFirst, straight + 1.0f);
  // Nobody is left to meet: the stick rests.
  pilot.Steer(*engine);
  EXPECT_EQ(pilot.target(), nullptr);
  EXPECT_EQ(Stick().input(), tg::Vec2(0.0f));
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
  EXPECT_GT(Pilot(pilot, [&] { return touches->met.count("Follower_2") == 1; }, 20.0), 0);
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
  ScriptRunner runner(ParseScript("autopilot on\nwait 12\nstick 1 0\nframes 1\nautopilot off\nframes 1\n"), {&out, &out, nullptr});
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
