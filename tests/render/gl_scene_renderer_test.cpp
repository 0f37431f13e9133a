// The scene renderer against real GL: colours read back from a 64x64 offscreen target.
#include "desktop/gl_scene_renderer.h"

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/gl_mesh_cache.h"
#include "platform/core/scene.h"
#include "render/render_fixture.h"

namespace tg::test {
namespace {

const Vec4 kClear{0.1f, 0.2f, 0.3f, 1.0f};
const Vec4 kWhite{1.0f};
const Vec4 kRed{1, 0, 0, 1};
const Vec4 kGreen{0, 1, 0, 1};
const Vec4 kBlue{0, 0, 1, 1};

using GlSceneRendererTest = RenderFixture;

TEST_F(GlSceneRendererTest, CubeCoversTheCentreAndTheCornerKeepsTheClearColour) {
  AddCamera();
  AddLighting();
  AddCube({0, 0, 0}, MakeMaterial(kWhite));
  const RenderStats stats = Draw();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.triangles, 12);
  EXPECT_TRUE(ColorNear(Corner(), kClear, 1, /*checkAlpha=*/true));
  EXPECT_TRUE(ColorNear(Centre(), Vec4(0.7f, 0.7f, 0.7f, 1.0f), 2, /*checkAlpha=*/true));  // ambient + full sun
}

struct SunCase {
  const char* name;
  Vec3 sunDirection;
  Vec3 scale;
  float expected;  // grey level of the face the camera sees (ambient 0.2, sun 0.5)
};

TEST_F(GlSceneRendererTest, FacesAreLitByTheSunTheyFace) {
  const SunCase cases[] = {
      {"sun onto the face", {0, 0, 1}, Vec3(1), 0.7f},
      {"sun at 60 degrees", {0.0f, -0.8660254f, 0.5f}, Vec3(1), 0.45f},
      {"sun from behind", {0, 0, -1}, Vec3(1), 0.2f},
      {"sun grazing", {1, 0, 0}, Vec3(1), 0.2f},
      {"unnormalised direction", {0, 0, 7}, Vec3(1), 0.7f},
      {"mirrored object", {0, 0, 1}, Vec3(-1, 1, 1), 0.7f},
      {"squashed object", {0.0f, -0.8660254f, 0.5f}, Vec3(3, 0.5f, 1), 0.45f},
  };
  for (const SunCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScene();
    AddCamera();
    AddLighting().sunDirection = c.sunDirection;
    AddCube({0, 0, 0}, MakeMaterial(kWhite)).transform().localScale = c.scale;
    Draw();
    EXPECT_TRUE(ColorNear(Centre(), Vec4(Vec3(c.expected), 1.0f)));
  }
}

TEST_F(GlSceneRendererTest, LitFaceIsBrighterThanTheFaceAwayFromTheSun) {
  // Looking at the cube's corner from above: the top face is lit, the -z side gets only ambient.
  AddCamera({0, 3, -3}, LookRotation({0, -1, 1}));
  AddLighting().sunDirection = {0, -1, 0};
  AddCube({0, 0, 0}, MakeMaterial(kWhite), kWhite, 2.0f);
  Draw();
  const Rgba top = Pixel(kSize / 2, kSize / 2 + 6);
  const Rgba side = Pixel(kSize / 2, kSize / 2 - 6);
  EXPECT_GT(Brightness(top), Brightness(side) + 300) << "top " << top << ", side " << side;
}

TEST_F(GlSceneRendererTest, ColourIsVertexTimesMaterialTimesTint) {
  AddCamera();
  AddLighting();
  cube = CubeMesh({1.0f, 1.0f, 0.5f, 1.0f});
  AddCube({0, 0, 0}, MakeMaterial({1.0f, 0.5f, 1.0f, 1.0f}, false, /*unlit=*/true), {0.5f, 1.0f, 1.0f, 1.0f});
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), {0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST_F(GlSceneRendererTest, UnlitMaterialIgnoresTheSun) {
  for (const Vec3 sun : {Vec3(0, 0, 1), Vec3(0, 0, -1)}) {
    ResetScene();
    AddCamera();
    AddLighting().sunDirection = sun;
    AddCube({0, 0, 0}, MakeMaterial({0.3f, 0.6f, 0.9f, 1.0f}, false, /*unlit=*/true));
    Draw();
    EXPECT_TRUE(ColorNear(Centre(), {0.3f, 0.6f, 0.9f, 1.0f}));
  }
}

TEST_F(GlSceneRendererTest, NoLightingUsesTheDefaultSunAndAmbient) {
  AddCamera();
  AddCube({0, 0, 0}, MakeMaterial(kWhite));
  Draw();
  // Default sun (-0.4, -1, 0.35) reaches the -z face at a shallow angle; more than ambient alone.
  const Lighting defaults;
  const Rgba c = Centre();
  EXPECT_GT(c.r, static_cast<int>(defaults.ambient.x * 255.0f) + 10) << c;
}

TEST_F(GlSceneRendererTest, FogTakesFacesTowardTheFogColourWithDistance) {
  struct FogCase {
    float faceDistance;
    float fog;  // expected share of the fog colour
  };
  for (const FogCase c : {FogCase{4.5f, 0.0f}, FogCase{10.0f, 0.5f}, FogCase{12.5f, 0.75f}, FogCase{30.0f, 1.0f}}) {
    SCOPED_TRACE(c.faceDistance);
    ResetScene();
    AddCamera();
    Lighting& light = AddLighting();
    light.fogColor = {0, 0, 1};
    light.fogStart = 5.0f;
    light.fogEnd = 15.0f;
    // A cube of side 4 whose near face is faceDistance in front of the camera.
    AddCube({0, 0, c.faceDistance - 5.0f + 2.0f}, MakeMaterial(kWhite, false, /*unlit=*/true), kWhite, 4.0f);
    Draw();
    EXPECT_TRUE(ColorNear(Centre(), {1.0f - c.fog, 1.0f - c.fog, 1.0f, 1.0f}, 3));
  }
}

TEST_F(GlSceneRendererTest, CameraAxesMapOntoTheScreen) {
  AddCamera();
  AddLighting();
  AddCube({1.5f, 0, 0}, MakeMaterial(kRed, false, true));
  AddCube({0, 1.5f, 0}, MakeMaterial(kGreen, false, true));
  Draw();
  // +x is to the right, +y up (rows are read bottom first).
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2 + 18, kSize / 2), kRed));
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2 - 18, kSize / 2), kClear));
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2, kSize / 2 + 18), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2, kSize / 2 - 18), kClear));
}

