#include "world/camera/camera_follow.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/physics/physics.h"
#include "world/world_fixture.h"

namespace tagalong::world_test {
namespace {

using tg::Vec3;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

tg::MaterialRef MakeMaterial(const std::string& name) {
  auto m = std::make_shared<tg::Material>();
  m->name = name;
  return m;
}

// The camera with its eight targets (one avatar per look, each with its collider), the ray's start,
// and two buildings and a pedestrian parked out of the way. The ray runs from (0, 10, -20) to the
// worn avatar at the origin; At(s) is the point a fraction s along it.
class CameraFollowTest : public WorldFixture {
 protected:
  static constexpr float kSwapFrame = 0.1f;
  inline static const Vec3 kRayStart{0.0f, 10.0f, -20.0f};
  inline static const Vec3 kAway{60.0f, 0.0f, 60.0f};

  CameraFollowTest() {
    looks[3] = Vec3(-4.0f, 0.0f, 10.0f);
    for (size_t i : {1u, 2u, 4u, 5u, 6u, 7u}) looks[i] = Vec3(-15.0f + static_cast<float>(i), 0.0f, 15.0f);
    build = [this](tg::Scene& s) {
      tg::GameObject& cam = s.CreateObject("Cam");
      cam.transform().localPosition = camStart;
      camera = &cam.AddComponent<CameraFollow>();
      for (size_t i = 0; i < looks.size(); ++i) {
        tg::GameObject& avatar = Solid(s, "Look" + std::to_string(i), "Player", looks[i]);
        camera->targetObject[i] = &avatar.transform();
      }
      tg::GameObject& ray = s.CreateObject("RayStart");
      ray.transform().localPosition = kRayStart;
      camera->RayStart = &ray.transform();
      camera->Invisible = invisible;
      camera->StandartMaterial = standard;
      a = &Solid(s, "A", "Building", kAway);
      b = &Solid(s, "B", "Building", kAway + Vec3(10, 0, 0));
      walker = &Solid(s, "Walker", "Follower", kAway + Vec3(20, 0, 0));
    };
  }

  // A 2 m box with a renderer wearing the standard material.
  tg::GameObject& Solid(tg::Scene& s, const std::string& name, const std::string& tag, const Vec3& at) {
    tg::GameObject& o = s.CreateObject(name);
    o.tag = tag;
    o.transform().localPosition = at;
    o.AddComponent<tg::BoxCollider>().size = Vec3(2.0f);
    o.AddComponent<tg::MeshRenderer>().material = standard;
    return o;
  }

  static Vec3 At(float s) { return kRayStart + (Vec3(0.0f) - kRayStart) * s; }
  static void Put(tg::GameObject* o, const Vec3& p) { o->transform().localPosition = p; }
  static const tg::MaterialRef& MaterialOf(const tg::GameObject* o) {
    return o->GetComponent<tg::MeshRenderer>()->material;
  }
  tg::GameObject& look(size_t i) { return camera->targetObject[i]->gameObject(); }
  // Starts following and runs one frame.
  void Follow(float dt = kSwapFrame) {
    camera->letsgo = true;
    Frames(1, dt);
  }
  std::vector<std::string> Faded() const {
    std::vector<std::string> out;
    for (const tg::GameObject* o : camera->invisibleObj) out.push_back(o->name());
    return out;
  }

  std::array<Vec3, CameraFollow::kLooks> looks{};  // look 0 at the origin
  Vec3 camStart{0.0f, 30.0f, -40.0f};
  tg::MaterialRef standard = MakeMaterial("Standard");
  tg::MaterialRef invisible = MakeMaterial("Invisible");

