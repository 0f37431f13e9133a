// The avatar seen from the follow camera wherever it can walk: for points spread over the city's
// walkable ground, the camera settled on its goal above the avatar (the collect mode's height and
// the grown avatar's), the sight line from the lens to the avatar's middle crosses no building but
// the one the occlusion ray fades, no tree crown, and the lens is inside no building.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "menu/startup_fixture.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "scene/city/city_builder.h"
#include "scene/city/city_layout.h"
#include "scene/city_fixture.h"
#include "scene/low_poly_city_demo.h"
#include "world/avatar/player_joystick.h"
#include "world/crowd/followers.h"

namespace tagalong {
namespace {

using tg::Vec3;

// The follow camera's goal: the menu's camera point carried along with the avatar, 15 m up and 19 m
// behind; for a grown avatar 2.25 m higher and further back per unit of scale.
constexpr float kHeight = 15.0f;
constexpr float kBehind = 19.0f;
constexpr float kGrowthStep = 2.25f;
constexpr float kAvatarMiddle = 0.9f;  // of an avatar 1.8 m tall at scale 1
constexpr float kLens = 0.3f;          // the near plane: what is closer than this is cut open
constexpr float kGrid = 5.0f;          // metres between sampled points

struct Box {
  Vec3 min, max;
  bool Contains(const Vec3& p, float margin) const {
    return p.x > min.x - margin && p.y > min.y - margin && p.z > min.z - margin && p.x < max.x + margin &&
           p.y < max.y + margin && p.z < max.z + margin;
  }
};

// Where along from -> to (0..1) the segment enters the box, if it does.
std::optional<float> Enters(const Box& b, const Vec3& from, const Vec3& to) {
  float lo = 0.0f, hi = 1.0f;
  const Vec3 d = to - from;
  for (int a = 0; a < 3; ++a) {
    if (std::abs(d[a]) < 1e-6f) {
      if (from[a] < b.min[a] || from[a] > b.max[a]) return std::nullopt;
      continue;
    }
    float t0 = (b.min[a] - from[a]) / d[a], t1 = (b.max[a] - from[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0), hi = std::min(hi, t1);
    if (lo > hi) return std::nullopt;
  }
  return lo;
}

struct Sweep {
  int points = 0, seen = 0;
  int lensInside = 0, secondBuilding = 0, tree = 0;
  std::string examples;
  struct Faded {
    Vec3 lens, feet;
    int building;
  };
  std::vector<Faded> faded;  // points whose sight line the faded building crosses
};

Sweep SweepCity(const city::CityLayout& layout, float scale) {
  std::vector<Box> buildings, crowns;
  for (const city::BuildingLot& b : layout.buildings)
    buildings.push_back(
        {{b.footprint.min.x, 0.0f, b.footprint.min.y}, {b.footprint.max.x, b.height, b.footprint.max.y}});
  for (const city::Prop& t : layout.trees) {
    const float r = 0.6f * t.scale;  // the crown's solid middle
    crowns.push_back({t.position + Vec3(-r, 1.1f * t.scale, -r), t.position + Vec3(r, 2.8f * t.scale, r)});
  }
  const float k = scale > 1.0f ? kGrowthStep * scale : 0.0f;
  Sweep s;
  for (float x = -city::kGroundHalf + 1.0f; x < city::kGroundHalf; x += kGrid)
    for (float z = -city::kGroundHalf + 1.0f; z < city::kGroundHalf; z += kGrid) {
      const Vec3 feet(x, 0.0f, z);
      if (!city::IsClear(layout, feet, 0.5f)) continue;
      ++s.points;
      const Vec3 lens(x, kHeight + k, z - kBehind - k);
      const Vec3 middle = feet + Vec3(0.0f, kAvatarMiddle * scale, 0.0f);
      // The occlusion ray aims at the avatar's feet; the nearest building it meets is the faded one.
      int faded = -1;
      float nearest = 2.0f;
      for (size_t i = 0; i < buildings.size(); ++i)
        if (auto t = Enters(buildings[i], lens, feet); t && *t < nearest) nearest = *t, faded = static_cast<int>(i);
      if (faded >= 0) s.faded.push_back({lens, feet, faded});
      bool inside = false, blocked = false, crown = false;
      for (size_t i = 0; i < buildings.size(); ++i) {
        if (buildings[i].Contains(lens, kLens)) inside = true;
        if (static_cast<int>(i) != faded && Enters(buildings[i], lens, middle)) blocked = true;
      }
      for (const Box& c : crowns)
        if (Enters(c, lens, middle)) crown = true;
      if (!inside && !blocked && !crown) {
        ++s.seen;
        continue;
      }
      s.lensInside += inside, s.secondBuilding += blocked, s.tree += crown;
      if (s.examples.size() < 400) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " (%.0f, %.0f)%s%s%s", x, z, inside ? " lens inside" : "",
                      blocked ? " second building" : "", crown ? " tree" : "");
        s.examples += buf;
      }
    }
  return s;
}

TEST(VisibilitySweep, TheAvatarIsSeenFromTheFollowCameraAlmostEverywhere) {
  const city::CityLayout layout = city::MakeLayout(kCitySeed);
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    const Sweep s = SweepCity(layout, scale);
    ASSERT_GE(s.points, 300) << "too few walkable points";
    const double share = 100.0 * s.seen / s.points;
    std::printf(
        "avatar at scale %.0f: seen from %d of %d walkable points (%.1f %%); lens inside a building %d, "
        "a second building %d, a tree %d\n",
        scale, s.seen, s.points, share, s.lensInside, s.secondBuilding, s.tree);
    EXPECT_GE(share, 98.0) << s.examples;
  }
}

