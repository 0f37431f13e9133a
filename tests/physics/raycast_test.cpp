// Ray casts: the nearest hit the game may see, against positions as they are now.
#include <cmath>
#include <limits>

#include <gmock/gmock.h>

#include "physics/physics_fixture.h"

namespace tg::physics_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Unit boxes in a row along +z, the camera's view of a street: the nearest ones are each ruled out
// for a different reason.
class Raycasts : public PhysicsFixture {
 public:
  Raycasts() {
    Box("hidden", {0, 0, 2}).gameObject().layer = GameObject::kIgnoreRaycastLayer;
    Box("disabled", {0, 0, 3}).enabled = false;
    Box("inactive", {0, 0, 4}).gameObject().SetActive(false);
    Box("zone", {0, 0, 6}, {true, false});  // triggers are hit
    Box("building", {0, 0, 8});
    Box("tower", {0, 0, 12}, {}, {1, 1, 1});
    Step();
  }

  std::string Cast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* out = nullptr) {
    RaycastHit hit;
    if (!world.Raycast(origin, direction, maxDistance, hit)) return "miss";
    if (out) *out = hit;
    EXPECT_EQ(hit.gameObject, &hit.collider->gameObject());
    return hit.gameObject->name();
  }
};

TEST_F(Raycasts, NearestVisibleHit) {
  struct Ray {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    const char* expected;
    float distance;  // to the hit, when there is one
  };
  const Ray rays[] = {
      {"skips ignore-raycast, disabled and inactive, hits the trigger", {0, 0, 0}, {0, 0, 1}, kInf, "zone", 5.5f},
      {"direction need not be unit length", {0, 0, 0}, {0, 0, 40}, kInf, "zone", 5.5f},
      {"limited length reaching the zone", {0, 0, 0}, {0, 0, 1}, 5.6f, "zone", 5.5f},
      {"limited length falling short", {0, 0, 0}, {0, 0, 1}, 5.4f, "miss", 0},
      {"from between zone and building", {0, 0, 7}, {0, 0, 1}, kInf, "building", 0.5f},
      {"starting inside the building passes out of it", {0, 0, 8}, {0, 0, 1}, kInf, "tower", 3.5f},
      {"backwards from beyond the tower", {0, 0, 20}, {0, 0, -1}, kInf, "tower", 7.5f},
      {"down onto the building", {0, 10, 8}, {0, -1, 0}, kInf, "building", 9.5f},
      {"past everything", {5, 0, 0}, {0, 0, 1}, kInf, "miss", 0},
      {"away from everything", {0, 0, 0}, {0, 0, -1}, kInf, "miss", 0},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, kInf, "miss", 0},
      {"NaN direction", {0, 0, 0}, {kNaN, 0, 1}, kInf, "miss", 0},
      {"infinite direction", {0, 0, 0}, {0, 0, kInf}, kInf, "miss", 0},
      {"NaN origin", {kNaN, 0, 0}, {0, 0, 1}, kInf, "miss", 0},
      {"zero length", {0, 0, 0}, {0, 0, 1}, 0.0f, "miss", 0},
      {"NaN length", {0, 0, 0}, {0, 0, 1}, kNaN, "miss", 0},
  };
  for (const Ray& r : rays) {
    SCOPED_TRACE(r.name);
    RaycastHit hit;
    EXPECT_EQ(Cast(r.origin, r.direction, r.maxDistance, &hit), r.expected);
    if (std::string(r.expected) != "miss") {
      EXPECT_NEAR(hit.distance, r.distance, 1e-3f);
    }
  }
}

TEST_F(Raycasts, HitPointAndNormalAreOnTheFaceStruck) {
  RaycastHit hit;
  ASSERT_EQ(Cast({0.2f, 0.3f, 20}, {0, 0, -1}, kInf, &hit), "tower");
  EXPECT_NEAR(hit.point.x, 0.2f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0.3f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 12.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, 1.0f, 1e-3f);
  EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-4f);
}

TEST_F(Raycasts, FarTargetsUnderAnUnlimitedRayAreStillPrecise) {
  Box("far", {0, 0, 900});
  Box("shell", {0, 0, 500});  // the ray starts inside it and passes out of it
  RaycastHit hit;
  ASSERT_EQ(Cast({0, 0, 500}, {0, 0, 1}, kInf, &hit), "far");
  EXPECT_NEAR(hit.distance, 399.5f, 0.01f);
}

TEST_F(Raycasts, SeesWhatCodeDidSinceTheLastStep) {
  // No step in between: objects moved, switched and created in Update are seen by a cast in the same frame.
  GameObject& building = *scene().Find("building");
  building.transform().localPosition = {0, 0, 1};
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, kInf), "building");
  building.SetActive(false);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, kInf), "zone");
  scene().Find("zone")->layer = GameObject::kIgnoreRaycastLayer;
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, kInf), "tower");
  Box("newcomer", {0, 0, 0.8f});
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, kInf), "newcomer");
  scene().Find("disabled")->GetComponent<BoxCollider>()->enabled = true;
  EXPECT_EQ(Cast({0, 0, 1.4f}, {0, 0, 1}, kInf), "disabled");
}

TEST_F(Raycasts, SeesMovesMadeThroughAParentAndResizesInPlace) {
  // Only what moved is brought up to date, so these are the moves that are easy to miss: a write to
  // an ancestor's field, and a collider's own size changed while its object stays put.
  GameObject& frame = scene().CreateObject("frame");
  GameObject& holder = scene().CreateObject("holder", &frame);
  BoxCollider& crate = Box("crate", {0, 0, 0});
  crate.transform().SetParent(&holder.transform());
  frame.transform().localPosition = {5, 0, 0};
  Step();
  EXPECT_EQ(Cast({5, 0, -1}, {0, 0, 1}, kInf), "crate");
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, kInf), "zone");

  frame.transform().localPosition.x = 0.0f;
  holder.transform().localPosition.z = 1.0f;
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, kInf), "crate");
  EXPECT_EQ(Cast({5, 0, -1}, {0, 0, 1}, kInf), "miss");
  frame.transform().localRotation = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));  // crate to (1, 0, 0)
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, kInf), "zone");
  EXPECT_EQ(Cast({0, 0, 0}, {1, 0, 0}, kInf), "crate");

  Step();
  RaycastHit hit;
  crate.size = {1, 1, 3};  // local z is world x under the frame's turn: the near face from 0.5 to -0.5
  EXPECT_EQ(Cast({-3, 0, 0}, {1, 0, 0}, kInf, &hit), "crate");
  EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
  crate.center = {0, 0, -2};
  EXPECT_EQ(Cast({-6, 0, 0}, {1, 0, 0}, kInf, &hit), "crate");
  EXPECT_NEAR(hit.point.x, -2.5f, 1e-3f);
}

TEST_F(Raycasts, TheFacadeFindsTheEnginesWorld) {
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(engine, {0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->name(), "zone");
  EXPECT_FALSE(Physics::Raycast(engine, {0, 0, 0}, {0, 0, 1}, 1.0f, hit));

  Engine bare{Services{}};
  EXPECT_FALSE(Physics::Raycast(bare, {0, 0, 0}, {0, 0, 1}, hit));
}

}  // namespace
}  // namespace tg::physics_test
