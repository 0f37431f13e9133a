#include "scene/city/city_builder.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/random.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "scene/city/city_characters.h"
#include "scene/city/city_layout.h"
#include "scene/city/city_meshes.h"

namespace tagalong {
namespace {

using city::CityLayout;
using city::Meshes;
using tg::GameObject;
using tg::Vec3;
using tg::Vec4;

// The layout of a seed, made once: every reload builds the same city from it. Kept for the
// process's life (a handful of seeds at most); the mesh may be built from it on another thread.
const CityLayout& Layout(uint64_t seed) {
  static std::mutex guard;
  static std::map<uint64_t, std::unique_ptr<const CityLayout>> bySeed;
  const std::lock_guard lock(guard);
  auto& layout = bySeed[seed];
  if (!layout) layout = std::make_unique<const CityLayout>(city::MakeLayout(seed));
  return *layout;
}

// Placing the followers puts them at this local height; the frame sits that far below the ground so
// that their feet land on it.
constexpr float kPlacementHeight = 0.394f;
constexpr float kCarSpeed = 8.0f;  // metres per second at animator speed 1

const Vec4 kShirts[] = {
    {0.95f, 0.35f, 0.3f, 1}, {0.3f, 0.55f, 0.95f, 1}, {0.98f, 0.82f, 0.25f, 1}, {0.55f, 0.8f, 0.4f, 1},
    {0.85f, 0.5f, 0.85f, 1}, {0.98f, 0.6f, 0.25f, 1}, {0.4f, 0.85f, 0.85f, 1},  {0.95f, 0.95f, 0.95f, 1},
    {0.6f, 0.45f, 0.9f, 1},  {0.9f, 0.4f, 0.55f, 1},
};
const Vec4 kSkins[] = {
    {0.98f, 0.84f, 0.72f, 1}, {0.9f, 0.72f, 0.56f, 1}, {0.72f, 0.52f, 0.38f, 1}, {0.5f, 0.36f, 0.26f, 1}};
const Vec4 kTrousers[] = {{0.2f, 0.25f, 0.45f, 1},
                          {0.25f, 0.25f, 0.28f, 1},
                          {0.45f, 0.38f, 0.3f, 1},
                          {0.15f, 0.15f, 0.2f, 1},
                          {0.35f, 0.45f, 0.35f, 1}};

template <class T, size_t N>
const T& Pick(tg::Random& rng, const T (&options)[N]) {
  return options[static_cast<size_t>(rng.RandomInt(0, static_cast<int32_t>(N)))];
}

tg::MeshRenderer& Render(GameObject& o, const tg::MeshRef& mesh, const tg::MaterialRef& material,
                         const Vec4& tint = Vec4(1.0f)) {
  auto& r = o.AddComponent<tg::MeshRenderer>();
  r.mesh = mesh;
  r.material = material;
  r.tint = tint;
  return r;
}

// A closed route walked at constant speed: position and heading at any distance along it.
class RouteTrack {
 public:
  explicit RouteTrack(std::vector<Vec3> points) : points_(std::move(points)) {
    for (size_t k = 0; k < points_.size(); ++k) {
      cumulative_.push_back(length_);
      length_ += glm::distance(points_[k], points_[(k + 1) % points_.size()]);
    }
  }
  float length() const { return length_; }
  Vec3 At(float s) const {
    if (points_.empty() || length_ <= 0.0f) return Vec3(0.0f);
    s = std::fmod(s, length_);
    if (s < 0.0f) s += length_;
    size_t k = 0;
    while (k + 1 < cumulative_.size() && cumulative_[k + 1] <= s) ++k;
    const Vec3& a = points_[k];
    const Vec3& b = points_[(k + 1) % points_.size()];
    const float seg = glm::distance(a, b);
    return seg > 0.0f ? a + (b - a) * ((s - cumulative_[k]) / seg) : a;
  }