  CameraFollow* camera = nullptr;
  tg::GameObject* a = nullptr;
  tg::GameObject* b = nullptr;
  tg::GameObject* walker = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(CameraFollowTest, BeforeTheGameTheCameraNeitherMovesNorFades) {
  Load();
  Put(a, At(0.5f));
  Frames(5, 0.25f);
  EXPECT_EQ(camera->transform().position(), camStart);
  EXPECT_EQ(MaterialOf(a), standard);
  EXPECT_TRUE(camera->invisibleObj.empty());
  camera->StartGame();
  Frames(1, 0.25f);
  ExpectNear(camera->transform().position(), Vec3(3.3f, 15.0f, -19.0f));
  EXPECT_EQ(MaterialOf(a), invisible);
}

struct GoalCase {
  int32_t mode;
  float nextScale;
  Vec3 goal;
  float localNextScale;
};

// Anchored with look 0 at the origin, the offset is (3.3, 15, -19); the avatar then stands at
// (5, 3, 2), so the goal's ground position is (8.3, -17) and the avatar's height plays no part.
TEST_F(CameraFollowTest, TheGoalDependsOnTheModeAndTheTargetScale) {
  const GoalCase cases[] = {
      {1, 1.0f, Vec3(8.3f, 15.0f, -17.0f), 0.0f},
      {1, 2.0f, Vec3(8.3f, 15.0f, -17.0f), 0.0f},  // the collect mode ignores the target scale
      {2, 1.0f, Vec3(8.3f, 15.0f, -17.0f), 0.0f},  // grow mode before the first growth
      {2, 1.2f, Vec3(8.3f, 17.7f, -19.7f), 1.2f},
      {2, 2.0f, Vec3(8.3f, 19.5f, -21.5f), 2.0f},
  };
  for (const GoalCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", scale " << c.nextScale);
    Load();
    ExpectNear(camera->cameraOffset, Vec3(3.3f, 15.0f, -19.0f), 1e-6f);
    Put(&look(0), Vec3(5.0f, 3.0f, 2.0f));
    PlayerJoystick::GameMode = c.mode;
    PlayerJoystick::NextScale = c.nextScale;
    Follow(0.25f);  // long enough to land on the goal
    ExpectNear(camera->transform().position(), c.goal);
    EXPECT_FLOAT_EQ(camera->LocalNextScale, c.localNextScale);
  }
}

struct GlideCase {
  float dt;
  int frames;
  float covered;  // fraction of the way from the menu view to the goal
};

TEST_F(CameraFollowTest, TheCameraClosesAFixedFractionOfTheGapPerFrame) {
  const Vec3 goal(3.3f, 15.0f, -19.0f);
  for (const GlideCase c :
       {GlideCase{0.1f, 1, 0.5f}, GlideCase{0.1f, 2, 0.75f}, GlideCase{0.04f, 1, 0.2f}, GlideCase{0.04f, 2, 0.36f},
        GlideCase{0.2f, 1, 1.0f}, GlideCase{0.5f, 1, 1.0f}, GlideCase{3.0f, 1, 1.0f}}) {
    SCOPED_TRACE(::testing::Message() << c.dt << " x " << c.frames);
    Load();
    camera->letsgo = true;
    Frames(c.frames, c.dt);
    ExpectNear(camera->transform().position(), camStart + (goal - camStart) * c.covered);
  }
}

TEST_F(CameraFollowTest, ChangeTargetReanchorsOnTheWornAvatar) {
  SafePrefs::SetInt(keys::SelectedZorvan, 3);
  Load();  // anchored when the camera starts
  EXPECT_EQ(camera->zorvanNumber, 3);
  ExpectNear(camera->cameraOffset, Vec3(7.3f, 15.0f, -29.0f), 1e-6f);

  SafePrefs::SetInt(keys::SelectedZorvan, 0);
  Put(&look(0), Vec3(1.0f, 0.0f, 1.0f));
  camera->ChangeTarget();
  EXPECT_EQ(camera->zorvanNumber, 0);
  Follow(0.25f);
  ExpectNear(camera->transform().position(), Vec3(3.3f, 15.0f, -19.0f));
  Put(&look(3), Vec3(9.0f, 0.0f, 9.0f));  // no longer followed
  Put(&look(0), Vec3(2.0f, 0.0f, 3.0f));  // moved by (1, 0, 2)
  Follow(0.25f);
  ExpectNear(camera->transform().position(), Vec3(4.3f, 15.0f, -17.0f));
}

TEST_F(CameraFollowTest, ABuildingInTheWayFadesUntilTheViewClears) {
  Load();
  Follow();
  EXPECT_TRUE(Faded().empty());  // the ray reaches the avatar
  Put(a, At(0.5f));
  Follow();
  EXPECT_EQ(Faded(), (Names{"A"}));
  EXPECT_EQ(MaterialOf(a), invisible);
  Follow();  // still in the way: nothing added, nothing restored
  EXPECT_EQ(Faded(), (Names{"A"}));
  EXPECT_EQ(MaterialOf(a), invisible);
  Put(a, kAway);
  Follow();
  EXPECT_TRUE(Faded().empty());
  EXPECT_EQ(MaterialOf(a), standard);
}

TEST_F(CameraFollowTest, FromOneBuildingOntoAnotherOnlyTheNewOneStaysFaded) {
  Load();
  Put(a, At(0.5f));
  Follow();
  ASSERT_EQ(Faded(), (Names{"A"}));
  Put(b, At(0.25f));  // nearer the ray's start than A
  Follow();
  EXPECT_EQ(Faded(), (Names{"B"}));
  EXPECT_EQ(MaterialOf(b), invisible);
  EXPECT_EQ(MaterialOf(a), standard);
  Put(b, kAway);  // A is the nearest again
  Follow();
  EXPECT_EQ(Faded(), (Names{"A"}));
  EXPECT_EQ(MaterialOf(a), invisible);
  EXPECT_EQ(MaterialOf(b), standard);
  Put(a, kAway);
  Follow();
  EXPECT_TRUE(Faded().empty());
  EXPECT_EQ(MaterialOf(a), standard);
  EXPECT_EQ(MaterialOf(b), standard);
}

TEST_F(CameraFollowTest, ARayThatHitsNothingLeavesTheFadedBuildingFaded) {
  Load();
  Put(a, At(0.5f));
  Follow();
  ASSERT_EQ(Faded(), (Names{"A"}));
  Put(a, kAway);
  look(0).GetComponent<tg::BoxCollider>()->enabled = false;  // nothing left on the ray
  Follow();
  EXPECT_EQ(Faded(), (Names{"A"}));
  EXPECT_EQ(MaterialOf(a), invisible);
}

TEST_F(CameraFollowTest, ANonBuildingHitRestoresAtOnce) {
  for (const char* tag : {"Player", "Follower", "Rector", "Untagged"}) {
    SCOPED_TRACE(tag);
    Load();
    Put(a, At(0.5f));
    Follow();
    ASSERT_EQ(Faded(), (Names{"A"}));
    walker->tag = tag;
    Put(walker, At(0.25f));  // in front of A
    Follow();
    EXPECT_TRUE(Faded().empty());
    EXPECT_EQ(MaterialOf(a), standard);
    EXPECT_EQ(MaterialOf(walker), standard) << "only buildings fade";
  }
}

}  // namespace
}  // namespace tagalong::world_test