TEST_F(GlSceneRendererTest, ViewFollowsTheCameraWorldTransform) {
  // A camera parented to a moved, turned rig, looking back toward the origin along the rig's forward.
  GameObject& rig = scene().CreateObject("Rig");
  rig.transform().localPosition = {10, 4, 0};
  rig.transform().localRotation = LookRotation({-1, 0, 0});
  GameObject& cam = AddCamera({0, -4, 0});
  cam.transform().SetParent(&rig.transform());
  AddLighting();
  AddCube({0, 0, 0}, MakeMaterial(kBlue, false, true));
  AddCube({0, 0, 3}, MakeMaterial(kRed, false, true));
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), kBlue));
  EXPECT_TRUE(ColorNear(Corner(), kClear));
  // Camera looks along -x; its right is LookRotation's right, cross(up, forward) = +z.
  int redRight = 0, redLeft = 0;
  for (int x = 0; x < kSize; ++x) {
    if (ColorNear(Pixel(x, kSize / 2), kRed)) (x > kSize / 2 ? redRight : redLeft)++;
  }
  EXPECT_GT(redRight, 0);
  EXPECT_EQ(redLeft, 0);
}

TEST_F(GlSceneRendererTest, FieldOfViewAndViewportAspectSetTheScale) {
  struct ScaleCase {
    float fov;
    int width;
    int halfSize;  // pixels from the centre to the near face's edge, both ways
  };
  // The near face (side 1) is 4.5 away: half of it spans 0.5 / (4.5 tan(fov / 2)) of half the height.
  for (const ScaleCase c : {ScaleCase{60, kSize, 6}, ScaleCase{30, kSize, 13}, ScaleCase{60, kSize / 2, 6}}) {
    SCOPED_TRACE(testing::Message() << "fov " << c.fov << ", width " << c.width);
    ResetScene();
    AddCamera().GetComponent<Camera>()->fieldOfView = c.fov;
    AddLighting();
    AddCube({0, 0, 0}, MakeMaterial(kRed, false, true));
    Draw(c.width, kSize);
    const int cx = c.width / 2, cy = kSize / 2;
    EXPECT_TRUE(ColorNear(Pixel(cx + c.halfSize - 1, cy), kRed));
    EXPECT_TRUE(ColorNear(Pixel(cx + c.halfSize + 1, cy), kClear));
    EXPECT_TRUE(ColorNear(Pixel(cx, cy + c.halfSize - 1), kRed));
    EXPECT_TRUE(ColorNear(Pixel(cx, cy + c.halfSize + 1), kClear));
  }
}

