/*
 * Builds the city's geometry from blocks, boxes, cones, cylinders and quads with baked vertex
 * colours, and the few materials it is drawn with. Meshes() runs MakeMeshes once, on first use,
 * for the models that move or repeat, while StaticMesh() merges a layout's fixed scenery into one
 * mesh per seed. Blocks, cones and cylinders stand on their transform's origin and boxes are
 * centred on it; y is up, and characters and the car face +z. Flat surfaces are kept apart by
 * small height steps, so a change to one height must respect the others.
 */
#include "scene/city/city_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/random.h"
#include "platform/render/mesh_builder.h"

namespace tagalong::city {
namespace {

using tg::MeshBuilder;
using tg::Place;
using tg::Translate;
using tg::Vec2;
using tg::Vec3;
using tg::Vec4;

// White is the neutral choice: as a vertex colour it leaves the part to the tint or the material,
// and as a material colour it leaves the vertex colours as they are.
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kWindow{0.32f, 0.42f, 0.55f, 1};
const Vec4 kRoofGrey{0.55f, 0.55f, 0.58f, 1};
const Vec4 kRoofTiles{0.72f, 0.33f, 0.25f, 1};
const Vec4 kGrass{0.42f, 0.66f, 0.32f, 1};
const Vec4 kAsphalt{0.27f, 0.28f, 0.31f, 1};
const Vec4 kMarking{0.95f, 0.95f, 0.9f, 1};
const Vec4 kSidewalkGrey{0.74f, 0.73f, 0.70f, 1};
const Vec4 kCurb{0.60f, 0.60f, 0.60f, 1};
const Vec4 kPaveA{0.86f, 0.80f, 0.68f, 1};
const Vec4 kPaveB{0.78f, 0.70f, 0.58f, 1};
const Vec4 kPath{0.82f, 0.74f, 0.58f, 1};
const Vec4 kStone{0.70f, 0.70f, 0.74f, 1};
const Vec4 kWater{0.35f, 0.62f, 0.92f, 1};
const Vec4 kBark{0.45f, 0.30f, 0.18f, 1};
const Vec4 kLeaves{0.30f, 0.58f, 0.28f, 1};
const Vec4 kLeavesLight{0.40f, 0.68f, 0.32f, 1};
const Vec4 kMetal{0.30f, 0.32f, 0.36f, 1};
const Vec4 kLampGlow{1.0f, 0.93f, 0.62f, 1};
const Vec4 kDark{0.12f, 0.12f, 0.14f, 1};
const Vec4 kGold{1.0f, 0.8f, 0.2f, 1};
const Vec4 kFields{0.47f, 0.68f, 0.36f, 1};
const Vec4 kHillGreen{0.36f, 0.56f, 0.30f, 1};
const Vec4 kAvatarRing{1.0f, 0.78f, 0.1f, 1};
constexpr float kSurroundingsHalf = 700.0f;  // past the fog's end from anywhere the camera goes

// Each call makes a separate Material. Draws are grouped by mesh and material, so make one per
// purpose and share the ref. Omitted flags mean opaque and lit.
tg::MaterialRef MakeMaterial(const char* name, Vec4 color, bool transparent = false, bool unlit = false) {
  auto m = std::make_shared<tg::Material>();
  m->name = name;
  m->color = color;
  m->transparent = transparent;
  m->unlit = unlit;
  return m;
}

// Metres along the sight line: the crowd pressed round the avatar, the markers over its heads, a
// lamp or car just in front, and the corner of a building beside it (the follow camera fades only
// the one across its sight line) never hide it. The camera stands about 24 m off.
constexpr float kCrowdDepth = 22.0f;

// Metres: how high a faded building still stands, about a pedestrian's waist.
constexpr float kFadedBuildingCeiling = 1.0f;

// Works on a copy, because the original is shared with other characters and must keep its ordinary
// depth. A later change to the original doesn't reach the copy.
tg::MaterialRef DrawnOverCrowd(const tg::MaterialRef& m) {
  auto over = std::make_shared<tg::Material>(*m);
  over->name += "OverCrowd";
  over->drawnOver = kCrowdDepth;
  return over;
}

// Dark window columns on the four walls of a unit box, from y0 to y1 of its height.
void WindowColumns(MeshBuilder& b, float y0, float y1, float halfWidth, int columns) {
  const float h = y1 - y0;
  // The slab is placed against the +z wall and then turned by quarter turns about the vertical
  // axis, so the box must be square and centred on the origin.
  for (int face = 0; face < 4; ++face) {
    const float yaw = static_cast<float>(face) * 1.5707963f;
    for (int k = 0; k < columns; ++k) {
      // Column centres divide the wall evenly: with halfWidth 0.5 and 4 columns, u is -0.375,
      // -0.125, 0.125 and 0.375. The spacing must stay above the slab's width of 0.12, or the
      // windows merge into a band.
      const float u = -halfWidth + (static_cast<float>(k) + 0.5f) * (2.0f * halfWidth / static_cast<float>(columns));
      // Thin slab just proud of the wall.
      b.Box(Place(Vec3(0, y0 + h * 0.5f, 0), Vec3(1), yaw) * Translate(Vec3(u, 0, halfWidth + 0.004f)),
            Vec3(0.12f, h, 0.01f), kWindow);
    }
  }
}

// Body and parapet add up to the unit height, 0.97 + 0.03; only the plant room rises past it, to
// 1.02. The windows stop at 0.93, clear of the parapet.
tg::MeshRef TowerMesh() {
  MeshBuilder b("building_tower");
  b.Block(Translate(Vec3(0)), Vec3(1, 0.97f, 1), kWhite);
  b.Block(Translate(Vec3(0, 0.97f, 0)), Vec3(1.02f, 0.03f, 1.02f), kRoofGrey);          // parapet
  b.Block(Translate(Vec3(0.2f, 0.97f, -0.15f)), Vec3(0.22f, 0.05f, 0.18f), kRoofGrey);  // roof plant room
  WindowColumns(b, 0.08f, 0.93f, 0.5f, 4);
  return b.Share();
}

tg::MeshRef HouseMesh() {
  MeshBuilder b("building_house");
  b.Block(Translate(Vec3(0)), Vec3(1, 0.72f, 1), kWhite);
  b.Roof(Translate(Vec3(0, 0.72f, 0)), Vec3(1.06f, 0.28f, 1.06f), kRoofTiles);
  // Door and windows on the front and back.
  for (float side : {1.0f, -1.0f}) {
    // The panels are 0.01 thick, so centred at 0.502 they reach from 0.497 to 0.507: rooted in the
    // wall, with the outer face in front of it. Flush at 0.5 they would flicker.
    const float z = side * 0.502f;
    b.Box(Translate(Vec3(0, 0.14f, z)), Vec3(0.16f, 0.28f, 0.01f), kBark);
    for (float x : {-0.3f, 0.3f}) b.Box(Translate(Vec3(x, 0.45f, z)), Vec3(0.18f, 0.16f, 0.01f), kWindow);
  }
  for (float side : {1.0f, -1.0f}) b.Box(Translate(Vec3(side * 0.502f, 0.45f, 0)), Vec3(0.01f, 0.16f, 0.3f), kWindow);
  return b.Share();
}

tg::MeshRef SteppedMesh() {
  MeshBuilder b("building_stepped");
  b.Block(Translate(Vec3(0)), Vec3(1, 0.68f, 1), kWhite);
  b.Block(Translate(Vec3(0, 0.68f, 0)), Vec3(1.02f, 0.02f, 1.02f), kRoofGrey);
  WindowColumns(b, 0.06f, 0.64f, 0.5f, 4);
  b.Block(Translate(Vec3(0, 0.7f, 0)), Vec3(0.66f, 0.28f, 0.66f), kWhite);
  b.Block(Translate(Vec3(0, 0.98f, 0)), Vec3(0.68f, 0.02f, 0.68f), kRoofGrey);
  // 0.33 is half the upper tier's footprint of 0.66. The two must change together, or the windows
  // sink into the wall or float off it.
  WindowColumns(b, 0.73f, 0.95f, 0.33f, 3);
  return b.Share();
}

// The box is centred half a unit down, so its top face lies on the pivot: a rotation swings it
// from there, and a y scale lengthens it downwards only.
tg::MeshRef LimbMesh() {
  MeshBuilder b("limb");  // hangs from its pivot: unit length down to y = -1
  b.Box(Translate(Vec3(0, -0.5f, 0)), Vec3(1, 1, 1), kWhite);
  return b.Share();
}

tg::MeshRef HeadMesh() {
  MeshBuilder b("head");  // skin from the tint; hair dark
  b.Block(Translate(Vec3(0, 0.02f, 0)), Vec3(0.34f, 0.32f, 0.32f), kWhite);
  b.Block(Translate(Vec3(0, 0.3f, -0.02f)), Vec3(0.36f, 0.08f, 0.34f), Vec4(0.25f, 0.18f, 0.12f, 1));
  for (float x : {-0.08f, 0.08f}) b.Box(Translate(Vec3(x, 0.2f, 0.162f)), Vec3(0.05f, 0.05f, 0.01f), kDark);
  return b.Share();
}

// Torso from the hips to the shoulders; the tint (or the material) colours it.
void Torso(MeshBuilder& b, float width, const Vec4& color) {
  // The torso runs from 0.80 to 0.80 + 0.56 = 1.36, which is kShoulderHeight. Adjust the 0.56 if
  // either height constant changes.
  b.Block(Translate(Vec3(0, kHipHeight - 0.05f, 0)), Vec3(0.5f * width, 0.56f, 0.3f), color);
  b.Block(Translate(Vec3(0, kHipHeight - 0.07f, 0)), Vec3(0.52f * width, 0.08f, 0.32f), Vec4(0.3f, 0.3f, 0.32f, 1));
}

tg::MeshRef PedestrianBodyMesh() {
  MeshBuilder b("pedestrian_body");
  Torso(b, 1.0f, kWhite);
  return b.Share();
}

tg::MeshRef RectorBodyMesh() {
  MeshBuilder b("rector_body");  // a gown and a square academic cap with a golden tassel
  const Vec4 gown{0.1f, 0.12f, 0.25f, 1};
  // The last argument is the top radius, so the gown is a cut-off cone that narrows from 0.42 to
  // 0.27 between heights 0.35 and 1.40.
  b.Cone(Translate(Vec3(0, 0.35f, 0)), 0.42f, 1.05f, 6, gown, 0.27f);
  b.Block(Translate(Vec3(0, 1.2f, 0.1f)), Vec3(0.2f, 0.18f, 0.16f), kWhite);  // collar
  b.Block(Translate(Vec3(0, kHeadHeight + 0.33f, 0)), Vec3(0.34f, 0.08f, 0.34f), gown);
  b.Block(Translate(Vec3(0, kHeadHeight + 0.41f, 0)), Vec3(0.56f, 0.03f, 0.56f), gown);
  b.Box(Translate(Vec3(0.24f, kHeadHeight + 0.3f, 0.24f)), Vec3(0.04f, 0.2f, 0.04f), kGold);
  return b.Share();
}

tg::MeshRef MasterBodyMesh() {
  MeshBuilder b("master_body");  // a teacher: green jacket, red tie, glasses, a book
  Torso(b, 1.05f, Vec4(0.2f, 0.5f, 0.32f, 1));
  b.Box(Translate(Vec3(0, 1.12f, 0.155f)), Vec3(0.07f, 0.36f, 0.01f), Vec4(0.85f, 0.15f, 0.15f, 1));
  b.Box(Translate(Vec3(0, kHeadHeight + 0.2f, 0.17f)), Vec3(0.3f, 0.07f, 0.02f), kDark);
  b.Box(Translate(Vec3(0.36f, 1.0f, 0.12f)), Vec3(0.08f, 0.3f, 0.24f), Vec4(0.7f, 0.2f, 0.15f, 1));
  return b.Share();
}

tg::MeshRef CompanionBodyMesh() {
  MeshBuilder b("companion_body");  // a stout buddy with a spiky crest; its tint gives each its colour
  b.Cylinder(Translate(Vec3(0, kHipHeight - 0.1f, 0)), 0.36f, 0.62f, 7, kWhite);
  for (int k = 0; k < 4; ++k)
    b.Cone(Translate(Vec3(-0.15f + 0.1f * static_cast<float>(k), kHeadHeight + 0.3f, -0.02f)), 0.07f, 0.22f, 4,
           Vec4(0.95f, 0.95f, 0.95f, 1));
  b.Box(Translate(Vec3(0, 1.15f, 0.31f)), Vec3(0.26f, 0.2f, 0.08f), Vec4(1.0f, 0.95f, 0.5f, 1));  // badge
  return b.Share();
}

tg::MeshRef MarkerMesh() {
  MeshBuilder b("marker");  // a floating gem: two cones tip to tip
  b.Cone(Translate(Vec3(0)), 0.22f, 0.3f, 4, kWhite);
  // The y scale of -1 mirrors the first cone below the origin, so the gem spans y -0.3 to 0.3 and
  // turns about its middle.
  b.Cone(Place(Vec3(0), Vec3(1, -1, 1)), 0.22f, 0.3f, 4, kWhite);
  return b.Share();
}

tg::MeshRef SpeedBurstMesh() {
  MeshBuilder b("speed_burst");  // flames trailing behind and a ring at the feet
  for (int k = 0; k < 5; ++k) {
    const float a = -0.6f + 0.3f * static_cast<float>(k);
    // The tilt of -1.2 radians about x turns the cone's upward axis to about (0, 0.36, -0.93), so
    // the tips trail backwards and slightly up. The angle a only spreads the flames sideways.
    b.Cone(Place(Vec3(std::sin(a) * 0.35f, 0.5f + 0.15f * static_cast<float>(k % 2), -0.35f), Vec3(1, 1, 1), 0) *
               glm::mat4(glm::angleAxis(-1.2f, Vec3(1, 0, 0))),
           0.12f, 0.9f, 4, Vec4(1.0f, 0.55f + 0.1f * static_cast<float>(k % 3), 0.1f, 1));
  }
  b.Cylinder(Translate(Vec3(0, 0.02f, 0)), 0.7f, 0.05f, 10, Vec4(1.0f, 0.8f, 0.2f, 1));
  return b.Share();
}

tg::MeshRef AvatarRingMesh() {
  MeshBuilder b("avatar_ring");  // flat on the ground round the feet
  constexpr int kSegments = 28;
  // The lift of 0.06 clears the highest paving, the park paths at 0.055. Any lower and the ring
  // would flicker against them or sink in.
  constexpr float kInner = 0.62f, kOuter = 0.86f, kLift = 0.06f;
  for (int k = 0; k < kSegments; ++k) {
    const float a0 = 6.2831853f * static_cast<float>(k) / kSegments,
                a1 = 6.2831853f * static_cast<float>(k + 1) / kSegments;
    const Vec3 quad[4] = {{std::sin(a0) * kInner, kLift, std::cos(a0) * kInner},
                          {std::sin(a0) * kOuter, kLift, std::cos(a0) * kOuter},
                          {std::sin(a1) * kOuter, kLift, std::cos(a1) * kOuter},
                          {std::sin(a1) * kInner, kLift, std::cos(a1) * kInner}};
    b.Face(quad, 4, Vec3(0, -1, 0), kAvatarRing);
  }
  return b.Share();
}

tg::MeshRef PlatinumCdMesh() {
  MeshBuilder b("platinum_cd");  // a standing disc: faces along z
  const glm::mat4 upright(glm::angleAxis(1.5707963f, Vec3(1, 0, 0)));
  // The shift of half the thickness applies before the turn, so the disc is centred on its origin.
  // The hub is 0.05 thick against 0.04, which lets it show on both faces.
  b.Cylinder(upright * Translate(Vec3(0, -0.02f, 0)), 0.45f, 0.04f, 14, Vec4(0.9f, 0.92f, 0.97f, 1));
  b.Cylinder(upright * Translate(Vec3(0, -0.025f, 0)), 0.12f, 0.05f, 8, Vec4(0.6f, 0.65f, 0.75f, 1));
  return b.Share();
}

tg::MeshRef CarMesh() {
  MeshBuilder b("car");  // faces +z; the tint paints the body
  b.Block(Translate(Vec3(0, 0.3f, 0)), Vec3(1.8f, 0.55f, 4.0f), kWhite);
  // The cabin spans z -1.35 to 0.75. The panes are 0.02 thick and centred 0.01 beyond each end, so
  // they lie against it; if the cabin moves, they must follow.
  b.Block(Translate(Vec3(0, 0.85f, -0.3f)), Vec3(1.6f, 0.55f, 2.1f), kWhite);
  // Glass all round the cabin.
  b.Box(Translate(Vec3(0, 1.12f, 0.76f)), Vec3(1.45f, 0.4f, 0.02f), kWindow);
  b.Box(Translate(Vec3(0, 1.12f, -1.36f)), Vec3(1.45f, 0.4f, 0.02f), kWindow);
  for (float x : {-0.81f, 0.81f}) b.Box(Translate(Vec3(x, 1.12f, -0.3f)), Vec3(0.02f, 0.36f, 1.9f), kWindow);
  // Each wheel is centred along its own axis, laid on its side, then moved out. At x 0.85 and 0.28
  // wide it reaches 0.99, past the body's 0.9, and a centre height equal to the radius rests it on
  // y = 0.
  const glm::mat4 sideways(glm::angleAxis(1.5707963f, Vec3(0, 0, 1)));
  for (float x : {-0.85f, 0.85f})
    for (float z : {-1.3f, 1.3f})
      b.Cylinder(Translate(Vec3(x, 0.35f, z)) * sideways * Translate(Vec3(0, -0.14f, 0)), 0.35f, 0.28f, 8, kDark);
  for (float x : {-0.6f, 0.6f}) {
    b.Box(Translate(Vec3(x, 0.45f, 2.0f)), Vec3(0.35f, 0.15f, 0.02f), Vec4(1.0f, 0.98f, 0.8f, 1));
    b.Box(Translate(Vec3(x, 0.45f, -2.0f)), Vec3(0.35f, 0.15f, 0.02f), Vec4(0.9f, 0.1f, 0.1f, 1));
  }
  return b.Share();
}

tg::MeshRef MusicStandMesh() {
  MeshBuilder b("music_stand");  // a little stage with a microphone and a note sign
  b.Cylinder(Translate(Vec3(0)), 1.2f, 0.3f, 8, Vec4(0.55f, 0.25f, 0.6f, 1));
  b.Cylinder(Translate(Vec3(0, 0.3f, 0)), 0.03f, 1.2f, 4, kMetal);
  b.Box(Translate(Vec3(0, 1.55f, 0)), Vec3(0.12f, 0.18f, 0.12f), kDark);
  b.Box(Translate(Vec3(0, 2.4f, -0.6f)), Vec3(1.2f, 0.6f, 0.08f), Vec4(1.0f, 0.85f, 0.3f, 1));
  b.Box(Translate(Vec3(0, 1.6f, -0.6f)), Vec3(0.06f, 1.0f, 0.06f), kMetal);
  return b.Share();
}

tg::MeshRef KioskMesh() {
  MeshBuilder b("kiosk");  // a record kiosk with a striped awning
  b.Block(Translate(Vec3(0)), Vec3(2.0f, 1.1f, 1.6f), Vec4(0.2f, 0.6f, 0.85f, 1));
  b.Block(Translate(Vec3(0, 1.1f, -0.6f)), Vec3(2.0f, 1.0f, 0.4f), Vec4(0.2f, 0.6f, 0.85f, 1));
  // Slats 0.5 wide at x -0.75, -0.25, 0.25 and 0.75 meet edge to edge over the 2 m counter.
  // Another count needs a new width and start.
  for (int k = 0; k < 4; ++k)
    b.Box(Translate(Vec3(-0.75f + 0.5f * static_cast<float>(k), 2.15f, 0.05f)), Vec3(0.5f, 0.08f, 1.5f),
          k % 2 ? kWhite : Vec4(0.9f, 0.2f, 0.25f, 1));
  b.Cylinder(Place(Vec3(0, 1.12f, 0.2f), Vec3(1)), 0.35f, 0.03f, 10, kDark);  // a record on the counter
  return b.Share();
}

tg::MeshRef SpeakersMesh() {
  MeshBuilder b("speakers");  // a speaker box that pulses with the beat; origin at its base
  b.Block(Translate(Vec3(0)), Vec3(0.55f, 0.8f, 0.45f), kDark);
  b.Cylinder(Translate(Vec3(0, 0.52f, 0.2f)) * glm::mat4(glm::angleAxis(1.5707963f, Vec3(1, 0, 0))), 0.17f, 0.06f, 8,
             kMetal);
  b.Cylinder(Translate(Vec3(0, 0.2f, 0.2f)) * glm::mat4(glm::angleAxis(1.5707963f, Vec3(1, 0, 0))), 0.09f, 0.06f, 8,
             kMetal);
  return b.Share();
}

// Hats are placed from a height of 1.76, which is 0.02 below the top of the head AvatarBodyMesh
// builds, so that no gap shows under them. There is no default case: a new Hat value draws nothing
// until it is added here.
void AddHat(MeshBuilder& b, Hat hat, const Vec4& c) {
  const float top = kHeadHeight + 0.34f;
  switch (hat) {
    case Hat::Cap:
      b.Block(Translate(Vec3(0, top - 0.04f, 0)), Vec3(0.38f, 0.12f, 0.36f), c);
      b.Block(Translate(Vec3(0, top - 0.04f, 0.24f)), Vec3(0.34f, 0.03f, 0.2f), c);
      break;
    case Hat::Beanie:
      b.Cone(Translate(Vec3(0, top - 0.06f, 0)), 0.22f, 0.24f, 6, c, 0.1f);
      b.Cylinder(Translate(Vec3(0, top + 0.18f, 0)), 0.06f, 0.08f, 5, kWhite);
      break;
    case Hat::BunnyEars:
      for (float x : {-0.09f, 0.09f}) b.Block(Translate(Vec3(x, top - 0.02f, 0)), Vec3(0.08f, 0.4f, 0.05f), c);
      break;
    case Hat::TopHat:
      b.Cylinder(Translate(Vec3(0, top - 0.04f, 0)), 0.3f, 0.03f, 8, c);
      b.Cylinder(Translate(Vec3(0, top - 0.01f, 0)), 0.19f, 0.38f, 8, c);
      b.Cylinder(Translate(Vec3(0, top + 0.03f, 0)), 0.195f, 0.06f, 8, Vec4(0.8f, 0.1f, 0.15f, 1));
      break;
    case Hat::Antennae:
      for (float x : {-0.1f, 0.1f}) {
        b.Box(Translate(Vec3(x, top + 0.1f, 0)), Vec3(0.03f, 0.26f, 0.03f), kDark);
        b.Box(Translate(Vec3(x, top + 0.24f, 0)), Vec3(0.08f, 0.08f, 0.08f), c);
      }
      break;
    case Hat::RobotHead:
      // This is the whole head rather than something worn on it, which is why AvatarBodyMesh
      // leaves out the skin-coloured head for this value.
      b.Block(Translate(Vec3(0, kHeadHeight - 0.02f, 0)), Vec3(0.42f, 0.4f, 0.4f), c);
      b.Box(Translate(Vec3(0, kHeadHeight + 0.2f, 0.205f)), Vec3(0.32f, 0.08f, 0.01f), Vec4(0.2f, 1.0f, 0.9f, 1));
      b.Box(Translate(Vec3(0, top + 0.12f, 0)), Vec3(0.03f, 0.22f, 0.03f), kMetal);
      b.Box(Translate(Vec3(0, top + 0.25f, 0)), Vec3(0.07f, 0.07f, 0.07f), Vec4(1.0f, 0.2f, 0.2f, 1));
      break;
    case Hat::Wizard:
      b.Cylinder(Translate(Vec3(0, top - 0.05f, 0)), 0.34f, 0.03f, 8, c);
      b.Cone(Translate(Vec3(0, top - 0.03f, 0)), 0.22f, 0.6f, 8, c);
      b.Box(Translate(Vec3(0.06f, top + 0.22f, 0.13f)), Vec3(0.07f, 0.07f, 0.02f), kGold);
      break;
    case Hat::Crown:
      b.Cylinder(Translate(Vec3(0, top - 0.05f, 0)), 0.21f, 0.1f, 8, c);
      for (int k = 0; k < 5; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 5.0f;
        b.Cone(Translate(Vec3(std::cos(a) * 0.17f, top + 0.05f, std::sin(a) * 0.17f)), 0.06f, 0.16f, 4, c);
      }
      b.Box(Translate(Vec3(0, top, 0.2f)), Vec3(0.07f, 0.07f, 0.02f), Vec4(0.9f, 0.1f, 0.3f, 1));
      break;
  }
}

// The avatar has its head and colours baked in, one mesh per look. Limbs are not part of it, so
// trousers and legScale are not read here.
tg::MeshRef AvatarBodyMesh(const LookStyle& s) {
  MeshBuilder b(std::string("avatar_") + s.name);
  Torso(b, s.width, s.shirt);
  if (s.hat != Hat::RobotHead) {
    b.Block(Translate(Vec3(0, kHeadHeight + 0.02f, 0)), Vec3(0.36f, 0.34f, 0.34f), s.skin);
    for (float x : {-0.08f, 0.08f})
      b.Box(Translate(Vec3(x, kHeadHeight + 0.2f, 0.172f)), Vec3(0.05f, 0.06f, 0.01f), kDark);
  }
  AddHat(b, s.hat, s.hatColor);
  // The cape is tied to the hat, not to a name or index: any style given the crown gets one too.
  if (s.hat == Hat::Crown) {  // the rare look also wears a cape
    b.Box(Translate(Vec3(0, 1.0f, -0.2f)), Vec3(0.56f, 0.8f, 0.04f), Vec4(0.75f, 0.1f, 0.2f, 1));
  }
  return b.Share();
}

// The row number is the index taken by Look() and used for avatarBodies, so reordering rows
// changes what an index means. Values follow the field order of LookStyle. Keep kLooks rows: a
// missing one would be zero-filled, and its null name must not reach the string AvatarBodyMesh
// builds.
const LookStyle kLookStyles[kLooks] = {
    {"Tumo",
     {0.88f, 0.22f, 0.2f, 1},
     {0.96f, 0.8f, 0.66f, 1},
     {0.2f, 0.28f, 0.55f, 1},
     {0.15f, 0.35f, 0.85f, 1},
     Hat::Cap,
     1.0f,
     1.0f},
    {"Gromby",
     {0.3f, 0.65f, 0.25f, 1},
     {0.85f, 0.66f, 0.5f, 1},
     {0.35f, 0.25f, 0.18f, 1},
     {0.95f, 0.55f, 0.1f, 1},
     Hat::Beanie,
     1.35f,
     0.85f},
    {"Sulka",
     {0.98f, 0.55f, 0.75f, 1},
     {1.0f, 0.86f, 0.76f, 1},
     {0.95f, 0.95f, 0.98f, 1},
     {1.0f, 0.92f, 0.95f, 1},
     Hat::BunnyEars,
     0.85f,
     1.15f},
    {"Drobin",
     {0.95f, 0.55f, 0.15f, 1},
     {0.9f, 0.72f, 0.58f, 1},
     {0.15f, 0.15f, 0.18f, 1},
     {0.1f, 0.1f, 0.12f, 1},
     Hat::TopHat,
     1.2f,
     0.8f},
    {"Bumbarello",
     {1.0f, 0.85f, 0.1f, 1},
     {0.95f, 0.78f, 0.62f, 1},
     {0.1f, 0.1f, 0.1f, 1},
     {0.15f, 0.15f, 0.15f, 1},
     Hat::Antennae,
     1.1f,
     1.0f},
    {"Zemblaxo",
     {0.55f, 0.85f, 0.95f, 1},
     {0.7f, 0.75f, 0.8f, 1},
     {0.45f, 0.5f, 0.58f, 1},
     {0.75f, 0.8f, 0.88f, 1},
     Hat::RobotHead,
     1.05f,
     1.0f},
    {"Trinkeel",
     {0.5f, 0.25f, 0.75f, 1},
     {0.92f, 0.78f, 0.68f, 1},
     {0.25f, 0.12f, 0.4f, 1},
     {0.35f, 0.15f, 0.6f, 1},
     Hat::Wizard,
     0.95f,
     1.05f},
    {"Rare",
     {1.0f, 0.8f, 0.18f, 1},
     {1.0f, 0.88f, 0.45f, 1},
     {0.95f, 0.7f, 0.12f, 1},
     {1.0f, 0.85f, 0.1f, 1},
     Hat::Crown,
     1.1f,
     1.05f},
};

// --- the static city mesh ----------------------------------------------------------------------

void Crossings(MeshBuilder& b) {
  // Zebra stripes on every road leg next to every crossing, just outside the crossing square.
  for (int i = 0; i < kRoads; ++i)
    for (int j = 0; j < kRoads; ++j) {
      const Vec2 c(RoadCentre(i), RoadCentre(j));
      for (int leg = 0; leg < 4; ++leg) {
        const Vec2 dir = leg == 0 ? Vec2(1, 0) : leg == 1 ? Vec2(-1, 0) : leg == 2 ? Vec2(0, 1) : Vec2(0, -1);
        // The stripes are 2 m long and centred 1.3 m past the crossing square, so they lie 0.3 to
        // 2.3 m from it.
        const Vec2 at = c + dir * (kRoadWidth * 0.5f + 1.3f);
        // Leaves out legs that lead outwards at the rim, where a zebra would lie within 6 m of the
        // ground's edge or beyond it.
        if (std::abs(at.x) > kGroundHalf - 6 || std::abs(at.y) > kGroundHalf - 6) continue;
        // Swapping the components gives the perpendicular only because dir lies along an axis: (0,
        // -1) becomes (-1, 0). Its sign doesn't matter, as the five stripes are symmetric about
        // the middle.
        const Vec2 across(dir.y, dir.x);
        for (int s = 0; s < 5; ++s) {
          const Vec2 p = at + across * (-3.0f + 1.5f * static_cast<float>(s));
          const Vec2 size = dir.x != 0 ? Vec2(2.0f, 0.7f) : Vec2(0.7f, 2.0f);
          b.Quad(Translate(Vec3(p.x, 0.025f, p.y)), size, kMarking);
        }
      }
    }
}

void Roads(MeshBuilder& b) {
  // Reaches from the outer edge of the first road to that of the last. The strips are centred on
  // 0, so they fit the grid only while the road centres are symmetric about 0.
  const float len = RoadCentre(kRoads - 1) - RoadCentre(0) + kRoadWidth;
  for (int i = 0; i < kRoads; ++i) {
    b.Quad(Translate(Vec3(RoadCentre(i), 0.01f, 0)), Vec2(kRoadWidth, len), kAsphalt);
    // These lie 2 mm above the strips of the other direction, since at equal height the two would
    // flicker at each crossing. Dashes at 0.02 and zebras at 0.025 go above both.
    b.Quad(Translate(Vec3(0, 0.012f, RoadCentre(i))), Vec2(len, kRoadWidth), kAsphalt);
  }
  // Dashed middle lines between crossings.
  for (int i = 0; i < kRoads; ++i)
    for (int j = 0; j + 1 < kRoads; ++j) {
      // Starting 3.5 m past the crossing keeps the dashes clear of the zebra, which ends at 2.3 m.
      const float from = RoadCentre(j) + kRoadWidth * 0.5f + 3.5f, to = RoadCentre(j + 1) - kRoadWidth * 0.5f - 3.5f;
      // A 2 m dash every 4 m, drawn only where a whole one fits: a 20 m stretch gets dashes
      // starting at 0, 4, 8, 12 and 16. Roads of both directions share their centres, so one loop
      // marks both.
      for (float t = from; t + 2.0f <= to; t += 4.0f) {
        b.Quad(Translate(Vec3(RoadCentre(i), 0.02f, t + 1.0f)), Vec2(0.18f, 2.0f), kMarking);
        b.Quad(Translate(Vec3(t + 1.0f, 0.02f, RoadCentre(i))), Vec2(2.0f, 0.18f), kMarking);
      }
    }
  Crossings(b);
}

// Slim crowns: what a crown hides from the follow camera is a strip as wide as the crown.
void Tree(MeshBuilder& b, const Prop& t, int variant) {
  const glm::mat4 m = Place(t.position, Vec3(t.scale), t.yaw);
  b.Cylinder(m, 0.16f, 1.3f, 5, kBark);
  if (variant % 2 == 0) {
    b.Cone(m * Translate(Vec3(0, 1.0f, 0)), 0.85f, 1.6f, 6, kLeaves);
    b.Cone(m * Translate(Vec3(0, 1.9f, 0)), 0.62f, 1.3f, 6, kLeavesLight);
  } else {
    // The rounder crown is two cut-off cones that meet at height 1.7 with the same radius, 0.8.
    // Change one and the other must follow.
    b.Cone(m * Translate(Vec3(0, 1.1f, 0)), 0.7f, 0.6f, 6, kLeavesLight, 0.8f);
    b.Cone(m * Translate(Vec3(0, 1.7f, 0)), 0.8f, 0.9f, 6, kLeaves, 0.27f);
  }
}

// Beyond the walkable square: fields to the fog, then a hedge and a ring of wooded hills that close
// the view north, east and west (the camera looks north; south of the city it sees only fields).
// Both stand clear of the edge, so that they never come between the camera and the avatar.
void Surroundings(MeshBuilder& b) {
  b.Quad(Translate(Vec3(0, -0.02f, 0)), Vec2(kSurroundingsHalf * 2.0f), kFields);
  // The fixed seed gives every layout the same hills and hedge. Adding, removing or moving a Range
  // call changes the values drawn after it.
  tg::Random rng(0x5eedf1e1d5ULL);
  constexpr int kHills = 64;
  for (int k = 0; k < kHills; ++k) {
    // The jitter is at most 0.3 of a step either way, so neighbouring hills keep their order and
    // stay at least 0.4 of a step, 2.25 degrees, apart.
    const float a = 6.2831853f * (static_cast<float>(k) + rng.Range(-0.3f, 0.3f)) / kHills;
    const Vec2 dir(std::sin(a), std::cos(a));
    const float radius = rng.Range(14.0f, 22.0f), height = rng.Range(10.0f, 20.0f);
    // dir.y is the cosine of the angle from +z, so this drops hills more than about 110 degrees
    // from north. Radius and height are already drawn by then, so skipped hills use up random
    // values too.
    if (dir.y < -0.35f) continue;
    // Round the square: the hill's foot stays 12 m or more beyond the edge.
    const float reach = kGroundHalf / std::max(std::abs(dir.x), std::abs(dir.y)) + 12.0f + radius;
    // Dividing by the larger component gives the distance to the square's edge along dir:
    // kGroundHalf straight ahead, 1.414 times that at a corner. That component is at least 0.707,
    // so it can't be zero.
    b.Cone(Place(Vec3(dir.x * reach, 0.0f, dir.y * reach), Vec3(1), rng.Range(0.0f, 6.28f)), radius, height, 7,
           k % 3 == 0 ? kLeaves : kHillGreen);
  }
  for (float t = -kGroundHalf; t <= kGroundHalf; t += 6.0f)
    for (int side = 0; side < 3; ++side) {
      // Trunks stand 6 to 8 m past the edge. The widest crown is 1.1 * 1.9, about 2.1 m, so the
      // hedge stays nearly 4 m off the walkable square and short of the hills at 12 m.
      const float d = kGroundHalf + 7.0f + rng.Range(-1.0f, 1.0f);
      const Vec3 p = side == 0 ? Vec3(t, 0, d) : side == 1 ? Vec3(d, 0, t) : Vec3(-d, 0, t);
      const glm::mat4 m = Place(p, Vec3(rng.Range(1.4f, 1.9f)), rng.Range(0.0f, 6.28f));
      b.Cylinder(m, 0.2f, 1.2f, 5, kBark);
      b.Cone(m * Translate(Vec3(0, 1.0f, 0)), 1.1f, 2.6f, 6, kLeaves);
    }
}

void Lamp(MeshBuilder& b, const Prop& l) {
  // The scale is fixed at 1, so the prop's own scale has no effect. Its yaw turns the arm, which
  // reaches 0.7 m along local +z.
  const glm::mat4 m = Place(l.position, Vec3(1), l.yaw);
  b.Cylinder(m, 0.12f, 0.25f, 6, kMetal);
  b.Cylinder(m, 0.06f, 4.0f, 5, kMetal);
  b.Box(m * Translate(Vec3(0, 3.95f, 0.35f)), Vec3(0.08f, 0.08f, 0.7f), kMetal);
  b.Box(m * Translate(Vec3(0, 3.85f, 0.65f)), Vec3(0.3f, 0.12f, 0.3f), kLampGlow);
}

void Fountain(MeshBuilder& b, const CityLayout& layout) {
  const Vec3 p = layout.fountainPosition;
  const float r = layout.fountainRadius;
  b.Cylinder(Translate(p), r, 0.55f, 10, kStone);
  b.Cylinder(Translate(p), r - 0.3f, 0.5f, 10, kWater);  // water just below the rim
  b.Cylinder(Translate(p), 0.35f, 1.4f, 6, kStone);
  b.Cylinder(Translate(p + Vec3(0, 1.4f, 0)), 0.9f, 0.15f, 8, kStone);
  b.Cone(Translate(p + Vec3(0, 1.55f, 0)), 0.35f, 0.7f, 6, kWater);
}

void Blocks(MeshBuilder& b, const CityLayout& layout) {
  const float half = kBlockSize * 0.5f;
  for (int i = 0; i < kBlocksPerSide; ++i)
    for (int j = 0; j < kBlocksPerSide; ++j) {
      const Vec3 c(BlockCentre(i), 0, BlockCentre(j));
      const BlockUse use = layout.blocks[i][j];
      if (use == BlockUse::Plaza) {
        constexpr int kTiles = 6;
        const float tile = kBlockSize / kTiles;
        for (int u = 0; u < kTiles; ++u)
          for (int v = 0; v < kTiles; ++v)
            b.Block(Translate(c + Vec3(-half + tile * (static_cast<float>(u) + 0.5f), 0,
                                       -half + tile * (static_cast<float>(v) + 0.5f))),
                    Vec3(tile, 0.04f, tile), (u + v) % 2 ? kPaveA : kPaveB);
        continue;
      }
      // The slabs from here on all stand on y = 0 and nest: each smaller one is a few millimetres
      // taller, so it covers the middle of the one before and leaves a rim, here 0.15 m of curb.
      b.Block(Translate(c), Vec3(kBlockSize, 0.035f, kBlockSize), kCurb);
      b.Block(Translate(c), Vec3(kBlockSize - 0.3f, 0.04f, kBlockSize - 0.3f), kSidewalkGrey);
      const float inner = kBlockSize - 2.0f * kSidewalk;
      if (use == BlockUse::Park) {
        b.Block(Translate(c), Vec3(inner, 0.05f, inner), kGrass);
        b.Block(Translate(c), Vec3(inner, 0.055f, 2.4f), kPath);
        // The two paths cross at equal height, which doesn't show because they share one colour.
        b.Block(Translate(c), Vec3(2.4f, 0.055f, inner), kPath);
      } else {
        b.Block(Translate(c), Vec3(inner, 0.045f, inner), Vec4(0.66f, 0.65f, 0.62f, 1));
      }
    }
}

// What covers what is settled by height, not by the order of these calls: fields at -0.02, grass
// at 0, roads from 0.01, block paving up to 0.055.
tg::Mesh MakeStaticMesh(const CityLayout& layout) {
  MeshBuilder b("city_static");
  Surroundings(b);
  b.Quad(Translate(Vec3(0)), Vec2(kGroundHalf * 2.0f), kGrass);
  Roads(b);
  Blocks(b, layout);
  Fountain(b, layout);
  // The tree's place in the list picks its crown, so the two shapes alternate.
  for (size_t k = 0; k < layout.trees.size(); ++k) Tree(b, layout.trees[k], static_cast<int>(k));
  for (const Prop& l : layout.lamps) Lamp(b, l);
  return std::move(b).Build();
}

// Slots are filled one by one, so a new BuildingKind or mesh field needs its own line here or
// keeps its default ref.
CityMeshes MakeMeshes() {
  CityMeshes m;
  m.buildings[static_cast<int>(BuildingKind::Tower)] = TowerMesh();
  m.buildings[static_cast<int>(BuildingKind::House)] = HouseMesh();
  m.buildings[static_cast<int>(BuildingKind::Stepped)] = SteppedMesh();
  m.pedestrianBody = PedestrianBodyMesh();
  m.head = HeadMesh();
  m.limb = LimbMesh();
  m.marker = MarkerMesh();
  m.rectorBody = RectorBodyMesh();
  m.masterBody = MasterBodyMesh();
  m.companionBody = CompanionBodyMesh();
  for (int k = 0; k < kLooks; ++k) m.avatarBodies[k] = AvatarBodyMesh(kLookStyles[k]);
  m.speedBurst = SpeedBurstMesh();
  m.platinumCd = PlatinumCdMesh();
  m.avatarRing = AvatarRingMesh();
  m.car = CarMesh();
  m.musicStand = MusicStandMesh();
  m.kiosk = KioskMesh();
  m.speakers = SpeakersMesh();

  m.ground = MakeMaterial("CityGround", kWhite);
  m.building = MakeMaterial("Building", kWhite);
  // A building in the way is cut down to a faint plinth of its footprint: whole, even faint, one
  // standing between the camera and the avatar fills half a portrait screen with its film, while the
  // plinth still shows the player where its walls are.
  auto faded =
      std::make_shared<tg::Material>(*MakeMaterial("BuildingFaded", Vec4(1, 1, 1, 0.3f), /*transparent=*/true));
  faded->ceiling = kFadedBuildingCeiling;
  m.buildingFaded = faded;
  m.follower = MakeMaterial("Follower", kWhite);
  // Joined followers glow a bright green whatever their shirt: unlit, so it reads from afar.
  m.followerJoined = MakeMaterial("FollowerJoined", Vec4(0.35f, 1.0f, 0.45f, 1), false, /*unlit=*/true);
  m.characters = MakeMaterial("Characters", kWhite);
  m.glow = MakeMaterial("Glow", kWhite, false, /*unlit=*/true);
  // These copy characters and glow, so both must already be made.
  m.avatarCharacters = DrawnOverCrowd(m.characters);
  m.avatarGlow = DrawnOverCrowd(m.glow);
  m.carPaint = MakeMaterial("Car", kWhite);
  m.props = MakeMaterial("Props", kWhite);
  return m;
}

}  // namespace

// The static is built on the first call, once even if several threads arrive together, and the
// reference stays valid until the program exits.
const CityMeshes& Meshes() {
  static const CityMeshes meshes = MakeMeshes();
  return meshes;
}

// The seed alone is the key: layout is read only when the seed is new, so one seed must always
// come with the same layout. Each distinct seed keeps its mesh for the life of the process. Calls
// must not overlap, as the map has no lock.
tg::MeshRef StaticMesh(const CityLayout& layout, uint64_t seed) {
  static std::map<uint64_t, tg::MeshRef> bySeed;
  auto it = bySeed.find(seed);
  if (it != bySeed.end()) return it->second;
  tg::MeshRef mesh = std::make_shared<const tg::Mesh>(MakeStaticMesh(layout));
  bySeed.emplace(seed, mesh);
  return mesh;
}

// An index outside 0 to kLooks - 1, such as -1, gives the first look instead of reading outside
// the table.
const LookStyle& Look(int index) { return kLookStyles[index >= 0 && index < kLooks ? index : 0]; }

}  // namespace tagalong::city
