// The city's scene objects: what the game's behaviours find on them, and what the renderer draws.
#include "scene/city/city_builder.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"
#include "scene/city/city_layout.h"
#include "scene/city_fixture.h"

namespace tagalong::citytest {
namespace {

using tg::GameObject;
using tg::Vec3;

// A fixture object is constructed for each test, so the city is built anew each time and tests may
// activate, animate or move its objects freely.
class CityTest : public CityFixture {};

// Horizontal footprint of a building object (its unit mesh and collider are scaled to it).
struct Footprint {
  float minX, maxX, minZ, maxZ;
  // Ground distance to the nearest edge, ignoring height, and 0 inside. At most one of the two
  // gaps per axis is positive: for a footprint of 0 to 10 on both axes, the point (13, 14) gives
  // dx = 3, dz = 4 and a distance of 5.
  float Distance(const Vec3& p) const {
    const float dx = std::max({minX - p.x, 0.0f, p.x - maxX});
    const float dz = std::max({minZ - p.z, 0.0f, p.z - maxZ});
    return std::sqrt(dx * dx + dz * dz);
  }
};
Footprint FootprintOf(const GameObject& b) {
  // Position is the centre in x and z, and the local scale stands for the size in metres, which
  // holds as long as no parent scales the building. A centre at x = 20 with scale 10 spans 15 to
  // 25.
  const Vec3 p = b.transform().position(), s = b.transform().localScale;
  return {p.x - s.x / 2, p.x + s.x / 2, p.z - s.z / 2, p.z + s.z / 2};
}

TEST_F(CityTest, ArraysHaveTheSizesAndTagsTheGameIndexes) {
  struct Group {
    const char* what;
    const std::vector<GameObject*>* objects;
    size_t size;
    const char* tag;
    bool activeAtStart;
  };
  const Group groups[] = {
      {"followers", &city.followers, 103, "Follower", true},
      {"rectors", &city.rectors, 5, "Rector", false},
      {"masters", &city.masters, 3, "Master", false},
      {"avatars", &city.avatars, 8, "Player", false},
  };
  for (const Group& g : groups) {
    SCOPED_TRACE(g.what);
    // The size must match before the loop, and each null check stops the test before the object is
    // read.
    ASSERT_EQ(g.objects->size(), g.size);
    for (GameObject* o : *g.objects) {
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->tag, g.tag) << o->name();
      EXPECT_EQ(o->activeSelf(), g.activeAtStart) << o->name();
    }
  }
  // 103 followers share 120 spots, which leaves 17 free.
  EXPECT_EQ(city.followerSpots.size(), 120u);
  EXPECT_GE(city.buildings.size(), 40u);
  EXPECT_GE(city.cars.size(), 6u);
  EXPECT_LE(city.cars.size(), 10u);
  // Cars and routes are paired by index, so the two lists must have equal length.
  EXPECT_EQ(city.carRoutes.size(), city.cars.size());
  EXPECT_GE(city.wanderGoals.size(), 20u);
  EXPECT_EQ(city.wanderGoalObjects.size(), city.wanderGoals.size());
  for (GameObject* hidden : {city.kresh1, city.kresh2, city.sulkaBonus, city.zemblaxoBonus}) {
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
  }
  // The game finds these by name.
  EXPECT_EQ(scene().Find("Kresh1obj"), city.kresh1);
  EXPECT_EQ(scene().Find("Kresh2obj"), city.kresh2);
  EXPECT_EQ(scene().Find("SulkaBonusObj"), city.sulkaBonus);
  EXPECT_EQ(scene().Find("ZemblaxoBonusObj"), city.zemblaxoBonus);
}

TEST_F(CityTest, OnlyBuildingsCarryTheBuildingTag) {
  size_t tagged = 0;
  // The bool adds 0 or 1, so this counts tagged objects over the whole scene, inactive ones
  // included.
  for (const auto& o : scene().objects()) tagged += o->CompareTag("Building");
  EXPECT_EQ(tagged, city.buildings.size());
}

TEST_F(CityTest, EveryBuildingHasItsColliderAndSharedRendererOnOneObject) {
  for (GameObject* b : city.buildings) {
    SCOPED_TRACE(b->name());
    auto* box = b->GetComponent<tg::BoxCollider>();
    auto* renderer = b->GetComponent<tg::MeshRenderer>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(box->isTrigger);
    // Compares pointers: all buildings must share one material instance, not equal copies, for
    // their draws to be batched by mesh and material.
    EXPECT_EQ(renderer->material, city.buildingMaterial);
    // The collider fills the scaled unit block the mesh stands in.
    const Vec3 scale = b->transform().localScale;
    // For a building 12 high, the half extent must be 6 and the scaled centre also 6, so the box
    // runs from the object's origin up to 12, just as the mesh does.
    const tg::ColliderShape shape = box->WorldShape(scale);
    EXPECT_NEAR(shape.halfExtents.x, scale.x / 2, 1e-4f);
    EXPECT_NEAR(shape.halfExtents.y, scale.y / 2, 1e-4f);
    EXPECT_NEAR(box->center.y * scale.y, scale.y / 2, 1e-4f);
    EXPECT_GE(scale.y, 5.0f);
  }
  ASSERT_NE(city.buildingFadedMaterial, nullptr);
  EXPECT_TRUE(city.buildingFadedMaterial->transparent);
  EXPECT_LT(city.buildingFadedMaterial->color.w, 0.5f);
  EXPECT_FALSE(city.buildingMaterial->transparent);
}

TEST_F(CityTest, BuildingsNeitherOverlapNorStandOnTheRoads) {
  std::vector<Footprint> prints;
  for (GameObject* b : city.buildings) prints.push_back(FootprintOf(*b));
  for (size_t i = 0; i < prints.size(); ++i) {
    // Starting at i + 1 visits each pair once and never compares a building with itself.
    for (size_t j = i + 1; j < prints.size(); ++j) {
      // Two rectangles are disjoint when one ends before the other begins on at least one axis.
      // Equal edges count as apart, so buildings may stand wall to wall.
      const bool apart = prints[i].maxX <= prints[j].minX || prints[j].maxX <= prints[i].minX ||
                         prints[i].maxZ <= prints[j].minZ || prints[j].maxZ <= prints[i].minZ;
      EXPECT_TRUE(apart) << city.buildings[i]->name() << " and " << city.buildings[j]->name();
    }
    for (int r = 0; r < city::kRoads; ++r) {
      // The strip to keep free includes the sidewalks on both sides. The same centres serve roads
      // along both axes, hence one check in x and one in z; a wall exactly on the sidewalk's outer
      // edge passes.
      const float road = city::RoadCentre(r), half = city::kRoadWidth / 2 + city::kSidewalk;
      EXPECT_FALSE(prints[i].maxX > road - half && prints[i].minX < road + half) << city.buildings[i]->name();
      EXPECT_FALSE(prints[i].maxZ > road - half && prints[i].minZ < road + half) << city.buildings[i]->name();
    }
  }
}

TEST_F(CityTest, FollowersAndSpotsShareTheirParentAndStandClearOfBuildings) {
  for (GameObject* s : city.followerSpots) EXPECT_EQ(&s->transform().parent()->gameObject(), city.pedestrians);
  for (GameObject* f : city.followers) EXPECT_EQ(&f->transform().parent()->gameObject(), city.pedestrians);
  std::set<std::pair<int, int>> distinct;
  for (GameObject* s : city.followerSpots) {
    const Vec3 p = s->transform().position();
    EXPECT_NEAR(p.y, 0.0f, 1e-4f) << s->name();  // on the ground, with the placement height
    // Together with the world height of 0, this means the shared parent offsets the local 0.394.
    // Code that copies local positions between siblings keeps that height.
    EXPECT_NEAR(s->transform().localPosition.y, 0.394f, 1e-4f);
    // Rounds to a grid of 0.1 m, so x = 12.34 becomes 123. If two spots fell into one cell, the
    // set would end up smaller than the list.
    distinct.insert({static_cast<int>(std::lround(p.x * 10)), static_cast<int>(std::lround(p.z * 10))});
    for (GameObject* b : city.buildings)
      EXPECT_GT(FootprintOf(*b).Distance(p), 1.0f) << s->name() << " by " << b->name();
  }
  EXPECT_EQ(distinct.size(), city.followerSpots.size());
}

TEST_F(CityTest, FollowersCarryTheJoinContract) {
  ASSERT_NE(city.followerMaterial, nullptr);
  ASSERT_NE(city.followerJoinedMaterial, nullptr);
  EXPECT_NE(city.followerMaterial, city.followerJoinedMaterial);
  // The differing unlit flag adds 1 to the colour distance, so either a clear change of colour or
  // a change of lighting mode satisfies the limit.
  EXPECT_GT(glm::distance(city.followerMaterial->color, city.followerJoinedMaterial->color) +
                (city.followerMaterial->unlit != city.followerJoinedMaterial->unlit),
            0.5f);
  // Joined, every follower's body reads as clearly green whatever its shirt; unjoined they vary.
  std::set<std::vector<float>> shirts;
  for (GameObject* f : city.followers) {
    const tg::Vec4 tint = Child(*f, 0).GetComponent<tg::MeshRenderer>()->tint;
    // The renderer's tint stays on the follower when the material is swapped, so the visible base
    // colour is the per-channel product. The green must therefore win for every tint, not just for
    // the material by itself.
    const tg::Vec4 joined = tint * city.followerJoinedMaterial->color;
    EXPECT_GT(joined.y, joined.x + 0.25f) << f->name();
    EXPECT_GT(joined.y, joined.z + 0.15f) << f->name();
    shirts.insert({tint.x, tint.y, tint.z});
  }
  EXPECT_GE(shirts.size(), 5u);
  for (GameObject* f : city.followers) {
    SCOPED_TRACE(f->name());
    auto* box = f->GetComponent<tg::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isTrigger);  // the avatar's capsule is the trigger
    ASSERT_GE(f->transform().childCount(), 3u);
    auto* body = Child(*f, 0).GetComponent<tg::MeshRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->material, city.followerMaterial);
    // Child positions are part of the contract: 0 is the body, and 2 starts hidden.
    EXPECT_FALSE(Child(*f, 2).activeSelf());  // shown when met
    auto* animator = f->GetComponent<tg::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasParameter("Movement"));
    EXPECT_TRUE(animator->HasParameter("MeetingZorvan"));
  }
}

