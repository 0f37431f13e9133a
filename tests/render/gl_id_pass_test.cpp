// The flat-id picture: each pixel names what a player sees there, and the view coverage measured on
// it in the real city, where a faded building covers the screen but hides nothing.
#include "desktop/gl_id_pass.h"

#include <algorithm>
#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "app/pilot_fixture.h"
#include "app/view_coverage.h"
#include "render/render_fixture.h"
#include "world/camera/camera_follow.h"

namespace tg::test {
namespace {

class GlIdPassTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    pass = std::make_unique<GlIdPass>();
  }
  void TearDown() override {
    pass.reset();
    RenderFixture::TearDown();
  }
  // Pixels of each id.
  std::map<uint32_t, int> Counts(const IdPicture& p) {
    std::map<uint32_t, int> n;
    for (uint32_t id : p.ids) ++n[id];
    return n;
  }
  uint32_t At(const IdPicture& p, int x, int yFromTop) { return p.ids[static_cast<size_t>(yFromTop * p.width + x)]; }

  std::unique_ptr<GlIdPass> pass;
};

TEST_F(GlIdPassTest, EachPixelShowsTheNearestDrawnRenderer) {
  AddCamera();
  MeshRenderer& front = AddCube({0, 0, 0}, MakeMaterial(Vec4(1.0f)));
  MeshRenderer& back = AddCube({0.6f, 0, 3}, MakeMaterial(Vec4(1.0f), /*transparent=*/true), Vec4(1.0f), 2.0f);
  // Ids wider than a byte, so that every channel is read back.
  const auto ids = [&](const MeshRenderer& r) -> int64_t { return &r == &front ? 0x0201 : 0x030000; };
  const IdPicture p = pass->Draw(scene(), kSize, kSize, ids);
  ASSERT_EQ(p.ids.size(), static_cast<size_t>(kSize * kSize));
  EXPECT_EQ(At(p, kSize / 2, kSize / 2), 0x0201u) << "in front, transparent or not behind";
  EXPECT_EQ(At(p, kSize / 2 + 8, kSize / 2), 0x030000u) << "the bigger one beside it";
  EXPECT_EQ(At(p, 0, 0), 0u) << "nothing";
  // Left out, the one in front shows what is behind it.
  const IdPicture without = pass->Draw(
      scene(), kSize, kSize, [&](const MeshRenderer& r) -> int64_t { return &r == &front ? kNotDrawn : ids(r); });
  EXPECT_EQ(At(without, kSize / 2, kSize / 2), 0x030000u);
  EXPECT_GT(Counts(without)[0x030000u], Counts(p)[0x030000u]);
  // The top row comes first: a cube above the middle shows in the upper half.
  back.gameObject().SetActive(false);
  front.transform().localPosition = {0, 1.2f, 0};
  const IdPicture up = pass->Draw(scene(), kSize, kSize, ids);
  EXPECT_EQ(At(up, kSize / 2, kSize / 4), 0x0201u);
  EXPECT_EQ(At(up, kSize / 2, 3 * kSize / 4), 0u);
}

TEST_F(GlIdPassTest, FacesCullAsTheSceneRendererCullsThem) {
  AddCamera();
  MeshRenderer& around = AddCube({0, 0, -5}, MakeMaterial(Vec4(1.0f)), Vec4(1.0f), 4.0f);  // the lens inside it
  MeshRenderer& mirrored = AddCube({0, 0, 0}, MakeMaterial(Vec4(1.0f)));
  mirrored.transform().localScale = {-1.0f, 1.0f, 1.0f};
  const IdPicture p =
      pass->Draw(scene(), kSize, kSize, [&](const MeshRenderer& r) -> int64_t { return &r == &around ? 7 : 9; });
  EXPECT_EQ(At(p, kSize / 2, kSize / 2), 9u) << "a mirrored cube keeps its outside faces";
  EXPECT_EQ(At(p, 0, 0), 0u) << "no inside faces round the lens";
}

