// Room round the avatar, on the real city headless: its own crowd runs after it and gathers round it
// without standing in it, and a pedestrian in its way is still met.
#include "world/crowd/personal_space.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "app/pilot_fixture.h"
#include "platform/nav/nav_agent.h"
#include "platform/ui/joystick.h"
#include "world/crowd/follow.h"
#include "world/crowd/followers.h"

namespace tagalong {
namespace {

using testing::kDt;

class PersonalSpaceTest : public testing::PilotFixture {
 protected:
  float Room() { return Obj("PersonalSpace/Body").GetComponent<tg::NavMeshAgent>()->radius; }
  // Six joined followers round the avatar, ready to run after it.
  std::vector<tg::GameObject*> Crowd() {
    std::vector<std::pair<int, tg::Vec3>> around;
    for (int k = 0; k < 6; ++k)
      around.push_back({k, AvatarAt() + tg::Vec3(-1.5f + 0.6f * static_cast<float>(k), 0.0f, -2.5f)});
    KeepOnly(around);
    std::vector<tg::GameObject*> crowd;
    for (int k = 0; k < 6; ++k) {
      tg::GameObject& f = Obj(("Follower_" + std::to_string(k)).c_str());
      f.GetComponent<tg::NavMeshAgent>()->speed = kFollowSpeed;
      f.GetComponent<Followers>()->MeetZorvan(&avatar->transform());
      crowd.push_back(&f);
    }
    return crowd;
  }
  // The nearest any of them came to the avatar over these seconds of stick.
  float Closest(const std::vector<tg::GameObject*>& crowd, tg::Vec2 stick, double seconds) {
    float closest = 1e9f;
    if (stick == tg::Vec2(0.0f)) {
      Stick().Release();
    } else {
      Stick().SetInput(stick);
    }
    for (int frame = 0; frame < static_cast<int>(seconds / kDt); ++frame) {
      engine->RunFrame(kDt);
      for (tg::GameObject* f : crowd) {
        const tg::Vec3 d = f->transform().position() - AvatarAt();
        closest = std::min(closest, glm::length(tg::Vec2(d.x, d.z)));
      }
    }
    return closest;
  }
  // Runs east with its crowd on its heels: the nearest the crowd came.
  float ClosestInARun(const std::vector<tg::GameObject*>& crowd) { return Closest(crowd, {1.0f, 0.0f}, 0.8); }
};

TEST_F(PersonalSpaceTest, TheCrowdRunsAfterTheAvatarAndGathersRoundItWithoutStandingInIt) {
  StartGame(1);
  engine->RunFrames(30, kDt);
  const std::vector<tg::GameObject*> crowd = Crowd();
  EXPECT_GT(ClosestInARun(crowd), Room()) << "kept off in a run";
  // Turned back, it runs through its own crowd; stopped, the crowd stands round it.
  Closest(crowd, {-1.0f, 0.0f}, 0.6);
  EXPECT_GT(Closest(crowd, {0.0f, 0.0f}, 2.0), Room()) << "kept off at rest";
  for (tg::GameObject* f : crowd) {
    const tg::Vec3 d = f->transform().position() - AvatarAt();
    EXPECT_LT(glm::length(tg::Vec2(d.x, d.z)), 5.0f) << f->name() << " gathered round it";
  }
  // Without it the crowd runs into the avatar's back.
  Obj("PersonalSpace").GetComponent<PersonalSpace>()->enabled = false;
  Obj("PersonalSpace/Body").SetActive(false);
  EXPECT_LT(ClosestInARun(crowd), 0.4f);
}

TEST_F(PersonalSpaceTest, OutsideAGameItTakesNoRoomAndAPedestrianInTheWayIsStillMet) {
  EXPECT_FALSE(Obj("PersonalSpace/Body").activeSelf()) << "in the menu";
  StartGame(1);
  engine->RunFrames(30, kDt);
  EXPECT_TRUE(Obj("PersonalSpace/Body").activeSelf());
  // A pedestrian strolling on the spot, 4 m east: the avatar runs at it.
  KeepOnly({{0, AvatarAt() + tg::Vec3(4.0f, 0.0f, 0.0f)}});
  tg::GameObject& f = Obj("Follower_0");
  auto* agent = f.GetComponent<tg::NavMeshAgent>();
  agent->speed = 1.4f;
  agent->SetDestination(f.transform().position());
  Stick().SetInput({1.0f, 0.0f});
  engine->RunFrames(60, kDt);
  EXPECT_EQ(touches->met.count("Follower_0"), 1u);
}

}  // namespace
}  // namespace tagalong
