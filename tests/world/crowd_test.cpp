// Pedestrians, followers and companions walking the small city's mesh with real agents.
#include <gtest/gtest.h>

#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "world/crowd/follow.h"
#include "world/crowd_fixture.h"

namespace tagalong::world_test {
namespace {

using tg::Vec3;

// dt 0.125 s: whole seconds are exact sums of frames.
constexpr float kDt = 0.125f;

class Wandering : public CrowdFixture {};

TEST_F(Wandering, WalksToItsGoalHoldsThereSevenAndAHalfSecondsThenWalksOn) {
  const Vec3 a{-10, 0, -10}, b{-10, 0, 10};
  Followers* f = nullptr;
  // Two goals: the draw always gives the first.
  build = [&](tg::Scene& s) { f = &MakeFollower(s, Vec3(0, 0, -10), {a, Vec3(15, 0, 15)}); };
  Load();
  EXPECT_EQ(AgentOf(*f).destination().x, a.x);
  Frames(8, kDt);
  EXPECT_TRUE(AnimatorOf(*f).GetBool("Movement")) << "walking";
  ASSERT_GT(engine.RunUntil([&] { return AgentOf(*f).remainingDistance() < 2.0f; }, kDt, 200), 0);
  // From the frame that sees it near, it stands still.
  Frames(1, kDt);
  f->Goals = Goals(*engine.scene(), {b, a});  // the next draw will send it to b
  const Vec3 held = f->transform().position();
  Frames(58, kDt);  // 7.375 s near the goal
  EXPECT_EQ(f->transform().position(), held);
  EXPECT_FALSE(AnimatorOf(*f).GetBool("Movement"));
  EXPECT_TRUE(f->LetsGetNewPath);
  Frames(1, kDt);  // 7.5 s
  EXPECT_FALSE(f->LetsGetNewPath);
  EXPECT_EQ(AgentOf(*f).destination().z, b.z);
  Frames(16, kDt);
  EXPECT_GT(Flat(f->transform().position(), held), 1.0f) << "on its way to the next goal";
  EXPECT_TRUE(f->LetsGetNewPath) << "away from the goal, the next arrival may draw again";
  EXPECT_EQ(engine.failures(), 0u) << engine.lastFailure();
}

TEST_F(Wandering, ADrawOfTheSameGoalLeavesItStandingForGood) {
  Bonuses* b = nullptr;
  const Vec3 here{-8, 0, 8};
  build = [&](tg::Scene& s) { b = &MakeBonus(s, here, {here + Vec3(0.5f, 0, 0), Vec3(15, 0, -15)}); };
  Load();
  Frames(61, kDt);  // 7.5 s and more: the goal is drawn again, and it is the same one
  EXPECT_FALSE(b->LetsGetNewPath);
  const Vec3 stood = b->transform().position();
  Frames(240, kDt);
  EXPECT_EQ(b->transform().position(), stood);
  EXPECT_FALSE(b->LetsGetNewPath);
  EXPECT_GT(b->timer, 30.0f);
}

TEST_F(Wandering, WithoutGoalsItStaysWhereTheScenePutIt) {
  Followers* f = nullptr;
  build = [&](tg::Scene& s) { f = &MakeFollower(s, Vec3(-5, 0, 5)); };
  Load();
  Frames(80, kDt);
  EXPECT_FALSE(AgentOf(*f).hasDestination());
  EXPECT_LT(Flat(f->transform().position(), Vec3(-5, 0, 5)), 0.01f);
  EXPECT_EQ(engine.failures(), 0u) << engine.lastFailure();
}

// A follower and the avatar it meets; tests move the avatar and set its stick direction.
class Following : public CrowdFixture {
 protected:
  void Meet(const Vec3& followerAt, const Vec3& avatarAt) {
    build = [&, followerAt, avatarAt](tg::Scene& s) {
      follower = &MakeFollower(s, followerAt, {Vec3(-15, 0, -15), Vec3(-15, 0, 15)});
      avatar = &MakeAvatar(s, avatarAt);
    };
    Load();
    follower->MeetZorvan(&avatar->transform());
  }
  void Move(const Vec3& direction) { avatar->direction = direction; }
  float Distance() const { return Flat(follower->transform().position(), avatar->transform().position()); }
  tg::NavMeshAgent& agent() { return AgentOf(*follower); }