TEST_F(CityTest, BonusPedestriansAndCompanionsCarryTheirContract) {
  std::vector<GameObject*> bonus = city.rectors;
  // Rectors and masters share one layout, which differs from the followers': child 0 starts hidden
  // and the body is child 1.
  bonus.insert(bonus.end(), city.masters.begin(), city.masters.end());
  for (GameObject* b : bonus) {
    SCOPED_TRACE(b->name());
    auto* capsule = b->GetComponent<tg::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FALSE(capsule->isTrigger);
    EXPECT_TRUE(capsule->enabled);
    ASSERT_GE(b->transform().childCount(), 3u);
    EXPECT_FALSE(Child(*b, 0).activeSelf());  // shown when met
    EXPECT_TRUE(Child(*b, 1).activeSelf());   // hidden by the meeting
    EXPECT_TRUE(Child(*b, 2).activeSelf());
    auto* animator = b->GetComponent<tg::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasParameter("Movement"));
  }
  // Rectors and masters look different from each other and from followers.
  auto bodyMesh = [](GameObject* o, size_t child) { return Child(*o, child).GetComponent<tg::MeshRenderer>()->mesh; };
  // Compares mesh pointers, using child 1 for the bonus pedestrians but child 0 for the follower
  // because their layouts differ.
  EXPECT_NE(bodyMesh(city.rectors[0], 1), bodyMesh(city.masters[0], 1));
  EXPECT_NE(bodyMesh(city.rectors[0], 1), bodyMesh(city.followers[0], 0));
  for (GameObject* k : {city.kresh1, city.kresh2}) {
    auto* animator = k->GetComponent<tg::Animator>();
    ASSERT_NE(animator, nullptr) << k->name();
    EXPECT_TRUE(animator->HasParameter("Movement"));
    EXPECT_TRUE(animator->HasParameter("MeetingZorvan"));
  }
}