// What game code reads of the window's shape: the camera keeps the aspect of its last picture.
TEST_F(GlSceneRendererTest, TheCameraKeepsTheShapeOfItsLastPicture) {
  auto* camera = AddCamera().GetComponent<Camera>();
  EXPECT_EQ(camera->aspect, 0.0f) << "nothing drawn yet";
  for (const int width : {kSize / 2, kSize, 2 * kSize}) {
    Draw(width, kSize);
    EXPECT_FLOAT_EQ(camera->aspect, static_cast<float>(width) / static_cast<float>(kSize));
  }
}

TEST_F(GlSceneRendererTest, InsideFacesAreNotDrawn) {
  AddCamera();
  AddLighting();
  AddCube({0, 0, -5}, MakeMaterial(kRed, false, true), kWhite, 4.0f);  // around the camera
  const RenderStats stats = Draw();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_TRUE(ColorNear(Centre(), kClear));
  EXPECT_TRUE(ColorNear(Corner(), kClear));
}

TEST_F(GlSceneRendererTest, ChildRenderersDrawWithTheirWorldTransform) {
  AddCamera();
  AddLighting();
  GameObject& parent = scene().CreateObject("Parent");
  parent.transform().localPosition = {-20, 0, 0};
  parent.transform().localScale = Vec3(2);
  AddCube({10, 0, 0}, MakeMaterial(kGreen, false, true), kWhite, 1.0f, &parent);  // world (0, 0, 0), side 2
  Draw();
  EXPECT_TRUE(ColorNear(Centre(), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2 + 10, kSize / 2), kGreen));  // wider than a unit cube
}

TEST_F(GlSceneRendererTest, TransparentMaterialBlendsWithWhatIsBehindIt) {
  struct AlphaCase {
    float materialAlpha;
    float tintAlpha;
  };
  for (const AlphaCase c : {AlphaCase{0.5f, 1.0f}, AlphaCase{1.0f, 0.25f}, AlphaCase{0.5f, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << c.materialAlpha << " x " << c.tintAlpha);
    ResetScene();
    AddCamera();
    AddLighting();
    // Registered before the opaque cube behind it: the order of the scene must not decide the order of drawing.
    AddCube({0, 0, 0}, MakeMaterial({0, 0, 1, c.materialAlpha}, /*transparent=*/true, true), {1, 1, 1, c.tintAlpha});
    AddCube({0, 0, 4}, MakeMaterial(kRed, false, true), kWhite, 4.0f);
    const RenderStats stats = Draw();
    EXPECT_EQ(stats.drawCalls, 2);
    const float a = c.materialAlpha * c.tintAlpha;
    EXPECT_TRUE(ColorNear(Centre(), {1.0f - a, 0.0f, a, 1.0f}));
    // Past the small cube's edge only the red one is seen.
    EXPECT_TRUE(ColorNear(Pixel(kSize / 2 + 10, kSize / 2), kRed));
  }
}

TEST_F(GlSceneRendererTest, TransparentRenderersAreDrawnFarToNear) {
  // Near red and far green share mesh and material; each must blend over the one behind it.
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near registered first" : "far registered first");
    ResetScene();
    AddCamera();
    AddLighting();
    const MaterialRef glass = MakeMaterial({1, 1, 1, 0.5f}, /*transparent=*/true, true);
    if (nearFirst) AddCube({0, 0, 0}, glass, kRed);
    AddCube({0, 0, 3}, glass, kGreen, 2.0f);
    if (!nearFirst) AddCube({0, 0, 0}, glass, kRed);
    const RenderStats stats = Draw();
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_TRUE(ColorNear(Centre(), 0.5f * kRed + 0.25f * kGreen + 0.25f * kClear, 3));
  }
}

