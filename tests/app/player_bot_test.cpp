// The player-like bot: what it counts as seen on the screen, and on the real city that it acts on
// the nearest pedestrian it can see, a reaction time late, and walks the streets when it sees nobody.
#include "app/player_bot.h"

#include <cmath>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "app/pilot_fixture.h"
#include "app/script.h"
#include "physics/physics_fixture.h"
#include "platform/nav/nav_world.h"
#include "platform/render/render.h"

namespace tagalong {
namespace {

using testing::kDt;

// The follow camera's pose over an avatar at the origin: 15 m up, 19 m behind, looking at it.
class SeesTest : public tg::physics_test::PhysicsFixture {
 protected:
  SeesTest() {
    camera = &scene().CreateObject("Camera");
    camera->AddComponent<tg::Camera>();
    camera->transform().localPosition = tg::Vec3(0.0f, 15.0f, -19.0f);
    camera->transform().localRotation = tg::LookRotation(tg::Vec3(0.0f, 0.9f, 0.0f) - tg::Vec3(0.0f, 15.0f, -19.0f));
  }

  // A point in the camera's own frame: `across` of the way from the middle to the frame's right edge.
  tg::Vec3 AcrossTheFrame(float across, float depth, float aspect) const {
    const float tanHalf = std::tan(glm::radians(camera->GetComponent<tg::Camera>()->fieldOfView) * 0.5f);
    const tg::Transform& t = camera->transform();
    return t.position() + t.rotation() * tg::Vec3(across * depth * tanHalf * aspect, 0.0f, depth);
  }

  // A building standing between the camera and the avatar's middle.
  tg::GameObject& Building(bool faded, const std::string& tag = "Building") {
    tg::BoxCollider& box = Box("Block", tg::Vec3(0.0f, 5.0f, -8.0f), {}, tg::Vec3(4.0f, 10.0f, 4.0f));
    tg::GameObject& o = box.gameObject();
    o.tag = tag;
    auto material = std::make_shared<tg::Material>();
    material->transparent = faded;
    o.AddComponent<tg::MeshRenderer>().material = material;
    Step();
    return o;
  }

  bool Sees(const tg::Vec3& p, float aspect = kPortrait) { return PlayerBot::Sees(engine, *camera, aspect, p); }

  static constexpr float kPortrait = 540.0f / 960.0f;
  static constexpr float kLandscape = 960.0f / 540.0f;
  const tg::Vec3 avatarMiddle{0.0f, 0.9f, 0.0f};
  tg::GameObject* camera = nullptr;
};

TEST_F(SeesTest, OnlyWhatIsInsideTheFrameForItsAspect) {
  struct Case {
    float across, aspect;
    bool seen;
  } cases[] = {
      {0.0f, kPortrait, true},    {0.95f, kPortrait, true},  {1.05f, kPortrait, false},
      {-1.05f, kPortrait, false}, {1.05f, kLandscape, true}, {3.0f, kLandscape, true},  // wider screen
      {3.3f, kLandscape, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "across " << c.across << " aspect " << c.aspect);
    // Measured against the portrait edge, so that the landscape frame's 3.16 times wider edge shows.
    EXPECT_EQ(Sees(AcrossTheFrame(c.across, 20.0f, kPortrait), c.aspect), c.seen);
  }
  EXPECT_FALSE(Sees(camera->transform().position() - camera->transform().forward() * 5.0f)) << "behind the lens";
}

TEST_F(SeesTest, ABuildingHidesWhatIsBehindItUnlessFaded) {
  ASSERT_TRUE(Sees(avatarMiddle));
  tg::GameObject& block = Building(false);
  EXPECT_FALSE(Sees(avatarMiddle));
  EXPECT_TRUE(Sees(tg::Vec3(0.0f, 0.9f, -11.0f))) << "in front of the building";
  auto faded = std::make_shared<tg::Material>();
  faded->transparent = true;
  block.GetComponent<tg::MeshRenderer>()->material = faded;
  EXPECT_TRUE(Sees(avatarMiddle)) << "through the faded building";
}

TEST_F(SeesTest, WhatIsNotABuildingHidesNothing) {
  Building(false, "Untagged");
  Box("Pedestrian", tg::Vec3(0.0f, 0.9f, -0.6f), {.trigger = true}, tg::Vec3(0.6f, 1.8f, 0.6f));
  Step();
  EXPECT_TRUE(Sees(avatarMiddle));
}

class PlayerBotTest : public testing::PilotFixture {
 protected:
  const tg::GameObject& Camera() {
    const tg::GameObject* found = nullptr;
    engine->scene()->ForEach<tg::Camera>([&](tg::Camera& c) {
      if (!found && c.enabled && c.gameObject().activeInHierarchy()) found = &c.gameObject();
    });
    EXPECT_NE(found, nullptr);
    return *found;
  }
  // A point on the mesh near the avatar plus offset.
  tg::Vec3 Near(const tg::Vec3& offset) {
    tg::NavHit hit;
    EXPECT_TRUE(tg::Nav::SamplePosition(*engine, AvatarAt() + offset, 3.0f, hit));
    return hit.position;
  }
  bool OnScreen(const tg::Vec3& at) {
    return PlayerBot::Sees(*engine, Camera(), kAspect, at + tg::Vec3(0.0f, 0.9f, 0.0f));
  }
  // A point this far up the screen, a little to one side if need be, that the avatar walks to in a
  // straight line.
  tg::Vec3 InTheOpen(float distance) {
    for (const float degrees : {0.0f, 15.0f, -15.0f, 30.0f, -30.0f}) {
      const float a = glm::radians(degrees);
      const tg::Vec3 at = Near({distance * std::sin(a), 0.0f, distance * std::cos(a)});
      tg::NavHit wall;
      if (!tg::Nav::Raycast(*engine, AvatarAt(), at, wall) && OnScreen(at)) return at;
    }
    ADD_FAILURE() << "no open ground up the screen";
    return AvatarAt();
  }
  // Lets the camera come to rest behind the avatar.
  void Settle() { engine->RunFrames(120, kDt); }