TEST_F(CityTest, AvatarsCarryTheirContractPerLook) {
  std::set<const tg::Mesh*> bodies;
  for (int look = 0; look < 8; ++look) {
    GameObject& a = *city.avatars[static_cast<size_t>(look)];
    SCOPED_TRACE(a.name());
    // All eight looks stand on the very same spot, which works because they start inactive.
    EXPECT_EQ(a.transform().position(), city.menuAvatarPosition);
    auto* capsule = a.GetComponent<tg::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FALSE(capsule->enabled);  // the game switches it on
    EXPECT_TRUE(capsule->isTrigger);
    EXPECT_NE(a.GetComponent<tg::Rigidbody>(), nullptr);
    EXPECT_NE(a.GetComponent<tg::AudioSource>(), nullptr);
    auto* listener = a.GetComponent<tg::AudioListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_FALSE(listener->enabled);

    ASSERT_GE(a.transform().childCount(), 3u);
    EXPECT_FALSE(Child(a, 0).activeSelf());
    GameObject& cd = Child(a, 1);
    EXPECT_FALSE(cd.activeSelf());
    auto* cdClips = cd.GetComponent<tg::ClipPlayer>();
    ASSERT_NE(cdClips, nullptr);
    EXPECT_NE(cdClips->GetClip("PlatinumCD"), nullptr);
    EXPECT_NE(cdClips->GetClip("PlatinumCD_Close"), nullptr);

    GameObject& model = Child(a, 2);
    auto* animator = model.GetComponent<tg::Animator>();
    auto* clips = model.GetComponent<tg::ClipPlayer>();
    // Looks 0 to 6 are driven by an Animator and look 7 by a ClipPlayer. Each must lack the other
    // component, so code can tell from the components which one to drive.
    if (look < 7) {
      ASSERT_NE(animator, nullptr);
      EXPECT_TRUE(animator->HasParameter("RunBool"));
      EXPECT_EQ(clips, nullptr);
    } else {
      EXPECT_EQ(animator, nullptr);
      ASSERT_NE(clips, nullptr);
      for (const char* name : {"Wabo_Anim", "Wabo_Idle_Anim"}) {
        const tg::Clip* clip = clips->GetClip(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_TRUE(clip->loop) << name;
      }
    }
    // Collects mesh pointers, so two looks sharing one body would leave fewer than eight entries.
    bodies.insert(Child(model, 0).GetComponent<tg::MeshRenderer>()->mesh.get());
  }
  EXPECT_EQ(bodies.size(), 8u);  // every look has its own body
}

// The rotation of the first leg of a rig whose legs container is child `legs` of `root`.
float LegAngle(const GameObject& root, size_t legs) {
  const tg::Quat q = Child(Child(root, legs), 0).transform().localRotation;
  // Gives the unsigned rotation angle, so a swing forward and one back count alike. A turn of 0.3
  // rad has a vector part of length sin 0.15 and w = cos 0.15, and atan2 returns 0.15, doubled to
  // 0.3.
  return 2.0f * std::atan2(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), q.w);
}