  Followers* follower = nullptr;
  PlayerJoystick* avatar = nullptr;
};

TEST_F(Following, JoiningShowsTheMarkerAtOnceAndTheColoursHalfASecondLater) {
  Meet(Vec3(-6, 0, 0), Vec3(0, 0, 0));
  EXPECT_TRUE(follower->ZorvanControll);
  EXPECT_EQ(follower->ZorvanTransform, &avatar->transform());
  EXPECT_EQ(agent().speed, 13.0f);
  EXPECT_EQ(agent().acceleration, kFollowAcceleration);
  EXPECT_TRUE(ChildOf(*follower, 2).activeSelf());
  auto* body = ChildOf(*follower, 0).GetComponent<tg::MeshRenderer>();
  Frames(3, kDt);  // 0.375 s
  EXPECT_EQ(body->material, walking);
  EXPECT_TRUE(AnimatorOf(*follower).GetBool("MeetingZorvan"));
  Frames(1, kDt);  // 0.5 s
  EXPECT_EQ(body->material, joined);
  EXPECT_EQ(follower->runningRoutines(), 0u);
}

TEST_F(Following, TrailsAMovingAvatarAndCatchesUpWhenLeftBehind) {
  Meet(Vec3(-14, 0, -14), Vec3(-6, 0, -14));
  agent().speed = 4.0f;
  Move(Vec3(1, 0, 0));
  Frames(1, kDt);
  EXPECT_EQ(agent().speed, 13.0f) << "more than 5 behind: full speed";
  // The avatar walks east at 3 m/s; the follower keeps up with it.
  for (int k = 0; k < 40; ++k) {
    avatar->transform().localPosition += Vec3(3.0f * kDt, 0, 0);
    Frames(1, kDt);
  }
  EXPECT_LT(Distance(), 5.0f);
  EXPECT_TRUE(AnimatorOf(*follower).GetBool("Movement"));
  EXPECT_EQ(engine.failures(), 0u) << engine.lastFailure();
}

TEST_F(Following, WithinFiveOfAMovingAvatarItSlowsWithoutAFloor) {
  Meet(Vec3(-2, 0, 0), Vec3(0, 0, 0));
  Move(Vec3(0, 0, 1));  // stick held, avatar pressed against a wall: it stays where it is
  // The first frame still reads the way to its old goal, far off: full speed.
  Frames(1, kDt);
  ASSERT_EQ(agent().speed, 13.0f);
  for (int k = 1; k <= 120; ++k) {
    Frames(1, kDt);
    ASSERT_LT(agent().remainingDistance(), 5.0f);
    ASSERT_EQ(agent().speed, 13.0f - kDt * static_cast<float>(k)) << "frame " << k;
  }
  EXPECT_LT(agent().speed, 0.0f);
  const Vec3 stood = follower->transform().position();
  Frames(4, kDt);
  EXPECT_LT(Flat(follower->transform().position(), stood), 1e-4f) << "a speed below zero stands";
}

TEST_F(Following, AtRestAFollowerCloserThanThreeStopsAtOnce) {
  Meet(Vec3(-2.5f, 0, 0), Vec3(0, 0, 0));
  Move(Vec3(0));
  Frames(2, kDt);
  const Vec3 stood = follower->transform().position();
  Frames(4, kDt);
  EXPECT_EQ(follower->transform().position(), stood);
  EXPECT_FALSE(AnimatorOf(*follower).GetBool("Movement"));
}

TEST_F(Following, AtRestAFartherFollowerStopsOneSecondAfterTheStickWasReleased) {
  const Vec3 start(-18, 0, -16);  // far enough that a second of running leaves it over 3 m off
  Meet(start, Vec3(0, 0, 0));
  Move(Vec3(1, 0, 0));
  Frames(4, kDt);
  Move(Vec3(0));   // released
  Frames(7, kDt);  // 0.875 s at rest: still walking
  const Vec3 before = follower->transform().position();
  Frames(1, kDt);  // 1 s: this frame it is held
  const Vec3 stopped = follower->transform().position();
  EXPECT_GT(Flat(before, start), 0.5f) << "it walked during the second";
  EXPECT_EQ(stopped, before);
  Frames(8, kDt);
  EXPECT_EQ(follower->transform().position(), stopped);
  EXPECT_GT(Distance(), 3.0f) << "stopped wherever it was";
  // Any movement of the stick starts the second again.
  Move(Vec3(0, 0, 1));
  Frames(1, kDt);
  EXPECT_EQ(follower->WaitZorvan, 0.0f);
  Move(Vec3(0));
  Frames(4, kDt);
  EXPECT_NE(follower->transform().position(), stopped);
}

TEST_F(Following, MetInTheGrowModeItWandersHalfASecondThenVanishes) {
  build = [&](tg::Scene& s) { follower = &MakeFollower(s, Vec3(-5, 0, 0), {Vec3(-5, 0, 12), Vec3(15, 0, 15)}); };
  Load();
  Frames(2, kDt);
  follower->SecondMeetZorvan();
  EXPECT_TRUE(ChildOf(*follower, 2).activeSelf());
  Frames(3, kDt);  // 0.375 s
  EXPECT_TRUE(follower->gameObject().activeSelf());
  EXPECT_FALSE(follower->ZorvanControll);
  EXPECT_TRUE(AnimatorOf(*follower).GetBool("Movement")) << "still wandering";
  Frames(1, kDt);
  EXPECT_FALSE(follower->gameObject().activeSelf());
  EXPECT_FALSE(AnimatorOf(*follower).GetBool("MeetingZorvan"));
}

TEST_F(Wandering, AMetBonusPedestrianShowsItsEffectDropsItsFigureAndGoes) {
  Bonuses* b = nullptr;
  build = [&](tg::Scene& s) { b = &MakeBonus(s, Vec3(5, 0, 10), {Vec3(-10, 0, 10), Vec3(15, 0, 15)}); };
  Load();
  b->Meeting();
  EXPECT_TRUE(ChildOf(*b, 0).activeSelf());
  Frames(1, kDt);
  EXPECT_TRUE(ChildOf(*b, 1).activeSelf());
  Frames(1, kDt);  // 0.25 s
  EXPECT_FALSE(ChildOf(*b, 1).activeSelf());
  EXPECT_FALSE(ChildOf(*b, 2).activeSelf());
  EXPECT_TRUE(b->gameObject().activeSelf());
  const Vec3 at = b->transform().position();
  Frames(23, kDt);  // 3.125 s
  EXPECT_TRUE(b->gameObject().activeSelf());
  EXPECT_GT(Flat(b->transform().position(), at), 1.0f) << "wandering on";
  Frames(1, kDt);  // 3.25 s
  EXPECT_FALSE(b->gameObject().activeSelf());
}

// Two companions behind two avatars; the worn look is stored under "SelectedZorvan".
class Companion : public CrowdFixture {
 protected:
  Companion() {
    build = [&](tg::Scene& s) {
      avatars = {&MakeAvatar(s, Vec3(-12, 0, -12)), &MakeAvatar(s, Vec3(12, 0, 12))};
      tg::GameObject& k = s.CreateObject("Kresh1obj");
      k.transform().localPosition = Vec3(0, 0, -8);
      Animated(k);
      Agent(k);
      kresh = &k.AddComponent<KreshBonusScript>();
      for (PlayerJoystick* a : avatars) kresh->ZorvanTransform.push_back(&a->transform());
    };
  }
  std::vector<PlayerJoystick*> avatars;
  KreshBonusScript* kresh = nullptr;
};

TEST_F(Companion, StartsRunningAfterTheWornLooksAvatar) {
  SafePrefs::SetInt(keys::SelectedZorvan, 1);
  Load();
  EXPECT_TRUE(AnimatorOf(*kresh).GetBool("MeetingZorvan"));
  EXPECT_EQ(AgentOf(*kresh).speed, 13.0f);
  EXPECT_EQ(AgentOf(*kresh).acceleration, kFollowAcceleration);
  EXPECT_EQ(kresh->zorvanNumber, 0) << "until the shop refresh points it";
  kresh->SetTargetForKresh();
  EXPECT_EQ(kresh->zorvanNumber, 1);
  avatars[1]->direction = Vec3(1, 0, 0);
  Frames(8, kDt);
  EXPECT_EQ(AgentOf(*kresh).destination().x, 12.0f);
  EXPECT_TRUE(AnimatorOf(*kresh).GetBool("Movement"));
  Frames(24, kDt);
  EXPECT_LT(Flat(kresh->transform().position(), avatars[1]->transform().position()), 6.0f);
}

TEST_F(Companion, WithoutAnAvatarForTheLookItOnlyShowsItsMovement) {
  SafePrefs::SetInt(keys::SelectedZorvan, 5);  // beyond its two avatars
  auto built = build;
  build = [&](tg::Scene& s) {
    built(s);
    kresh->SetTargetForKresh();  // before it starts, as the shop refresh may
  };
  Load();
  EXPECT_EQ(kresh->zorvanNumber, 5);
  AnimatorOf(*kresh).SetBool("Movement", true);
  Frames(8, kDt);
  EXPECT_FALSE(AgentOf(*kresh).hasDestination());
  EXPECT_FALSE(AnimatorOf(*kresh).GetBool("Movement")) << "set before the rest is skipped";
  EXPECT_EQ(kresh->WaitZorvan, 0.0f);
  EXPECT_EQ(engine.failures(), 0u) << engine.lastFailure();
}

TEST_F(Companion, AMissingLookIndexReadsAsTheFirstLook) {
  Load();
  kresh->zorvanNumber = 1;
  kresh->SetTargetForKresh();
  EXPECT_EQ(kresh->zorvanNumber, 0);
}

}  // namespace
}  // namespace tagalong::world_test
