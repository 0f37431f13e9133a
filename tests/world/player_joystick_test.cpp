#include "world/avatar/player_joystick.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "world/world_fixture.h"

namespace tagalong::world_test {
namespace {

using tg::Vec3;
using Names = std::vector<std::string>;

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// An avatar as the city has them: children 0 and 1 for the encounters, child 2 the model. The model
// carries both kinds of animation so that a test sees which one the worn look drives. A second,
// inactive avatar stands for the looks not worn.
class PlayerJoystickTest : public WorldFixture {
 protected:
  PlayerJoystickTest() {
    build = [this](tg::Scene& s) {
      stick = &s.CreateObject("Stick").AddComponent<tg::FixedJoystick>();
      player = &MakeAvatar(s, "Avatar");
      spare = &MakeAvatar(s, "Spare");
      spare->gameObject().SetActive(false);
    };
  }

  PlayerJoystick& MakeAvatar(tg::Scene& s, const std::string& name) {
    tg::GameObject& avatar = s.CreateObject(name);
    avatar.tag = "Player";
    avatar.transform().localPosition = start;
    avatar.transform().localScale = startScale;
    s.CreateObject("Sound", &avatar);
    s.CreateObject("Body", &avatar);
    tg::GameObject& model = s.CreateObject("Model", &avatar);
    model.AddComponent<tg::Animator>().DeclareBool("RunBool");
    auto& clips = model.AddComponent<tg::ClipPlayer>();
    clips.AddClip(tg::Clip{"Wabo_Anim", 0.8f, true, {}, {}});
    clips.AddClip(tg::Clip{"Wabo_Idle_Anim", 2.0f, true, {}, {}});
    auto& p = avatar.AddComponent<PlayerJoystick>();
    p.moveJoystick = stick;
    p.speed = speed;
    return p;
  }

  // The mesh point nearest p: where an avatar standing on the mesh is.
  Vec3 OnMesh(const Vec3& p) {
    tg::NavHit hit;
    EXPECT_TRUE(tg::Nav::SamplePosition(engine, p, 1.0f, hit)) << "no mesh near the test's start";
    return hit.position;
  }

  void Wear(int32_t look) { SafePrefs::SetInt(keys::SelectedZorvan, look); }
  void Play(int frames, float dt) {
    ButtonsScripts::StartGame = true;
    Frames(frames, dt);
  }

  tg::Transform& avatar() { return player->transform(); }
  tg::Animator& animator() { return *avatar().GetChild(2).gameObject().GetComponent<tg::Animator>(); }
  tg::ClipPlayer& clips() { return *avatar().GetChild(2).gameObject().GetComponent<tg::ClipPlayer>(); }

  // What the next Load builds.
  Vec3 start{0.0f, 0.2f, 0.0f};
  Vec3 startScale{1.0f};
  float speed = 12.0f;