 private:
  std::vector<Vec3> points_;
  std::vector<float> cumulative_;
  float length_ = 0.0f;
};

// Puts the car where its route has it at the animator's time; looking a little ahead smooths turns.
void PlaceCar(tg::Transform& t, const RouteTrack& route, float s) {
  const Vec3 here = route.At(s);
  t.localPosition = here;
  const Vec3 ahead = route.At(s + 2.5f) - here;
  if (glm::dot(ahead, ahead) > 1e-6f) t.localRotation = tg::LookRotation(ahead);
}

void BuildBuildings(tg::Scene& scene, GameObject& root, const CityLayout& layout, CityObjects& out) {
  out.buildings.reserve(layout.buildings.size());
  int n = 0;
  for (const city::BuildingLot& lot : layout.buildings) {
    GameObject& b = scene.CreateObject("Building_" + std::to_string(n++), &root);
    b.tag = "Building";
    const tg::Vec2 c = lot.footprint.centre(), size = lot.footprint.size();
    b.transform().localPosition = Vec3(c.x, 0.0f, c.y);
    b.transform().localScale = Vec3(size.x, lot.height, size.y);
    auto& box = b.AddComponent<tg::BoxCollider>();
    box.center = Vec3(0, 0.5f, 0);  // the unit mesh stands on its origin
    Render(b, Meshes().buildings[static_cast<int>(lot.kind)], Meshes().building, lot.color);
    out.buildings.push_back(&b);
  }
}

void BuildCrowd(tg::Scene& scene, const CityLayout& layout, tg::Random& rng, CityObjects& out) {
  GameObject& frame = scene.CreateObject("Pedestrians");
  frame.transform().localPosition = Vec3(0, -kPlacementHeight, 0);
  out.pedestrians = &frame;
  int n = 0;
  for (const Vec3& p : layout.followerSpots) {
    GameObject& spot = scene.CreateObject("Spot_" + std::to_string(n++), &frame);
    spot.transform().localPosition = Vec3(p.x, kPlacementHeight, p.z);
    out.followerSpots.push_back(&spot);
  }
  for (int k = 0; k < city::kFollowers; ++k) {
    // Shirts stay light, so that the joined material shows through the tint as the same green on everyone.
    const Vec4 shirt = glm::mix(Vec4(1.0f), Pick(rng, kShirts), 0.6f);
    const city::Outfit outfit{shirt, Pick(rng, kSkins), Pick(rng, kTrousers)};
    GameObject& f = city::MakeFollower(scene, &frame, "Follower_" + std::to_string(k), outfit);
    const Vec3 p = layout.followerSpots[static_cast<size_t>(k)];
    f.transform().localPosition = Vec3(p.x, kPlacementHeight, p.z);
    f.transform().localRotation = glm::angleAxis(rng.Range(0.0f, 6.283f), Vec3(0, 1, 0));
    out.followers.push_back(&f);
  }

  // The rest of the crowd: followers like the others, on spots of their own that no placement moves.
  GameObject& crowd = scene.CreateObject("Crowd");
  for (size_t k = 0; k < layout.crowdSpots.size(); ++k) {
    const Vec4 shirt = glm::mix(Vec4(1.0f), Pick(rng, kShirts), 0.6f);
    const city::Outfit outfit{shirt, Pick(rng, kSkins), Pick(rng, kTrousers)};
    GameObject& f = city::MakeFollower(scene, &crowd, "Walker_" + std::to_string(k), outfit);
    f.transform().localPosition = layout.crowdSpots[k];
    f.transform().localRotation = glm::angleAxis(rng.Range(0.0f, 6.283f), Vec3(0, 1, 0));
    out.crowd.push_back(&f);
  }

  GameObject& bonus = scene.CreateObject("BonusPedestrians");
  for (int k = 0; k < city::kRectors + city::kMasters; ++k) {
    const bool rector = k < city::kRectors;
    const std::string name = rector ? "Rector_" + std::to_string(k) : "Master_" + std::to_string(k - city::kRectors);
    GameObject& b =
        city::MakeBonusPedestrian(scene, &bonus, name, rector ? city::BonusKind::Rector : city::BonusKind::Master);
    b.transform().localPosition = layout.bonusSpots[static_cast<size_t>(k)];
    (rector ? out.rectors : out.masters).push_back(&b);
  }

  out.kresh1 = &city::MakeCompanion(scene, "Kresh1obj", Vec4(0.6f, 0.35f, 0.9f, 1.0f));
  out.kresh2 = &city::MakeCompanion(scene, "Kresh2obj", Vec4(0.2f, 0.8f, 0.7f, 1.0f));
  out.kresh1->transform().localPosition = layout.kreshPositions[0];
  out.kresh2->transform().localPosition = layout.kreshPositions[1];
  for (GameObject* k : {out.kresh1, out.kresh2}) k->transform().localRotation = tg::LookRotation(Vec3(0, 0, -1));
}

void BuildCars(tg::Scene& scene, GameObject& root, const CityLayout& layout, CityObjects& out) {
  for (size_t k = 0; k < layout.carRoutes.size(); ++k) {
    GameObject& car = scene.CreateObject("Car_" + std::to_string(k), &root);
    Render(car, Meshes().car, Meshes().carPaint, layout.carColors[k]);
    car.AddComponent<tg::Rigidbody>();
    auto& body = car.AddComponent<tg::BoxCollider>();
    body.size = Vec3(1.9f, 1.5f, 4.1f);
    body.center = Vec3(0, 0.75f, 0);
    auto& zone = car.AddComponent<tg::BoxCollider>();
    zone.isTrigger = true;
    zone.size = Vec3(2.4f, 1.6f, 4.0f);
    zone.center = Vec3(0, 0.8f, 4.0f);  // the stretch of road just ahead

    auto route = std::make_shared<const RouteTrack>(layout.carRoutes[k]);
    const float start = layout.carStarts[k];
    auto& animator = car.AddComponent<tg::Animator>();
    tg::Transform* t = &car.transform();
    animator.pose = [route, start, t](tg::Animator& a, float) { PlaceCar(*t, *route, start + a.time() * kCarSpeed); };
    PlaceCar(car.transform(), *route, start);
    out.cars.push_back(&car);
    out.carRoutes.push_back(layout.carRoutes[k]);
  }
}

// A passive-income bonus on the plaza: the base, speakers that pulse with the beat, its own music.
GameObject& BuildBonusObject(tg::Scene& scene, const char* name, const Vec3& at, const tg::MeshRef& base,
                             const Vec3 (&speakers)[2]) {
  GameObject& o = scene.CreateObject(name);
  o.transform().localPosition = at;
  o.transform().localRotation = tg::LookRotation(Vec3(0, 0, -1));  // facing the menu camera
  Render(scene.CreateObject("Base", &o), base, Meshes().props);
  tg::Transform* boxes[2];
  for (int k = 0; k < 2; ++k) {
    GameObject& s = scene.CreateObject(k == 0 ? "SpeakerL" : "SpeakerR", &o);
    s.transform().localPosition = speakers[k];
    Render(s, Meshes().speakers, Meshes().props);
    boxes[k] = &s.transform();
  }
  auto& animator = o.AddComponent<tg::Animator>();
  animator.enabled = false;  // the game switches the show on
  animator.pose = [b0 = boxes[0], b1 = boxes[1]](tg::Animator& a, float) {
    const float beat = std::abs(std::sin(a.time() * 3.14159265f * 2.0f));  // two beats a second
    const Vec3 scale(1.0f + 0.1f * beat, 1.0f + 0.16f * beat, 1.0f + 0.1f * beat);
    b0->localScale = scale;
    b1->localScale = scale;
  };
  auto& audio = o.AddComponent<tg::AudioSource>();
  audio.loop = true;
  audio.enabled = false;
  o.SetActive(false);
  return o;
}

// Every part of an avatar in its own crowd's materials: followers pressing round it never hide it.
void DrawOverCrowd(tg::Transform& t, const city::CityMeshes& meshes) {
  if (auto* r = t.gameObject().GetComponent<tg::MeshRenderer>()) {
    if (r->material == meshes.characters) r->material = meshes.avatarCharacters;
    if (r->material == meshes.glow) r->material = meshes.avatarGlow;
  }
  for (size_t k = 0; k < t.childCount(); ++k) DrawOverCrowd(t.GetChild(k), meshes);
}

}  // namespace

CityObjects BuildCity(tg::Scene& scene, uint64_t seed) {
  const CityLayout& layout = Layout(seed);
  tg::Random rng(seed ^ 0x9e3779b97f4a7c15ULL);
  const city::CityMeshes& meshes = Meshes();
  CityObjects out;
  out.buildingMaterial = meshes.building;
  out.buildingFadedMaterial = meshes.buildingFaded;
  out.followerMaterial = meshes.follower;
  out.followerJoinedMaterial = meshes.followerJoined;
  out.menuAvatarPosition = layout.menuAvatarPosition;
  out.wanderGoals = layout.wanderGoals;

  GameObject& root = scene.CreateObject("City");
  // Afternoon sun; the fog starts past the menu view and swallows the far edge of the city.
  root.AddComponent<tg::Lighting>();
  GameObject& ground = scene.CreateObject("Ground", &root);
  Render(ground, city::StaticMesh(layout, seed), meshes.ground);
  out.staticCity = &ground;
  BuildBuildings(scene, scene.CreateObject("Buildings", &root), layout, out);

  GameObject& goals = scene.CreateObject("WanderGoals", &root);
  for (size_t k = 0; k < layout.wanderGoals.size(); ++k) {
    GameObject& g = scene.CreateObject("Goal_" + std::to_string(k), &goals);
    g.transform().localPosition = layout.wanderGoals[k];
    out.wanderGoalObjects.push_back(&g);
  }

  BuildCars(scene, scene.CreateObject("Traffic", &root), layout, out);
  BuildCrowd(scene, layout, rng, out);

  const Vec3 standSpeakers[2] = {Vec3(1.05f, 0.3f, -0.2f), Vec3(-1.05f, 0.3f, -0.2f)};
  const Vec3 kioskSpeakers[2] = {Vec3(1.35f, 0.0f, 0.3f), Vec3(-1.35f, 0.0f, 0.3f)};
  out.sulkaBonus = &BuildBonusObject(scene, "SulkaBonusObj", layout.sulkaPosition, meshes.musicStand, standSpeakers);
  out.zemblaxoBonus =
      &BuildBonusObject(scene, "ZemblaxoBonusObj", layout.zemblaxoPosition, meshes.kiosk, kioskSpeakers);

  for (int look = 0; look < city::kLooks; ++look) {
    out.avatars.push_back(&city::MakeAvatar(scene, look, layout.menuAvatarPosition));
    // The player's own among everyone alike: a ring round its feet, after the avatar's indexed children.
    Render(scene.CreateObject("Ring", out.avatars.back()), meshes.avatarRing, meshes.glow);
    DrawOverCrowd(out.avatars.back()->transform(), meshes);
  }
  return out;
}

tg::NavGeometry CityNavGeometry(uint64_t seed) {
  const CityLayout& layout = Layout(seed);
  tg::NavGeometry g;
  g.AddGroundQuad(Vec3(0.0f), tg::Vec2(city::kGroundHalf * 2.0f));
  for (const city::Obstacle& o : layout.obstacles) {
    const tg::Vec2 c = o.footprint.centre(), size = o.footprint.size();
    g.AddBox(Vec3(c.x, o.height * 0.5f, c.y), Vec3(size.x, o.height, size.y));
  }
  return g;
}

std::shared_ptr<const tg::NavMesh> CityNavMesh(uint64_t seed) {
  return tg::NavMeshCache::Process().GetOrBuild(
      "LowPolyCity_Demo/" + std::to_string(seed), [seed] { return CityNavGeometry(seed); }, tg::NavMeshSettings{});
}

}  // namespace tagalong
