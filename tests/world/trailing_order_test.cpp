// Whatever trails the avatar (a joined follower, a companion, the camera) aims at where the avatar
// is at the end of this frame's moves, never where it was a frame ago, in whichever order the scene
// added them.
#include <gtest/gtest.h>

#include "world/camera/camera_follow.h"
#include "world/crowd_fixture.h"

namespace tagalong::world_test {
namespace {

using tg::Vec3;

// Moves its object by a fixed step every frame, as the stick moves the avatar.
class Mover : public tg::Behaviour {
 public:
  Vec3 step{0.0f};
  void Update() override { transform().SetPosition(transform().position() + step); }
};

class TrailingOrder : public CrowdFixture {
 protected:
  void Build(bool trailersFirst) {
    build = [this, trailersFirst](tg::Scene& s) {
      auto addTrailers = [&] {
        follower = &MakeFollower(s, Vec3(4, 0, -8));
        tg::GameObject& k = s.CreateObject("Kresh1obj");
        k.transform().localPosition = Vec3(-4, 0, -8);
        Animated(k);
        Agent(k);
        kresh = &k.AddComponent<KreshBonusScript>();
        camera = &s.CreateObject("Cam").AddComponent<CameraFollow>();
        camera->RayStart = &camera->transform();
      };
      if (trailersFirst) addTrailers();
      avatar = &MakeAvatar(s, Vec3(-8, 0, -8));
      avatar->direction = Vec3(1, 0, 0);
      avatar->gameObject().AddComponent<Mover>().step = Vec3(1.0f, 0.0f, 0.5f);
      if (!trailersFirst) addTrailers();
      kresh->ZorvanTransform.push_back(&avatar->transform());
      camera->targetObject[0] = &avatar->transform();
    };
    Load();
    follower->MeetZorvan(&avatar->transform());
    camera->StartGame();
  }

  Followers* follower = nullptr;
  KreshBonusScript* kresh = nullptr;
  CameraFollow* camera = nullptr;
  PlayerJoystick* avatar = nullptr;
};

TEST_F(TrailingOrder, FollowersAndCameraSeeTheAvatarOfThisFrame) {
  // A quarter-second frame is long enough for the camera to land right on its goal.
  constexpr float kLongFrame = 0.25f;
  for (bool trailersFirst : {true, false}) {
    SCOPED_TRACE(trailersFirst ? "trailers added before the avatar" : "trailers added after it");
    Build(trailersFirst);
    for (int frame = 1; frame <= 4; ++frame) {
      SCOPED_TRACE(frame);
      Frames(1, kLongFrame);
      const Vec3 at = avatar->transform().position();
      for (const tg::Component* trailer : {static_cast<tg::Component*>(follower), static_cast<tg::Component*>(kresh)}) {
        const Vec3 aim = AgentOf(*trailer).destination();
        EXPECT_NEAR(aim.x, at.x, 1e-3f) << trailer->gameObject().name();
        EXPECT_NEAR(aim.z, at.z, 1e-3f) << trailer->gameObject().name();
      }
      const Vec3 lens = camera->transform().position();
      EXPECT_NEAR(lens.x, at.x + camera->cameraOffset.x, 1e-3f);
      EXPECT_NEAR(lens.z, at.z + camera->cameraOffset.z, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace tagalong::world_test