// A material drawn over what stands up to drawnOver in front of it: the same in the picture and on
// the id pass, still hidden by what stands farther in front, and on the same pixels as without.
TEST_F(GlIdPassTest, DrawnOverShowsThroughOnlyWhatStandsThatClose) {
  AddCamera();
  auto over = std::make_shared<Material>(*MakeMaterial(Vec4(1, 0, 0, 1), false, /*unlit=*/true));
  MeshRenderer& avatar = AddCube({0, 0, 1}, over, Vec4(1.0f), 0.5f);  // front face at z 0.75
  MeshRenderer& blocker = AddCube({0, 0, 0}, MakeMaterial(Vec4(0, 0, 1, 1), false, /*unlit=*/true));
  const auto ids = [&](const MeshRenderer& r) -> int64_t { return &r == &avatar ? 1 : 2; };
  struct Case {
    float drawnOver, blockerZ;  // the blocker's front face is 0.5 nearer than its centre
    bool avatarShows;
  };
  for (const Case& c : {Case{0.0f, 0.0f, false}, Case{1.0f, 0.0f, false}, Case{1.5f, 0.0f, true},
                        Case{2.0f, -1.0f, false}, Case{2.7f, -1.0f, true}}) {
    SCOPED_TRACE(testing::Message() << "drawnOver " << c.drawnOver << ", blocker at " << c.blockerZ);
    over->drawnOver = c.drawnOver;
    blocker.gameObject().SetActive(true);
    blocker.transform().localPosition = {0, 0, c.blockerZ};
    const IdPicture p = pass->Draw(scene(), kSize, kSize, ids);
    EXPECT_EQ(At(p, kSize / 2, kSize / 2), c.avatarShows ? 1u : 2u);
    Draw();
    EXPECT_TRUE(ColorNear(Centre(), c.avatarShows ? Vec4(1, 0, 0, 1) : Vec4(0, 0, 1, 1)));
    // Alone it covers exactly the pixels it covers when drawn where it stands.
    blocker.gameObject().SetActive(false);
    const int alone = Counts(pass->Draw(scene(), kSize, kSize, ids))[1];
    over->drawnOver = 0.0f;
    EXPECT_EQ(alone, Counts(pass->Draw(scene(), kSize, kSize, ids))[1]);
    EXPECT_GT(alone, 0);
  }
}

// A material's ceiling presses what stands above it down onto it, in the picture as on the screen;
// a ceiling above the whole mesh changes nothing.
TEST_F(GlIdPassTest, ACeilingPressesTheMeshDownOntoIt) {
  AddCamera();
  auto cut = std::make_shared<Material>(*MakeMaterial(Vec4(1, 0, 0, 1), false, /*unlit=*/true));
  AddCube({0, 0, 0}, cut);  // y from -0.5 to 0.5; the front face 4.5 in front of the lens
  const int above = kSize / 2 - 4, below = kSize / 2 + 4;  // rows from the top, 0.3 up and down
  struct Case {
    float ceiling;
    bool upperShows;
  };
  for (const Case& c : {Case{std::numeric_limits<float>::infinity(), true}, Case{1.0f, true}, Case{0.0f, false}}) {
    SCOPED_TRACE(testing::Message() << "ceiling " << c.ceiling);
    cut->ceiling = c.ceiling;
    const IdPicture p = pass->Draw(scene(), kSize, kSize, [](const MeshRenderer&) -> int64_t { return 5; });
    EXPECT_EQ(At(p, kSize / 2, above), c.upperShows ? 5u : 0u);
    EXPECT_EQ(At(p, kSize / 2, below), 5u);
    Draw();
    EXPECT_EQ(static_cast<bool>(ColorNear(Pixel(kSize / 2, kSize - 1 - above), Vec4(1, 0, 0, 1))), c.upperShows);
    EXPECT_TRUE(ColorNear(Pixel(kSize / 2, kSize - 1 - below), Vec4(1, 0, 0, 1)));
  }
}

}  // namespace
}  // namespace tg::test

namespace tagalong {
namespace {

// The real city in a game, with the follow camera settled behind the avatar, drawn offscreen.
class ViewCoverageTest : public testing::PilotFixture {
 protected:
  static constexpr int kWidth = 135, kHeight = 240;

  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    context_ = tg::GlOffscreenContext::Create(kWidth, kHeight, &unavailable_);
  }
  static void TearDownTestSuite() { context_.reset(); }
  void SetUp() override {
    if (!context_) GTEST_SKIP() << "no GL context: " << unavailable_;
    PilotFixture::SetUp();
    context_->Bind();
    pass = std::make_unique<tg::GlIdPass>();
    StartGame(1);
    engine->RunFrames(120, testing::kDt);
  }
  void TearDown() override {
    pass.reset();
    if (context_) PilotFixture::TearDown();
  }
  ViewCoverage Measure() {
    return MeasureViewCoverage(
        *engine->scene(), [&](const tg::IdOf& idOf) { return pass->Draw(*engine->scene(), kWidth, kHeight, idOf); });
  }
  // The building nearest the avatar, moved to stand between the camera and it.
  tg::GameObject& BuildingInTheWay() {
    tg::GameObject* nearest = nullptr;
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag("Building") && o->GetComponent<tg::MeshRenderer>() &&
          (!nearest || glm::distance(o->transform().position(), AvatarAt()) <
                           glm::distance(nearest->transform().position(), AvatarAt())))
        nearest = o.get();
    EXPECT_NE(nearest, nullptr);
    nearest->transform().SetPosition(AvatarAt() + tg::Vec3(0.0f, 0.0f, -7.0f));
    return *nearest;
  }

  // The avatar's materials without their drawnOver, so that whatever stands in front hides it.
  void DrawAvatarWhereItStands() {
    std::vector<tg::Transform*> parts{&avatar->transform()};
    while (!parts.empty()) {
      tg::Transform* t = parts.back();
      parts.pop_back();
      for (size_t k = 0; k < t->childCount(); ++k) parts.push_back(&t->GetChild(k));
      auto* r = t->gameObject().GetComponent<tg::MeshRenderer>();
      if (!r || !r->material) continue;
      EXPECT_GT(r->material->drawnOver, 0.0f) << t->gameObject().name();
      auto plain = std::make_shared<tg::Material>(*r->material);
      plain->drawnOver = 0.0f;
      r->material = plain;
    }
  }