TEST_F(GlSceneRendererTest, HundredRenderersSharingMeshAndMaterialAreOneDraw) {
  AddCamera({0, 0, -40});
  AddLighting();
  const MaterialRef shared = MakeMaterial(kWhite);
  std::vector<MeshRenderer*> crowd;
  for (int i = 0; i < 100; ++i)
    crowd.push_back(&AddCube({static_cast<float>(i % 10) * 2 - 9, static_cast<float>(i / 10) * 2 - 9, 0}, shared,
                             i % 2 ? kRed : kGreen));
  RenderStats stats = Draw();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.triangles, 1200);

  // Swapping one renderer's material moves it to a group of its own, and back.
  crowd[37]->material = MakeMaterial(kBlue);
  stats = Draw();
  EXPECT_EQ(stats.drawCalls, 2);
  EXPECT_EQ(stats.triangles, 1200);
  crowd[37]->material = MakeMaterial(kWhite, /*transparent=*/true);
  EXPECT_EQ(Draw().drawCalls, 2);
  crowd[37]->material = shared;
  EXPECT_EQ(Draw().drawCalls, 1);

  // A different mesh with the same material is another group too.
  crowd[5]->mesh = CubeMesh();
  EXPECT_EQ(Draw().drawCalls, 2);
}

TEST_F(GlSceneRendererTest, InstancedDrawKeepsEachRenderersTintAndPlace) {
  AddCamera();
  AddLighting();
  const MaterialRef shared = MakeMaterial(kWhite, false, true);
  AddCube({-1.5f, 0, 0}, shared, kRed);
  AddCube({1.5f, 0, 0}, shared, kGreen);
  AddCube({0, 0, 0}, shared, {0.5f, 0.5f, 0.5f, 1.0f});
  EXPECT_EQ(Draw().drawCalls, 1);
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2 - 18, kSize / 2), kRed));
  EXPECT_TRUE(ColorNear(Pixel(kSize / 2 + 18, kSize / 2), kGreen));
  EXPECT_TRUE(ColorNear(Centre(), {0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST_F(GlSceneRendererTest, RenderersThatCannotBeSeenAreNotDrawn) {
  struct HideCase {
    const char* name;
    void (*hide)(MeshRenderer&, GameObject& parent);
  };
  const HideCase cases[] = {
      {"object inactive", [](MeshRenderer& r, GameObject&) { r.gameObject().SetActive(false); }},
      {"parent inactive", [](MeshRenderer&, GameObject& p) { p.SetActive(false); }},
      {"renderer disabled", [](MeshRenderer& r, GameObject&) { r.enabled = false; }},
      {"no mesh", [](MeshRenderer& r, GameObject&) { r.mesh = nullptr; }},
      {"no material", [](MeshRenderer& r, GameObject&) { r.material = nullptr; }},
      {"empty mesh", [](MeshRenderer& r, GameObject&) { r.mesh = std::make_shared<Mesh>(); }},
      {"index past the vertices",
       [](MeshRenderer& r, GameObject&) {
         auto broken = std::make_shared<Mesh>(*r.mesh);
         broken->indices.push_back(static_cast<uint32_t>(broken->vertices.size()));
         r.mesh = broken;
       }},
  };
  for (const HideCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScene();
    AddCamera();
    AddLighting();
    GameObject& parent = scene().CreateObject("Parent");
    MeshRenderer& r = AddCube({0, 0, 0}, MakeMaterial(kWhite), kWhite, 1.0f, &parent);
    c.hide(r, parent);
    const RenderStats stats = Draw();
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(stats.triangles, 0);
    EXPECT_TRUE(ColorNear(Centre(), kClear));
  }
}

TEST_F(GlSceneRendererTest, OnlyRenderersReachingIntoTheViewAreDrawn) {
  // The default camera sees 2.9 m to each side at the origin's depth, from 0.3 m to 400 m ahead.
  struct ViewCase {
    const char* name;
    Vec3 position;
    float scale;
    Vec3 meshOffset;  // where the mesh's vertices sit around the object's origin
    bool drawn;
    int x, y;  // a pixel the drawn cube covers
  };
  const ViewCase cases[] = {
      {"in front", {0, 0, 0}, 1.0f, Vec3(0), true, kSize / 2, kSize / 2},
      {"centre outside, side face inside", {3.8f, 0, 0}, 2.0f, Vec3(0), true, kSize - 1, kSize / 2},
      {"centre outside, scaled up into view", {12, 0, 0}, 20.0f, Vec3(0), true, kSize - 1, kSize / 2},
      {"origin outside, mesh in front", {-30, 0, 0}, 1.0f, {30, 0, 0}, true, kSize / 2, kSize / 2},
      {"to the right", {6, 0, 0}, 1.0f, Vec3(0), false, 0, 0},
      {"above", {0, 7, 2}, 1.0f, Vec3(0), false, 0, 0},
      {"behind the camera", {0, 0, -8}, 1.0f, Vec3(0), false, 0, 0},
      {"beyond the far plane", {0, 0, 420}, 1.0f, Vec3(0), false, 0, 0},
      {"origin in front, mesh off to the side", {0, 0, 0}, 1.0f, {30, 0, 0}, false, 0, 0},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScene();
    AddCamera();
    AddLighting();
    auto moved = std::make_shared<Mesh>(*cube);
    for (Vertex& v : moved->vertices) v.position += c.meshOffset;
    cube = moved;
    AddCube(c.position, MakeMaterial(kRed, false, /*unlit=*/true), kWhite, c.scale);
    const RenderStats stats = Draw();
    EXPECT_EQ(stats.drawCalls, c.drawn ? 1 : 0);
    EXPECT_EQ(stats.triangles, c.drawn ? 12 : 0);
    if (c.drawn) {
      EXPECT_TRUE(ColorNear(Pixel(c.x, c.y), kRed));
    }
  }
}

TEST_F(GlSceneRendererTest, LeavingRenderersOutOfViewKeepsTheRestInOneDraw) {
  // A crowd sharing mesh and material, half of it behind the camera: the half in view is still one
  // draw, the turned camera sees the other half, and the buffers of the unseen mesh are kept.
  GameObject& cam = AddCamera({0, 0, 0});
  AddLighting();
  const MaterialRef shared = MakeMaterial(kWhite);
  for (int i = 0; i < 10; ++i) {
    AddCube({static_cast<float>(i % 5) - 2.0f, 0, i < 5 ? 10.0f : -10.0f}, shared);
  }
  RenderStats stats = Draw();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.triangles, 5 * 12);
  cam.transform().localRotation = LookRotation({0, 0, -1});
  stats = Draw();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.triangles, 5 * 12);
  cam.transform().localRotation = LookRotation({1, 0, 0});
  EXPECT_EQ(Draw().drawCalls, 0);
  EXPECT_EQ(renderer->cachedMeshCount(), 1u);
}

// One renderer through the changes a game puts it through, drawn after each: it is drawn exactly
// while it is enabled, active up its whole chain, alive and in view.
TEST_F(GlSceneRendererTest, ARendererIsDrawnExactlyWhileActiveAliveAndInView) {
  AddCamera();
  AddLighting();
  GameObject& parent = scene().CreateObject("Parent");
  GameObject& other = scene().CreateObject("OtherParent");
  MeshRenderer& r = AddCube({0, 0, 0}, MakeMaterial(kRed, false, /*unlit=*/true), kWhite, 1.0f, &parent);
  GameObject& o = r.gameObject();
  struct Step {
    const char* name;
    std::function<void()> change;
    bool drawn;
  };
  const Step steps[] = {
      {"as made", [] {}, true},
      {"switched off", [&] { o.SetActive(false); }, false},
      {"parent off too", [&] { parent.SetActive(false); }, false},
      {"itself back, parent still off", [&] { o.SetActive(true); }, false},
      {"parent back", [&] { parent.SetActive(true); }, true},
      {"disabled", [&] { r.enabled = false; }, false},
      {"enabled", [&] { r.enabled = true; }, true},
      {"moved out of view",
       [&] {
         o.transform().localPosition = {8, 0, 0};
       },
       false},
      {"parent moves it back into view",
       [&] {
         parent.transform().localPosition = {-8, 0, 0};
       },
       true},
      {"under an inactive parent",
       [&] {
         other.SetActive(false);
         o.transform().SetParent(&other.transform());
         o.transform().localPosition = Vec3(0);
       },
       false},
      {"that parent comes back", [&] { other.SetActive(true); }, true},
      {"waiting to be destroyed", [&] { scene().Destroy(o); }, false},
      {"destroyed", [&] { scene().DestroyPending(); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const RenderStats stats = Draw();
    EXPECT_EQ(stats.drawCalls, step.drawn ? 1 : 0);
    EXPECT_TRUE(ColorNear(Centre(), step.drawn ? kRed : kClear));
  }
}

TEST_F(GlSceneRendererTest, RenderersAddedToAnInactiveObjectAppearWithIt) {
  AddCamera();
  GameObject& parent = scene().CreateObject("Parent");
  parent.SetActive(false);
  GameObject& child = scene().CreateObject("Child", &parent);
  auto& r = child.AddComponent<MeshRenderer>();
  r.mesh = cube;
  r.material = MakeMaterial(kGreen, false, /*unlit=*/true);
  EXPECT_EQ(Draw().drawCalls, 0);
  parent.SetActive(true);
  EXPECT_EQ(Draw().drawCalls, 1);
  EXPECT_TRUE(ColorNear(Centre(), kGreen));
}

// Two boxes as one mesh, the first `first`-coloured and the second `second`-coloured, their fronts flush.
MeshRef TwoFlushBoxes(Vec4 first, Vec4 second) {
  auto mesh = std::make_shared<Mesh>(*CubeMesh(first));
  const MeshRef other = CubeMesh(second);
  const auto base = static_cast<uint32_t>(mesh->vertices.size());
  mesh->vertices.insert(mesh->vertices.end(), other->vertices.begin(), other->vertices.end());
  for (uint32_t i : other->indices) mesh->indices.push_back(base + i);
  return mesh;
}

// A ground that surrounds the camera is drawn apart from the rest (its depth first, its colour
// last); faces at equal depth must still resolve as they always did: the first drawn wins, within
// its mesh and against the renderers after it.
TEST_F(GlSceneRendererTest, FacesAtEqualDepthOnAGroundAroundTheCameraResolveAsEver) {
  const Vec3 kFlat{1.0f, 1.0f, 0.001f};  // a thin slab; its front faces the camera at z = -0.0005
  struct Case {
    const char* name;
    bool tieBeforeGround;  // the flush blue slab added before the ground
    Vec3 tieAt;
    Vec4 centre;  // what the centre pixel shows
  };
  const Case cases[] = {
      {"a slab flush with the ground, added after it", false, {0, 0, 0}, kRed},
      {"a slab flush with the ground, added before it", true, {0, 0, 0}, kBlue},
      {"a slab in front of the ground", false, {0, 0, -1}, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScene();
    AddCamera();
    const MaterialRef unlit = MakeMaterial(kWhite, false, /*unlit=*/true);
    auto addTie = [&] {
      MeshRenderer& tie = AddCube(c.tieAt, MakeMaterial(kBlue, false, /*unlit=*/true));
      tie.transform().localScale = kFlat;
    };
    if (c.tieBeforeGround) addTie();
    GameObject& ground = scene().CreateObject("Ground");
    ground.transform().localScale = Vec3(4000.0f, 4000.0f, kFlat.z);  // its sphere holds the camera
    auto& g = ground.AddComponent<MeshRenderer>();
    g.mesh = TwoFlushBoxes(kRed, kGreen);
    g.material = unlit;
    if (!c.tieBeforeGround) addTie();
    // A box standing in front that hides part of the ground.
    AddCube({1.5f, 1.5f, -1.0f}, MakeMaterial(kGreen, false, /*unlit=*/true));
    // Enough behind it, out of sight, that the ground takes its two passes.
    for (int i = 0; i < 10; ++i) AddCube({0, 0, 10}, unlit);
    const RenderStats stats = Draw();
    EXPECT_EQ(stats.drawCalls, 4);
    EXPECT_TRUE(ColorNear(Centre(), c.centre));
    EXPECT_TRUE(ColorNear(Corner(), kRed)) << "the ground's first box wins over its flush second";
    EXPECT_TRUE(ColorNear(Pixel(kSize - 12, kSize - 12), kGreen)) << "the box in front hides the ground";
  }
}

// A large mesh drawn once is drawn only in the runs of its triangles that reach into view: a row of
// boxes far wider than the view, whichever way the camera turns, and with it as the ground too.
TEST_F(GlSceneRendererTest, ALargeMeshIsDrawnWhereItReachesIntoView) {
  // 101 boxes along x, 10 m apart, one mesh: 1212 triangles, many runs.
  auto row = std::make_shared<Mesh>();
  for (int i = -50; i <= 50; ++i) {
    const MeshRef box = CubeMesh(i % 2 == 0 ? kRed : kBlue);
    const auto base = static_cast<uint32_t>(row->vertices.size());
    for (Vertex v : box->vertices) {
      v.position += Vec3(10.0f * static_cast<float>(i), 0, 0);
      row->vertices.push_back(v);
    }
    for (uint32_t k : box->indices) row->indices.push_back(base + k);
  }
  const int total = static_cast<int>(row->indices.size() / 3);
  for (const bool asGround : {false, true}) {
    SCOPED_TRACE(asGround ? "as the ground" : "alone");
    ResetScene();
    GameObject& cam = AddCamera();
    // Scaled twice over: boxes 2 m wide, 20 m apart. From 0.5 m ahead of a box's front, the box
    // fills the view.
    GameObject& o = scene().CreateObject("Row");
    o.transform().localScale = Vec3(2.0f);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = row;
    r.material = MakeMaterial(kWhite, false, /*unlit=*/true);
    if (asGround) {
      // With enough in view behind it that the ground takes its two passes.
      for (int i = 0; i < 100; ++i)
        AddCube({0, 0, 50}, MakeMaterial(kGreen, false, /*unlit=*/true), kWhite, 1.0f, &cam);
    }
    for (const int at : {0, 7, -50, 50}) {
      SCOPED_TRACE(at);
      cam.transform().localPosition = {20.0f * static_cast<float>(at), 0, -1.5f};
      const RenderStats stats = Draw();
      const int behind = asGround ? 100 * 12 : 0;
      EXPECT_GT(stats.triangles, behind);
      EXPECT_LT(stats.triangles, behind + total / 4);
      for (const auto& [x, y] :
           {std::pair{kSize / 2, kSize / 2}, {1, 1}, {kSize - 2, 1}, {1, kSize - 2}, {kSize - 2, kSize - 2}})
        EXPECT_TRUE(ColorNear(Pixel(x, y), at % 2 == 0 ? kRed : kBlue)) << x << ", " << y;
    }
    // Turned to look along the row, it sees far more of it, still drawn in full where it shows.
    cam.transform().localPosition = {-1040.0f, 0, 0};
    cam.transform().localRotation = LookRotation({1, 0, 0});
    EXPECT_TRUE(ColorNear(Centre(), kRed));
  }
}

TEST_F(GlSceneRendererTest, WithoutAnActiveCameraItOnlyClears) {
  AddLighting();
  AddCube({0, 0, 0}, MakeMaterial(kWhite));
  RenderStats stats = Draw();
  EXPECT_EQ(stats.drawCalls, 0);
  EXPECT_TRUE(ColorNear(Centre(), Camera().clearColor));

  GameObject& off = AddCamera();
  off.SetActive(false);
  stats = Draw();
  EXPECT_EQ(stats.drawCalls, 0);
  EXPECT_TRUE(ColorNear(Centre(), Camera().clearColor));

  // The first active one is used.
  GameObject& on = AddCamera();
  on.GetComponent<Camera>()->clearColor = kGreen;
  stats = Draw();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_TRUE(ColorNear(Corner(), kGreen));
}

TEST_F(GlSceneRendererTest, EmptyViewportDrawsNothing) {
  AddCamera();
  AddCube({0, 0, 0}, MakeMaterial(kWhite));
  EXPECT_EQ(renderer->Draw(scene(), 0, 0).drawCalls, 0);
  EXPECT_EQ(renderer->Draw(scene(), -5, 64).drawCalls, 0);
}

TEST_F(GlSceneRendererTest, MeshBuffersAreSharedAndLetGoWhenUnused) {
  AddCamera();
  const MaterialRef m = MakeMaterial(kWhite);
  for (int i = 0; i < 20; ++i) AddCube({0, 0, static_cast<float>(i)}, m);
  auto other = CubeMesh();
  std::weak_ptr<const Mesh> watch = other;
  MeshRenderer& lone = AddCube({0, 0, 0}, m);
  lone.mesh = std::move(other);
  Draw();
  EXPECT_EQ(renderer->cachedMeshCount(), 2u);

  // Nobody else holds the mesh now; the cache keeps it until it has been idle long enough.
  lone.mesh = nullptr;
  for (uint64_t i = 0; i < GlMeshCache::kIdleFrames / 2; ++i) Draw();
  EXPECT_FALSE(watch.expired());
  for (uint64_t i = 0; i < GlMeshCache::kIdleFrames; ++i) Draw();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(renderer->cachedMeshCount(), 1u);  // the cube still drawn every frame stays
}

}  // namespace
}  // namespace tg::test