// Largest leg angle over a second of frames of the animator, with the bool set to value.
float LargestSwing(tg::Animator& animator, const GameObject& root, size_t legs, const char* param, bool value) {
  animator.SetBool(param, value);
  // Advances the animator directly rather than running the engine, so nothing else in the scene
  // moves. One second passes unmeasured, which keeps a transition between the gaits out of the
  // result.
  for (int k = 0; k < 30; ++k) animator.Advance(kDt);  // settle into the gait
  float largest = 0.0f;
  for (int k = 0; k < 30; ++k) {
    animator.Advance(kDt);
    // Keeps the peak, since a swinging leg also passes through zero and a single sample could
    // catch it there.
    largest = std::max(largest, LegAngle(root, legs));
  }
  return largest;
}

TEST_F(CityTest, AnimatorsSwingLegsOnlyWhileMoving) {
  struct Case {
    const char* what;
    GameObject* root;
    GameObject* posed;  // the object with the animator
    size_t legs;
    const char* param;
  };
  // The follower is active from the start, while these three begin inactive and are switched on
  // before they are animated.
  city.avatars[0]->SetActive(true);
  city.rectors[0]->SetActive(true);
  city.kresh1->SetActive(true);
  // The legs container is child 2 on the rector, whose first child is the hidden one, and child 1
  // on the others. The avatar's animator sits on its model, child 2 of the avatar, so that model
  // is the root here.
  const Case cases[] = {
      {"follower", city.followers[0], city.followers[0], 1, "Movement"},
      {"rector", city.rectors[0], city.rectors[0], 2, "Movement"},
      {"companion", city.kresh1, city.kresh1, 1, "Movement"},
      {"avatar", &Child(*city.avatars[0], 2), &Child(*city.avatars[0], 2), 1, "RunBool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* animator = c.posed->GetComponent<tg::Animator>();
    ASSERT_NE(animator, nullptr);
    // Moving is measured first, so the idle check also proves that the legs return to rest after a
    // gait.
    EXPECT_GT(LargestSwing(*animator, *c.root, c.legs, c.param, true), 0.3f);
    EXPECT_LT(LargestSwing(*animator, *c.root, c.legs, c.param, false), 0.01f);
  }
}

TEST_F(CityTest, RareLookRunsAndIdlesOnItsClips) {
  GameObject& avatar = *city.avatars[7];
  avatar.SetActive(true);
  GameObject& model = Child(avatar, 2);
  auto& clips = *model.GetComponent<tg::ClipPlayer>();
  // As the avatar asks for them: one clip at a time.
  auto largest = [&](const char* clip) {
    // Stops the previous clip so that it can't add to the pose. No time is given to settle, so the
    // idle clip has to hold the legs still from its first frame; the last run shows that running
    // resumes after idling.
    clips.Stop();
    clips.Play(clip);
    float most = 0.0f;
    for (int k = 0; k < 30; ++k) {
      clips.Advance(kDt);
      most = std::max(most, LegAngle(model, 1));
    }
    return most;
  };
  EXPECT_GT(largest("Wabo_Anim"), 0.3f);
  EXPECT_LT(largest("Wabo_Idle_Anim"), 0.01f);
  EXPECT_GT(largest("Wabo_Anim"), 0.3f);
}

TEST_F(CityTest, PlatinumCdShowsAndCloses) {
  GameObject& avatar = *city.avatars[2];
  avatar.SetActive(true);
  GameObject& cd = Child(avatar, 1);
  // The disc starts hidden, so both it and its avatar are switched on before the clips are played.
  cd.SetActive(true);
  auto& clips = *cd.GetComponent<tg::ClipPlayer>();
  clips.Play("PlatinumCD");
  for (int k = 0; k < 30; ++k) clips.Advance(kDt);
  EXPECT_GT(cd.transform().localScale.x, 0.8f);
  clips.Play("PlatinumCD_Close");
  // One step more than a second, so the closing clip reaches its end even if the added steps of
  // 1/30 s fall slightly short of 1.
  for (int k = 0; k < 31; ++k) clips.Advance(kDt);
  EXPECT_LT(cd.transform().localScale.x, 0.05f);
}

bool OnARoad(const Vec3& p) {
  for (int r = 0; r < city::kRoads; ++r) {
    const float road = city::RoadCentre(r);
    // Being within half a road's width on either axis is enough, since roads run both ways.
    // Sidewalks don't count; the edge of the road does.
    if (std::abs(p.x - road) <= city::kRoadWidth / 2 || std::abs(p.z - road) <= city::kRoadWidth / 2) return true;
  }
  return false;
}

TEST_F(CityTest, CarsDriveTheirLoopsOnTheRoadsAndStopWithTheirAnimator) {
  for (size_t k = 0; k < city.cars.size(); ++k) {
    GameObject& car = *city.cars[k];
    SCOPED_TRACE(car.name());
    EXPECT_NE(car.GetComponent<tg::Rigidbody>(), nullptr);
    const auto boxes = car.GetComponents<tg::BoxCollider>();
    // The order of the two boxes matters, because code and tests tell them apart by index and
    // isTrigger.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(boxes[0]->isTrigger);  // the body the avatar bumps into
    EXPECT_TRUE(boxes[1]->isTrigger);   // the zone pedestrians stop it with
    for (const Vec3& w : city.carRoutes[k]) EXPECT_TRUE(OnARoad(w)) << w.x << ", " << w.z;

    auto* animator = car.GetComponent<tg::Animator>();
    ASSERT_NE(animator, nullptr);
    const Vec3 before = car.transform().position();
    for (int f = 0; f < 30; ++f) {
      animator->Advance(kDt);
      // Checks the positions between waypoints, where a corner cut too widely would leave the road
      // even though each waypoint lies on it.
      EXPECT_TRUE(OnARoad(car.transform().position()));
    }
    const Vec3 moved = car.transform().position();
    // This is the straight line between start and end, shorter than the path driven when the car
    // turns; 6.5 to 9.5 m passes.
    EXPECT_NEAR(glm::distance(before, moved), 8.0f, 1.5f);  // about a second at 8 m/s, corners cut
    // Nose first.
    animator->Advance(kDt);
    // Takes one more step for the current heading, as the whole second may include a corner. The
    // limit of 0.8 lets the nose differ from it by about 37 degrees.
    const Vec3 step = car.transform().position() - moved;
    EXPECT_GT(glm::dot(glm::normalize(step), car.transform().forward()), 0.8f);
    const Vec3 stopped = car.transform().position();
    animator->speed = 0.0f;
    for (int f = 0; f < 30; ++f) animator->Advance(kDt);
    // Exact equality: at speed 0 the animator may still be advanced, but it must not shift the car
    // at all.
    EXPECT_EQ(car.transform().position(), stopped);
  }
}

TEST_F(CityTest, BonusObjectsWaitForTheGameToStartTheirShow) {
  for (GameObject* o : {city.sulkaBonus, city.zemblaxoBonus}) {
    SCOPED_TRACE(o->name());
    auto* animator = o->GetComponent<tg::Animator>();
    auto* audio = o->GetComponent<tg::AudioSource>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(animator->enabled);
    EXPECT_FALSE(audio->enabled);
    // Shown and switched on, it moves.
    o->SetActive(true);
    animator->enabled = true;
    const tg::Transform& speaker = Child(*o, 1).transform();
    // A set keeps distinct values only, so more than three in ten frames means the speaker moves
    // through a range and doesn't just flip between two sizes.
    std::set<float> scales;
    for (int f = 0; f < 10; ++f) {
      animator->Advance(kDt);
      scales.insert(speaker.localScale.y);
    }
    EXPECT_GT(scales.size(), 3u);
    // On the plaza, near the menu view.
    EXPECT_LT(glm::distance(o->transform().position(), city.menuAvatarPosition), 12.0f);
  }
}

// (mesh, material) pairs: each is one instanced draw.
std::set<std::pair<const tg::Mesh*, const tg::Material*>> DrawPairs(tg::Scene& scene, bool activeOnly) {
  std::set<std::pair<const tg::Mesh*, const tg::Material*>> pairs;
  for (const auto& o : scene.objects()) {
    // Tests the whole parent chain, so an active child under a hidden object is left out as well.
    if (activeOnly && !o->activeInHierarchy()) continue;
    for (auto* r : o->GetComponents<tg::MeshRenderer>()) pairs.insert({r->mesh.get(), r->material.get()});
  }
  return pairs;
}

TEST_F(CityTest, TheWholeCityDrawsInAFewInstancedDraws) {
  // Hidden objects are included, which makes this the bound for everything the game could show,
  // materials swapped in later added below.
  auto all = DrawPairs(scene(), false);
  // The looks the game swaps in at run time.
  all.insert({city.buildings[0]->GetComponent<tg::MeshRenderer>()->mesh.get(), city.buildingFadedMaterial.get()});
  all.insert(
      {Child(*city.followers[0], 0).GetComponent<tg::MeshRenderer>()->mesh.get(), city.followerJoinedMaterial.get()});
  EXPECT_LE(all.size(), 30u);
  city.avatars[0]->SetActive(true);
  // Counts only what is visible at the start plus one avatar, the usual state once a look has been
  // chosen.
  EXPECT_LE(DrawPairs(scene(), true).size(), 12u);
  for (const auto& [mesh, material] : all) {
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_FALSE(mesh->vertices.empty()) << mesh->name;
  }
}

TEST_F(CityTest, MenuAvatarStandsOnThePlazaInViewOfTheMenuCamera) {
  const Vec3 p = city.menuAvatarPosition;
  // The plaza block is centred on the origin, so half a block is its limit in each direction.
  EXPECT_LT(std::abs(p.x), city::kBlockSize / 2);
  EXPECT_LT(std::abs(p.z), city::kBlockSize / 2);
  EXPECT_EQ(p.y, 0.0f);
  for (GameObject* b : city.buildings) EXPECT_GT(FootprintOf(*b).Distance(p), 5.0f);
}

// The same seed gives the same city; another seed another one.
std::vector<float> Fingerprint(const CityObjects& c) {
  // Flattens the values in a fixed order for an exact comparison, so a change in the order of
  // objects counts as a different city too. Of the followers' tints only the red channel is taken.
  std::vector<float> f;
  for (GameObject* b : c.buildings) {
    const Vec3 p = b->transform().position(), s = b->transform().localScale;
    const tg::Vec4 t = b->GetComponent<tg::MeshRenderer>()->tint;
    f.insert(f.end(), {p.x, p.z, s.x, s.y, s.z, t.x, t.y, t.z});
  }
  for (GameObject* s : c.followerSpots)
    f.insert(f.end(), {s->transform().localPosition.x, s->transform().localPosition.z});
  for (const auto& r : c.carRoutes)
    for (const Vec3& w : r) f.insert(f.end(), {w.x, w.z});
  for (GameObject* o : c.followers) f.push_back(Child(*o, 0).GetComponent<tg::MeshRenderer>()->tint.x);
  return f;
}

TEST_F(CityTest, SameSeedSameCity) {
  // Builds into separate scenes on the same engine, so the loaded city stays intact as the
  // reference.
  tg::Scene again(engine, "Again");
  const CityObjects same = BuildCity(again, kCitySeed);
  EXPECT_EQ(Fingerprint(same), Fingerprint(city));
  tg::Scene other(engine, "Other");
  const CityObjects different = BuildCity(other, kCitySeed + 1);
  EXPECT_NE(Fingerprint(different), Fingerprint(city));
  // Another seed may move things, but it must not change the number of spots.
  EXPECT_EQ(different.followerSpots.size(), 120u);
}

}  // namespace
}  // namespace tagalong::citytest