  std::unique_ptr<tg::GlIdPass> pass;

 private:
  static inline std::unique_ptr<tg::GlOffscreenContext> context_;
  static inline std::string unavailable_;
};

TEST_F(ViewCoverageTest, AFadedBuildingCoversTheScreenButHidesNothing) {
  KeepOnly({});
  const ViewCoverage open = Measure();
  ASSERT_TRUE(open.inGame);
  EXPECT_TRUE(open.avatarFullyVisible()) << open.Describe();

  tg::GameObject& building = BuildingInTheWay();
  EXPECT_TRUE(Measure().avatarFullyVisible()) << "drawn over it";
  DrawAvatarWhereItStands();
  const ViewCoverage hidden = Measure();
  EXPECT_LT(hidden.avatarShown, 0.05f) << hidden.Describe();
  EXPECT_GT(hidden.opaqueBuildingsLowerHalf, 0.1f) << hidden.Describe();
  EXPECT_EQ(hidden.fadedBuilding, 0.0f);

  auto faded = std::make_shared<tg::Material>(*building.GetComponent<tg::MeshRenderer>()->material);
  faded->transparent = true;
  building.GetComponent<tg::MeshRenderer>()->material = faded;
  const ViewCoverage seenThrough = Measure();
  EXPECT_TRUE(seenThrough.avatarFullyVisible()) << seenThrough.Describe();
  EXPECT_GT(seenThrough.fadedBuilding, 0.05f) << seenThrough.Describe();
  EXPECT_LT(seenThrough.opaqueBuildingsLowerHalf, hidden.opaqueBuildingsLowerHalf);

  // The camera's own faded material cuts the building down to a plinth that still shows.
  auto* follow = engine->scene()->Find("Main Camera")->GetComponent<CameraFollow>();
  ASSERT_NE(follow, nullptr);
  building.GetComponent<tg::MeshRenderer>()->material = follow->Invisible;
  const ViewCoverage cut = Measure();
  EXPECT_TRUE(cut.avatarFullyVisible()) << cut.Describe();
  EXPECT_GT(cut.fadedBuilding, 0.0f) << cut.Describe();
  EXPECT_LT(cut.fadedBuilding, 0.5f * seenThrough.fadedBuilding)
      << cut.Describe() << " whole: " << seenThrough.Describe();
}

TEST_F(ViewCoverageTest, CountsTheJoinedFollowersNearTheAvatarThatShow) {
  // Two met followers beside the avatar, one met far off, one not met beside it.
  KeepOnly({{0, AvatarAt() + tg::Vec3(1.5f, 0.0f, 0.0f)},
            {1, AvatarAt() + tg::Vec3(-1.5f, 0.0f, 0.0f)},
            {2, AvatarAt() + tg::Vec3(0.0f, 0.0f, 20.0f)},
            {3, AvatarAt() + tg::Vec3(0.0f, 0.0f, 2.0f)}});
  for (const char* met : {"Follower_0", "Follower_1", "Follower_2"})
    Obj(met).GetComponent<tg::BoxCollider>()->enabled = false;
  const ViewCoverage v = Measure();
  EXPECT_EQ(v.followersNear, 2) << v.Describe();
  EXPECT_EQ(v.followersNearShown, 2) << v.Describe();
  // One of them behind a building the camera looks through onto the avatar: no longer shown.
  BuildingInTheWay().transform().SetPosition(Obj("Follower_0").transform().position() + tg::Vec3(0.0f, 0.0f, -4.0f));
  const ViewCoverage behind = Measure();
  EXPECT_EQ(behind.followersNear, 2) << behind.Describe();
  EXPECT_EQ(behind.followersNearShown, 1) << behind.Describe();
}

TEST_F(ViewCoverageTest, TheAvatarShowsOverItsCrowdPressedInFrontOfIt) {
  // Met followers between the camera and the avatar, as a gathered crowd stands on the camera's side.
  KeepOnly({{0, AvatarAt() + tg::Vec3(0.0f, 0.0f, -0.8f)},
            {1, AvatarAt() + tg::Vec3(0.4f, 0.0f, -1.6f)},
            {2, AvatarAt() + tg::Vec3(-0.4f, 0.0f, -1.6f)}});
  for (const char* met : {"Follower_0", "Follower_1", "Follower_2"})
    Obj(met).GetComponent<tg::BoxCollider>()->enabled = false;
  const ViewCoverage v = Measure();
  EXPECT_TRUE(v.avatarFullyVisible()) << v.Describe();
  EXPECT_EQ(v.followersNear, 3) << v.Describe();
  // Drawn where it stands instead, the same crowd hides it.
  DrawAvatarWhereItStands();
  const ViewCoverage hidden = Measure();
  EXPECT_FALSE(hidden.avatarFullyVisible()) << hidden.Describe();
}

}  // namespace
}  // namespace tagalong