// The building the sweep fades is the one the real scene's occlusion ray hits: the layout's boxes are
// the scene's colliders.
class SweepAgainstTheScene : public citytest::CityFixture {};

TEST_F(SweepAgainstTheScene, TheFadedBuildingIsTheOneTheRayHits) {
  const Sweep s = SweepCity(city::MakeLayout(kCitySeed), 1.0f);
  ASSERT_GT(s.faded.size(), 100u);
  int same = 0, buildings = 0;
  for (const Sweep::Faded& f : s.faded) {
    tg::RaycastHit hit;
    ASSERT_TRUE(tg::Physics::Raycast(engine, f.lens, tg::Normalize(f.feet - f.lens), hit));
    if (!hit.gameObject || hit.gameObject->tag != "Building") continue;  // a pedestrian or a car nearer
    ++buildings;
    same += hit.gameObject->name() == "Building_" + std::to_string(f.building);
  }
  EXPECT_GT(buildings, static_cast<int>(s.faded.size()) * 9 / 10);
  EXPECT_EQ(same, buildings);
}

// A crowd of 60 that has closed up behind the avatar, packed 0.9 m apart in a disc whose middle is
// 4 m behind it (a follower slows within 5 m of the running avatar), seen by the scene's own camera
// on its follow goal: every follower, feet to head, is on screen, whichever way the avatar runs.
class CrowdInView : public testing::SceneFixture {};

TEST_F(CrowdInView, ATrailingCrowdOfSixtyFitsOnTheScreen) {
  Load();
  tg::GameObject& cam = Obj("Main Camera");
  const tg::Camera& lens = *cam.GetComponent<tg::Camera>();
  EXPECT_FLOAT_EQ(lens.fieldOfView, kFieldOfView);
  const tg::Quat toCamera = glm::inverse(cam.transform().localRotation);
  const Vec3 avatar = city::MakeLayout(kCitySeed).menuAvatarPosition + Vec3(20.0f, 0.0f, -30.0f);  // a street corner
  const Vec3 offset = cam.transform().localPosition - city::MakeLayout(kCitySeed).menuAvatarPosition;
  const Vec3 goal(avatar.x + offset.x, kHeight, avatar.z + offset.z);

  std::vector<tg::Vec2> disc;  // hexagonal packing, nearest first
  for (int row = -8; row <= 8; ++row)
    for (int col = -8; col <= 8; ++col)
      disc.emplace_back(0.9f * (static_cast<float>(col) + 0.5f * static_cast<float>(row & 1)),
                        0.78f * static_cast<float>(row));
  std::sort(disc.begin(), disc.end(), [](tg::Vec2 a, tg::Vec2 b) { return glm::dot(a, a) < glm::dot(b, b); });
  disc.resize(60);

  for (const tg::Vec2 window : {tg::Vec2{540, 960}, tg::Vec2{960, 540}}) {
    const float tanV = std::tan(glm::radians(lens.fieldOfView) * 0.5f), tanH = tanV * window.x / window.y;
    float widest = 0.0f;
    for (int heading = 0; heading < 8; ++heading) {
      const float a = 0.785398f * static_cast<float>(heading);
      const Vec3 back(-std::sin(a), 0.0f, -std::cos(a));
      const Vec3 middle = avatar + back * 4.0f;
      for (const tg::Vec2& d : disc)
        for (const float y : {0.0f, 1.8f}) {
          const Vec3 q = toCamera * (middle + Vec3(d.x, y, d.y) - goal);
          ASSERT_GT(q.z, 0.0f);
          widest = std::max({widest, std::abs(q.x / (q.z * tanH)), std::abs(q.y / (q.z * tanV))});
        }
    }
    std::printf("crowd of 60 at %.0fx%.0f: reaches %.0f %% of the half screen\n", window.x, window.y, widest * 100);
    EXPECT_LE(widest, 0.95f) << window.x << "x" << window.y;
  }
}

// The same with the real crowd: sixty of the city's followers meet the avatar, the autopilot plays
// the collect mode after the bonus pedestrians round the city, and the scene's own camera sees every
// follower that has caught up (within 6 m of the avatar, feet to head) whichever way it runs. A
// running crowd strings out along the streets behind the avatar: the share of the whole crowd on
// screen is reported, not held to a figure.
class RealCrowdInView : public testing::MenuFixture {
 protected:
  void SetUp() override {
    PlayerJoystick::ResetStatics();
    MenuFixture::SetUp();
  }
  void TearDown() override {
    MenuFixture::TearDown();
    PlayerJoystick::ResetStatics();
  }
};