  static constexpr float kAspect = 540.0f / 960.0f;
};

// The first pedestrian in sight stood up the screen; the stick waits a reaction time, then points
// at it, a little off the line at most.
TEST_F(PlayerBotTest, ActsAReactionTimeAfterItSeesAPedestrian) {
  StartGame(1);
  Settle();
  const tg::Vec3 ahead = InTheOpen(6.0f);
  KeepOnly({{0, ahead}});
  ASSERT_TRUE(OnScreen(ahead));
  PlayerBot bot({.aspect = kAspect, .seed = 3});
  const double start = engine->time().time;
  bool acted = false;
  for (int frame = 0; frame < 40 && !acted; ++frame) {
    bot.Steer(*engine);
    const double since = engine->time().time - start;
    if (since < PlayerBot::kReactionSeconds - 1e-6) {
      EXPECT_EQ(bot.target(), nullptr) << "at " << since << " s";
      EXPECT_EQ(Stick().input(), tg::Vec2(0.0f));
    } else {
      ASSERT_EQ(bot.target(), &Obj("Follower_0")) << "at " << since << " s";
      const tg::Vec2 want = glm::normalize(tg::Vec2(ahead.x - AvatarAt().x, ahead.z - AvatarAt().z));
      const tg::Vec2 got = Stick().input();
      EXPECT_NEAR(glm::length(got), 1.0f, 1e-3f);
      EXPECT_GT(glm::dot(got, want), std::cos(glm::radians(PlayerBot::kAimNoiseDegrees + 0.5f)));
      acted = true;
    }
    engine->RunFrame(kDt);
  }
  EXPECT_TRUE(acted);
  ButtonsScripts::StartGame = false;
  bot.Steer(*engine);
  EXPECT_EQ(Stick().input(), tg::Vec2(0.0f)) << "after the game";
}

// A pedestrian off the side of the portrait screen is nearer than the one up the screen: the bot
// goes for the one it can see, and meets it.
TEST_F(PlayerBotTest, GoesForTheNearestItCanSeeNotTheNearestThereIs) {
  StartGame(1);
  Settle();
  const tg::Vec3 aside = Near({11.0f, 0.0f, 0.0f});
  const tg::Vec3 ahead = InTheOpen(13.0f);
  KeepOnly({{0, aside}, {1, ahead}});
  ASSERT_FALSE(OnScreen(aside));
  ASSERT_TRUE(OnScreen(ahead));
  ASSERT_LT(glm::distance(aside, AvatarAt()), glm::distance(ahead, AvatarAt()));
  PlayerBot bot({.aspect = kAspect, .seed = 5});
  for (int frame = 0; frame < 30; ++frame) {
    bot.Steer(*engine);
    engine->RunFrame(kDt);
  }
  EXPECT_EQ(bot.target(), &Obj("Follower_1"));
  for (int frame = 0; frame < 8 * 60 && touches->met.empty(); ++frame) {
    bot.Steer(*engine);
    engine->RunFrame(kDt);
  }
  EXPECT_EQ(touches->met, std::set<std::string>{"Follower_1"});
}

// Nobody in sight: it keeps walking, turning where buildings stop it, never standing for long.
TEST_F(PlayerBotTest, WalksTheStreetsWhenItSeesNobody) {
  StartGame(1);
  KeepOnly({});
  PlayerBot bot({.aspect = kAspect, .seed = 9});
  tg::Vec3 windowStart = AvatarAt();
  float walked = 0.0f;
  for (int window = 0; window < 6; ++window) {
    for (int frame = 0; frame < 120; ++frame) {
      const tg::Vec3 before = AvatarAt();
      bot.Steer(*engine);
      engine->RunFrame(kDt);
      walked += glm::distance(before, AvatarAt());
    }
    EXPECT_GT(glm::distance(windowStart, AvatarAt()), 2.0f) << "stood still in window " << window;
    windowStart = AvatarAt();
  }
  EXPECT_EQ(bot.target(), nullptr);
  EXPECT_GT(walked, 20.0f);
}

TEST_F(PlayerBotTest, ScriptSwitchesItOnAndOff) {
  StartGame(1);
  Settle();
  KeepOnly({{0, InTheOpen(8.0f)}});
  std::ostringstream out;
  ScriptRunner runner(ParseScript("autopilot player\nwait 3\nautopilot off\nframes 1\n"), {&out, &out, nullptr});
  while (runner.Advance(*engine)) engine->RunFrame(kDt);
  EXPECT_FALSE(runner.failed()) << out.str();
  EXPECT_EQ(touches->met, std::set<std::string>{"Follower_0"});
  EXPECT_EQ(Stick().input(), tg::Vec2(0.0f)) << "let go when switched off";
}

}  // namespace
}  // namespace tagalong