  tg::FixedJoystick* stick = nullptr;
  PlayerJoystick* player = nullptr;
  PlayerJoystick* spare = nullptr;
};

TEST_F(PlayerJoystickTest, OutsideAGameNothingHappens) {
  startScale = Vec3(0.5f);
  for (int32_t look : {0, 7}) {
    SCOPED_TRACE(look);
    Load();
    Wear(look);
    PlayerJoystick::GameMode = 2;
    PlayerJoystick::NextScale = 3.0f;
    const tg::Quat facing = avatar().rotation();
    stick->SetInput({0.7f, -0.7f});
    Frames(5, 0.1f);  // StartGame stays false
    EXPECT_EQ(avatar().position(), start);
    EXPECT_EQ(avatar().rotation(), facing);
    EXPECT_EQ(avatar().localScale, Vec3(0.5f));
    EXPECT_EQ(player->direction, Vec3(0.0f));
    EXPECT_FALSE(animator().GetBool("RunBool"));
    EXPECT_TRUE(clips().history().empty());
  }
}

struct Deflection {
  float hor, ver;
};

// 12 units per second over a 0.1 s frame is 1.2 units, however far the stick is pushed.
TEST_F(PlayerJoystickTest, AnyDeflectionRunsAtFullSpeedAlongTheStick) {
  for (const Deflection d : {Deflection{1, 0}, Deflection{0.05f, 0}, Deflection{0.3f, 0.4f}, Deflection{-0.6f, -0.8f},
                             Deflection{0, -0.001f}, Deflection{0.0001f, 0}}) {
    SCOPED_TRACE(::testing::Message() << d.hor << ", " << d.ver);
    Load();
    stick->SetInput({d.hor, d.ver});
    Play(1, 0.1f);
    const float len = std::hypot(d.hor, d.ver);
    const Vec3 unit(d.hor / len, 0.0f, d.ver / len);
    ExpectNear(player->direction, unit, 1e-6f);
    const Vec3 moved = avatar().position();
    EXPECT_NEAR(moved.x, start.x + 1.2f * unit.x, 1e-4f);
    EXPECT_NEAR(moved.z, start.z + 1.2f * unit.z, 1e-4f);
    EXPECT_NEAR(moved.y, 0.0f, 0.05f) << "the avatar takes the mesh's height";
    ExpectNear(avatar().forward(), unit, 1e-5f);  // a speed above pi turns in one frame
  }
}

struct TurnCase {
  float dt;
  int frames;
  float angle;  // from +z towards +x
  float x;      // distance run along +x
};

// Half a radian per frame however long the frame; the run follows the stick, not the facing.
TEST_F(PlayerJoystickTest, TheTurnLimitIsRadiansPerFrame) {
  speed = 0.5f;
  start = Vec3(0.0f);
  for (const TurnCase c : {TurnCase{0.1f, 1, 0.5f, 0.05f}, TurnCase{0.1f, 2, 1.0f, 0.1f},
                           TurnCase{0.02f, 2, 1.0f, 0.0f},  // 0.01 per frame is too short a step
                           TurnCase{0.1f, 4, kPi / 2, 0.2f}}) {
    SCOPED_TRACE(::testing::Message() << c.dt << " x " << c.frames);
    start = OnMesh(Vec3(0.0f));
    Load();
    stick->SetInput({1.0f, 0.0f});
    Play(c.frames, c.dt);
    ExpectNear(avatar().forward(), Vec3(std::sin(c.angle), 0.0f, std::cos(c.angle)), 1e-5f);
    EXPECT_NEAR(avatar().position().x - start.x, c.x, 1e-4f);
    EXPECT_NEAR(avatar().position().z, start.z, 1e-4f);
  }
}

struct StayCase {
  const char* what;
  Vec3 from;
  float speed;
  float dt;
  float run;  // expected distance along +x; 0 when the avatar must stay
};

TEST_F(PlayerJoystickTest, ShortStepsAndStepsOffTheMeshStayPut) {
  const StayCase cases[] = {
      {"0.019 per frame", Vec3(0.0f), 0.19f, 0.1f, 0.0f},
      {"0.021 per frame", Vec3(0.0f), 0.21f, 0.1f, 0.021f},
      {"into the building", Vec3(6.5f, 0, 0), 12.0f, 0.25f, 0.0f},
      {"off the edge", Vec3(18.0f, 0, 0), 12.0f, 0.25f, 0.0f},
      {"0.5 above the mesh", Vec3(0, 0.5f, 0), 12.0f, 0.1f, 0.0f},
  };
  for (const StayCase& c : cases) {
    SCOPED_TRACE(c.what);
    start = c.from.y == 0.0f ? OnMesh(c.from) : c.from;
    speed = c.speed;
    Load();
    stick->SetInput({1.0f, 0.0f});
    Play(1, c.dt);
    EXPECT_NEAR(avatar().position().x - start.x, c.run, 1e-5f);
    if (c.run == 0.0f) {
      EXPECT_EQ(avatar().position(), start);
    }
    // The turn happens all the same, by at most speed radians.
    const float turned = std::min(c.speed, kPi / 2);
    ExpectNear(avatar().forward(), Vec3(std::sin(turned), 0, std::cos(turned)), 1e-5f);
  }
}

TEST_F(PlayerJoystickTest, ReleasingTheStickStopsAtOnceAndKeepsTheFacing) {
  for (int32_t look : {0, 7}) {
    SCOPED_TRACE(look);
    Load();
    Wear(look);
    stick->SetInput({-1.0f, 0.0f});
    Play(2, 0.1f);
    const Vec3 stopped = avatar().position();
    EXPECT_NEAR(stopped.x, start.x - 2.4f, 1e-4f);
    stick->Release();
    Play(1, 0.1f);
    EXPECT_EQ(avatar().position(), stopped);
    ExpectNear(avatar().forward(), Vec3(-1, 0, 0), 1e-5f);
    EXPECT_EQ(player->direction, Vec3(0.0f));
    if (look == 7) {
      EXPECT_TRUE(clips().IsPlaying("Wabo_Idle_Anim"));
      EXPECT_FALSE(clips().IsPlaying("Wabo_Anim"));
    } else {
      EXPECT_FALSE(animator().GetBool("RunBool"));
    }
  }
}

// The worn look picks the animation: the clip player for look 7, the animator for every other one
// (and for a look that cannot be read).
TEST_F(PlayerJoystickTest, TheWornLookPicksTheAnimation) {
  for (int32_t look : {0, 3, 6, 7}) {
    SCOPED_TRACE(look);
    Load();
    Wear(look);
    stick->SetInput({0.0f, 0.5f});
    Play(10, 0.1f);  // asked for every frame, started once
    if (look == 7) {
      EXPECT_EQ(clips().history(), (Names{"Wabo_Anim"}));
      EXPECT_FALSE(animator().GetBool("RunBool"));
    } else {
      EXPECT_TRUE(animator().GetBool("RunBool"));
      EXPECT_TRUE(clips().history().empty());
    }
    stick->Release();
    Play(3, 0.1f);
    stick->SetInput({0.2f, 0.0f});
    Play(3, 0.1f);
    if (look == 7) {
      EXPECT_EQ(clips().history(), (Names{"Wabo_Anim", "Wabo_Idle_Anim", "Wabo_Anim"}));
      EXPECT_TRUE(clips().IsPlaying("Wabo_Anim"));
      EXPECT_FALSE(clips().IsPlaying("Wabo_Idle_Anim"));
    } else {
      EXPECT_TRUE(animator().GetBool("RunBool"));
    }
  }
}

TEST_F(PlayerJoystickTest, TheEndOfAGameFreezesTheLastFrame) {
  Load();
  stick->SetInput({0.0f, 1.0f});
  Play(2, 0.1f);
  const Vec3 at = avatar().position();
  ButtonsScripts::StartGame = false;
  stick->Release();
  Frames(3, 0.1f);
  EXPECT_EQ(avatar().position(), at);
  EXPECT_TRUE(animator().GetBool("RunBool")) << "the run animation keeps playing";
  EXPECT_EQ(player->direction, Vec3(0, 0, 1));
}

struct ScaleCase {
  int32_t mode;
  float dt;
  Vec3 from;
  float target;  // NextScale once the avatar has started
  int frames;
  Vec3 expected;
};

TEST_F(PlayerJoystickTest, TheScaleEasesTowardsTheTargetOnlyInTheGrowMode) {
  const ScaleCase cases[] = {
      {1, 0.1f, Vec3(0.5f), 3.0f, 3, Vec3(0.5f)},   // the collect mode leaves the scene's scale
      {2, 0.1f, Vec3(0.5f), 1.0f, 1, Vec3(0.75f)},  // no follower yet: towards 1
      {2, 0.1f, Vec3(0.5f), 1.0f, 2, Vec3(0.875f)}, {2, 0.02f, Vec3(2.0f), 1.0f, 1, Vec3(1.9f)},
      {2, 0.1f, Vec3(1.0f), 1.2f, 1, Vec3(1.1f)},   {2, 0.1f, Vec3(0.5f, 1.0f, 2.0f), 1.0f, 1, Vec3(0.75f, 1.0f, 1.5f)},
      {2, 0.2f, Vec3(0.5f), 1.0f, 1, Vec3(1.0f)},  // a long frame lands on the target
      {2, 0.5f, Vec3(0.5f), 2.2f, 1, Vec3(2.2f)},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", dt " << c.dt << ", " << c.frames << " frames");
    startScale = c.from;
    Load();
    PlayerJoystick::GameMode = c.mode;
    PlayerJoystick::NextScale = c.target;
    Play(c.frames, c.dt);  // the stick stays at rest
    ExpectNear(avatar().localScale, c.expected, 1e-6f);
  }
}

TEST_F(PlayerJoystickTest, AReloadKeepsTheModeAndResetsTheTargetScale) {
  PlayerJoystick::GameMode = 2;
  PlayerJoystick::NextScale = 4.2f;
  Load();
  EXPECT_EQ(PlayerJoystick::NextScale, 1.0f);
  PlayerJoystick::NextScale = 3.0f;
  Load();
  EXPECT_EQ(PlayerJoystick::GameMode, 2);
  EXPECT_EQ(PlayerJoystick::NextScale, 1.0f);
  // An avatar shown later (another look worn) starts then, and resets it too.
  PlayerJoystick::NextScale = 3.0f;
  spare->gameObject().SetActive(true);
  Frames(1, 0.1f);
  EXPECT_EQ(PlayerJoystick::NextScale, 1.0f);
}

}  // namespace
}  // namespace tagalong::world_test