TEST_F(RealCrowdInView, EveryFollowerThatHasCaughtUpIsOnScreen) {
  constexpr int kCrowd = 60;
  constexpr float kCaughtUp = 6.0f;
  for (auto key : {keys::StatusOf_Rector, keys::StatusOf_Teacher}) SafePrefs::SetInt(key, 1);
  MenuLoad();  // the shop refresh brings the bonus pedestrians out: somewhere for the autopilot to run
  c().FirstMode();
  ASSERT_GT(engine->RunUntil([] { return ButtonsScripts::StartGame; }, testing::kDt, 600), 0);
  c().TimeForGame = 1e6f;  // no clock ends the run
  tg::GameObject& avatar = *c().zorvan.at(0);
  auto& player = *avatar.GetComponent<PlayerJoystick>();

  // Sixty followers round the avatar, met as its trigger meets them; the rest leave the streets.
  std::vector<tg::GameObject*> crowd;
  for (const auto& o : engine->scene()->objects()) {
    if (!o->CompareTag("Follower")) continue;
    if (static_cast<int>(crowd.size()) == kCrowd) {
      o->SetActive(false);
      continue;
    }
    const float a = 2.39996f * static_cast<float>(crowd.size());  // a sunflower spiral, 1 to 6 m out
    const float r = 1.0f + 5.0f * std::sqrt(static_cast<float>(crowd.size()) / kCrowd);
    tg::NavHit hit;
    ASSERT_TRUE(tg::Nav::SamplePosition(
        *engine, avatar.transform().position() + Vec3(r * std::cos(a), 0.0f, r * std::sin(a)), 3.0f, hit));
    o->SetActive(false);  // an agent joins the crowd again where its object is when it comes back
    o->transform().SetPosition(hit.position);
    o->SetActive(true);
    player.OnTriggerEnter(*o->GetComponent<tg::Collider>());
    crowd.push_back(o.get());
  }
  ASSERT_EQ(static_cast<int>(crowd.size()), kCrowd);
  ASSERT_EQ(player.NumberOfShkolnikov, kCrowd);

  const tg::GameObject& cam = Obj("Main Camera");
  const float tanV = std::tan(glm::radians(cam.GetComponent<tg::Camera>()->fieldOfView) * 0.5f);
  const tg::Vec2 windows[] = {{540, 960}, {960, 540}};
  struct Count {
    int all = 0, allSeen = 0, near = 0, nearSeen = 0;
  } counts[2];
  std::string misses;
  Autopilot pilot;
  constexpr int kSettleFrames = 60 * 3, kFrames = 60 * 25, kEvery = 5;
  double run = 0.0;
  for (int frame = 0; frame < kSettleFrames + kFrames; ++frame) {
    const Vec3 before = avatar.transform().position();
    pilot.Steer(*engine);
    engine->RunFrame(testing::kDt);
    run += glm::distance(before, avatar.transform().position());
    if (frame < kSettleFrames || frame % kEvery != 0) continue;
    const tg::Quat toCamera = glm::inverse(cam.transform().rotation());
    const Vec3 lens = cam.transform().position(), centre = avatar.transform().position();
    for (const tg::GameObject* f : crowd) {
      const Vec3 feet = f->transform().position();
      const bool near = glm::distance(feet, centre) <= kCaughtUp;
      for (int w = 0; w < 2; ++w) {
        const float tanH = tanV * windows[w].x / windows[w].y;
        float reach = 0.0f;  // of the half screen, the farther of feet and head
        for (const float y : {0.0f, 1.8f * f->transform().localScale.y}) {
          const Vec3 q = toCamera * (feet + Vec3(0.0f, y, 0.0f) - lens);
          reach = q.z > 0.0f ? std::max({reach, std::abs(q.x) / (q.z * tanH), std::abs(q.y) / (q.z * tanV)}) : 9.99f;
        }
        const bool seen = reach <= 1.0f;
        Count& n = counts[w];
        ++n.all, n.allSeen += seen;
        n.near += near, n.nearSeen += near && seen;
        if (near && !seen && misses.size() < 300) {
          char buf[64];
          std::snprintf(buf, sizeof buf, " %s at frame %d reaches %.0f %%", f->name().c_str(), frame, reach * 100);
          misses += buf;
        }
      }
    }
  }
  EXPECT_GT(run, 100.0) << "the autopilot ran the avatar about the city";
  for (int w = 0; w < 2; ++w) {
    const Count& n = counts[w];
    std::printf(
        "real crowd of %d at %.0fx%.0f over %.0f m of running: followers within %.0f m on screen %d of %d, "
        "the whole crowd %.1f %%\n",
        kCrowd, windows[w].x, windows[w].y, run, kCaughtUp, n.nearSeen, n.near, 100.0 * n.allSeen / n.all);
    EXPECT_GE(n.near, 50) << "too few followers caught up to judge";
    EXPECT_EQ(n.nearSeen, n.near) << windows[w].x << "x" << windows[w].y << misses;
  }
}

}  // namespace
}  // namespace tagalong
