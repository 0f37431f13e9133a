// The city's colliders pair the way the game's encounter, car and camera code expects.
#include <gmock/gmock.h>

#include "physics/physics_fixture.h"
#include "platform/anim/animator.h"
#include "scene/city_fixture.h"

namespace tagalong::citytest {
namespace {

using ::testing::Contains;
using ::testing::Not;
using tg::GameObject;
using tg::Vec3;
using tg::physics_test::Heard;
using tg::physics_test::Recorder;

// Puts a Recorder on one parked car and one switched-on avatar, then lets each test move objects
// into place, run a frame and check which contacts were heard.
class CityContactTest : public CityFixture {
 protected:
  // The base constructor has already built the city, so its object lists are filled here.
  CityContactTest() {
    for (GameObject* c : city.cars) c->GetComponent<tg::Animator>()->speed = 0.0f;  // parked
    car = city.cars[0];
    carRecorder = &car->AddComponent<Recorder>();
    avatar = city.avatars[0];
    avatar->SetActive(true);
    avatar->GetComponent<tg::CapsuleCollider>()->enabled = true;
    avatarRecorder = &avatar->AddComponent<Recorder>();
    // Runs a frame with the new setup and then drops what was heard, so contacts from the starting
    // positions don't count in a test.
    Frames(1);
    carRecorder->heard.clear();
    avatarRecorder->heard.clear();
  }

  // A point in the car's own frame, in the world.
  Vec3 AtCar(const Vec3& local) const { return car->transform().position() + car->transform().rotation() * local; }
  static void MoveTo(GameObject& o, const Vec3& world) { o.transform().SetPosition(world); }

  GameObject* car = nullptr;
  GameObject* avatar = nullptr;
  Recorder* carRecorder = nullptr;
  Recorder* avatarRecorder = nullptr;
};

TEST_F(CityContactTest, AvatarMeetsPedestriansThroughItsTrigger) {
  GameObject* met[] = {city.followers[5], city.rectors[1], city.masters[2]};
  Vec3 spot = avatar->transform().position();
  for (GameObject* p : met) {
    // Rectors and masters start inactive, so each is switched on before it is placed 0.3 m from
    // the avatar.
    p->SetActive(true);
    MoveTo(*avatar, spot);
    MoveTo(*p, spot + Vec3(0.3f, 0, 0));
    Frames(1);
    EXPECT_THAT(avatarRecorder->heard, Contains(Heard{"TriggerEnter", p->name()}));
    spot += Vec3(0, 0, 20);  // somewhere else for the next one
  }
}

TEST_F(CityContactTest, DisabledAvatarTriggerMeetsNobody) {
  // Undoes the constructor's enable before the follower is put exactly on the avatar's position.
  avatar->GetComponent<tg::CapsuleCollider>()->enabled = false;
  MoveTo(*city.followers[3], avatar->transform().position());
  Frames(2);
  EXPECT_THAT(avatarRecorder->heard, Not(Contains(Heard{"TriggerEnter", city.followers[3]->name()})));
}

TEST_F(CityContactTest, PedestrianInTheZoneAheadIsATriggerForTheCar) {
  GameObject& f = *city.followers[7];
  // Local +z is ahead of the car: 4.5 m lies inside the zone, and 30 m is far enough to leave it
  // and cause the exit.
  MoveTo(f, AtCar(Vec3(0, 0, 4.5f)));
  Frames(1);
  EXPECT_THAT(carRecorder->heard, Contains(Heard{"TriggerEnter", f.name()}));
  MoveTo(f, AtCar(Vec3(0, 0, 30.0f)));
  Frames(1);
  EXPECT_THAT(carRecorder->heard, Contains(Heard{"TriggerExit", f.name()}));
}

TEST_F(CityContactTest, AvatarBumpingTheCarIsACollisionForTheCar) {
  MoveTo(*avatar, AtCar(Vec3(1.2f, 0, -1.0f)));  // beside the body, behind the zone
  Frames(1);
  EXPECT_THAT(carRecorder->heard, Contains(Heard{"CollisionEnter", avatar->name()}));
  EXPECT_EQ(carRecorder->otherTags.front(), "Player");
}

TEST_F(CityContactTest, PedestrianTouchingOnlyTheCarBodyIsNoTrigger) {
  GameObject& f = *city.followers[9];
  MoveTo(f, AtCar(Vec3(1.1f, 0, -1.5f)));
  Frames(1);
  // Requiring the body contact first keeps the negative check below from passing merely because
  // nothing touched the car.
  EXPECT_THAT(carRecorder->heard, Contains(Heard{"CollisionEnter", f.name()}));
  EXPECT_THAT(carRecorder->heard, Not(Contains(Heard{"TriggerEnter", f.name()})));
}

TEST_F(CityContactTest, CameraRayFindsTheBuildingInTheWay) {
  GameObject& b = *city.buildings[0];
  const Vec3 centre = b.transform().position() + Vec3(0, 2, 0);
  tg::RaycastHit hit;
  // Starts 40 m back along -z, so another building may be hit first; the checks therefore ask for
  // the tag and renderer, not for this very building. A miss stops the test before hit is read.
  ASSERT_TRUE(physics.Raycast(centre + Vec3(0, 0, -40), Vec3(0, 0, 1), 1e4f, hit));
  EXPECT_TRUE(hit.gameObject->CompareTag("Building"));
  EXPECT_NE(hit.gameObject->GetComponent<tg::MeshRenderer>(), nullptr);
}

}  // namespace
}  // namespace tagalong::citytest
