// The traffic car: what stops it, and how it brakes and pulls away.
#include "world/traffic/traffic_car.h"

#include <cmath>

#include "platform/anim/animator.h"
#include "world/world_fixture.h"

namespace tagalong::world_test {
namespace {

// Drives a car through a small scene and watches two things: the flag that says something blocks
// it, and the playback speed of its animator, which eases down while the flag is set and back up
// once it clears. The contact tests move one tagged walker at a time into the zone ahead or onto
// the body, then back to a far corner. The speed tests set the flag by hand and count frames.
constexpr float kDt = 1.0f / 60.0f;
// Far from the car: nothing touches it there.
const tg::Vec3 kAway{-15.0f, 0.5f, -15.0f};

class TrafficCar : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // Must be assigned before Load, which runs it and so fills in car.
    build = [this](tg::Scene& s) {
      tg::GameObject& c = s.CreateObject("Car");
      c.transform().localPosition = {0.0f, 0.75f, 0.0f};
      c.AddComponent<tg::Animator>();
      c.AddComponent<tg::Rigidbody>();
      c.AddComponent<tg::BoxCollider>().size = {2.0f, 1.5f, 4.0f};  // the body
      // Spans z 3 to 6 while the body ends at z 2, so a walker can touch either one without the
      // other.
      auto& zone = c.AddComponent<tg::BoxCollider>();               // the way ahead
      zone.isTrigger = true;
      zone.center = {0.0f, 0.0f, 4.5f};
      zone.size = {2.0f, 1.5f, 3.0f};
      car = &c.AddComponent<Zemblaxo>();
      // The empty tag gives an object named "Walker-", which Place("") still finds.
      for (const char* tag : {"Follower", "Rector", "Master", "Building", "", "Player"}) {
        tg::GameObject& o = s.CreateObject(std::string("Walker-") + tag);
        o.tag = tag;
        o.transform().localPosition = kAway;
        if (std::string(tag) == "Player") {
          o.AddComponent<tg::Rigidbody>();
          o.AddComponent<tg::SphereCollider>().radius = 0.5f;
        } else {
          o.AddComponent<tg::BoxCollider>().size = {0.6f, 1.8f, 0.6f};
        }
      }
    };
    Load();
  }
  void Place(const std::string& tag, tg::Vec3 at) {
    engine.scene()->Find("Walker-" + tag)->transform().localPosition = at;
    Frames(1, kDt);  // the contact is seen at the end of the frame
  }
  void InZone(const std::string& tag) { Place(tag, {0.0f, 0.75f, 4.5f}); }
  void OnBody(const std::string& tag) { Place(tag, {0.0f, 0.75f, 1.0f}); }
  void Away(const std::string& tag) { Place(tag, kAway); }
  float speed() { return car->gameObject().GetComponent<tg::Animator>()->speed; }
  void SetSpeed(float s) { car->gameObject().GetComponent<tg::Animator>()->speed = s; }

  Zemblaxo* car = nullptr;
};

TEST_F(TrafficCar, PedestriansStopItInTheZoneAndTheAvatarByABump) {
  for (const char* pedestrian : {"Follower", "Rector", "Master"}) {
    InZone(pedestrian);
    EXPECT_TRUE(car->trigger) << pedestrian;
    // Leaving clears the flag, so the next pedestrian's result is its own.
    Away(pedestrian);
    EXPECT_FALSE(car->trigger) << pedestrian;
  }
  OnBody("Player");
  EXPECT_TRUE(car->trigger);
  Away("Player");
  EXPECT_FALSE(car->trigger);
}

TEST_F(TrafficCar, OthersChangeNothing) {
  for (const char* other : {"Building", ""}) {
    InZone(other);
    EXPECT_FALSE(car->trigger) << "'" << other << "' in the zone";
    Away(other);
  }
  InZone("Player");
  EXPECT_FALSE(car->trigger) << "the avatar counts only by bumping";
  Away("Player");
  OnBody("Follower");
  EXPECT_FALSE(car->trigger) << "a pedestrian counts only in the zone";
}

TEST_F(TrafficCar, OneFlagNotACount) {
  InZone("Follower");
  InZone("Rector");
  Away("Follower");
  EXPECT_FALSE(car->trigger) << "cleared although the rector still stands there";
}

TEST_F(TrafficCar, BrakesEightTimesFasterThanItPullsAway) {
  Frames(120, kDt);
  EXPECT_FLOAT_EQ(speed(), 1.0f) << "nothing in the way: full speed";
  // Set by hand with every walker far away, so no contact changes it during the count.
  car->trigger = true;
  Frames(15, kDt);  // 0.25 s: (1 - 8/60)^15 = 0.117
  EXPECT_GT(speed(), 0.1f);
  Frames(3, kDt);  // 0.3 s: 0.076
  EXPECT_LT(speed(), 0.1f);
  // The exponent counts both runs, 15 + 3 frames, each keeping 52/60 of the speed.
  EXPECT_NEAR(speed(), std::pow(1.0f - 8.0f * kDt, 18.0f), 1e-4f);

  // Braking leaves about 0.076; from exactly zero, the speed after n frames is 1 - (59/60)^n.
  SetSpeed(0.0f);
  car->trigger = false;
  Frames(132, kDt);  // 2.2 s: 1 - (59/60)^132 = 0.891
  EXPECT_LT(speed(), 0.9f);
  Frames(6, kDt);  // 2.3 s: 0.902
  EXPECT_GT(speed(), 0.9f);
}

TEST_F(TrafficCar, ALongFrameWhileBrakingStopsItAtOnce) {
  car->trigger = true;
  // 8 * 0.125 is exactly 1, so one step covers the whole way to zero and the exact comparison
  // holds.
  Frames(1, 0.125f);
  EXPECT_EQ(speed(), 0.0f);
}

}  // namespace
}  // namespace tagalong::world_test
