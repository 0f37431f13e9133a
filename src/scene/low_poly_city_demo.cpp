#include "scene/low_poly_city_demo.h"

#include <cmath>
#include <future>

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "platform/core/engine.h"
#include "platform/core/threads.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/render.h"
#include "platform/ui/joystick.h"
#include "scene/bindings.h"
#include "scene/canvas.h"
#include "scene/city/city_builder.h"
#include "scene/city/city_characters.h"
#include "scene/follower_count.h"
#include "scene/sounds.h"
#include "scene/ui_builder.h"
#include "world/avatar/player_joystick.h"
#include "world/camera/camera_follow.h"
#include "world/companions/kresh_bonus_script.h"
#include "world/crowd/bonus_pedestrians.h"
#include "world/crowd/followers.h"
#include "world/crowd/location_of_followers.h"
#include "world/crowd/personal_space.h"
#include "world/crowd/watched_crowd.h"
#include "world/traffic/traffic_car.h"

namespace tagalong {
namespace {

// Where the menu looks from; the follow camera keeps this offset to the avatar in a game.
const tg::Vec3 kCameraPoint{3.3f, 15.0f, -19.0f};

tg::GameObject& BuildCamera(tg::Scene& scene, const CityObjects& city) {
  tg::GameObject& cam = scene.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = kCameraPoint;
  const tg::Vec3 lookAt = city.menuAvatarPosition + tg::Vec3(0.0f, 1.0f, 0.0f);
  cam.transform().localRotation = tg::LookRotation(tg::Normalize(lookAt - kCameraPoint));
  // Wide enough that a trailing crowd of 60 stays on a portrait screen round the avatar.
  cam.AddComponent<tg::Camera>().fieldOfView = kFieldOfView;
  auto& music = cam.AddComponent<tg::AudioSource>();
  music.clip = MenuMusic();
  music.loop = true;
  cam.AddComponent<tg::AudioListener>();
  // The occlusion ray starts at the lens.
  scene.CreateObject("RayStart", &cam);
  return cam;
}

void WireWorld(ButtonsScripts& c, const CityObjects& city) {
  // In the menu the avatars face the camera; a game turns them to the stick.
  for (tg::GameObject* avatar : city.avatars)
    avatar->transform().localRotation = glm::angleAxis(3.14159265f, tg::Vec3(0.0f, 1.0f, 0.0f));
  c.zorvan = city.avatars;
  c.RectorsBonus = city.rectors;
  c.MastersBonus = city.masters;
  c.SulkaBonusObj = city.sulkaBonus;
  c.ZemblaxoBonusObj = city.zemblaxoBonus;
  c.Kresh1obj = city.kresh1;
  c.Kresh2obj = city.kresh2;
  const std::vector<tg::AudioClipRef> covers = CoverTracks();
  city.sulkaBonus->GetComponent<tg::AudioSource>()->clip = MenuMusic();
  city.zemblaxoBonus->GetComponent<tg::AudioSource>()->clip = covers.back();
}

// Strolling pace of the crowd (joined followers and companions run at the follow speed instead).
struct Stroll {
  float speed, acceleration;
};
constexpr Stroll kFollowerStroll{1.4f, 4.0f};
constexpr Stroll kRectorStroll{1.2f, 3.0f};  // dignified
constexpr Stroll kMasterStroll{1.8f, 5.0f};

tg::NavMeshAgent& AddAgent(tg::GameObject& o, const Stroll& stroll) {
  auto& agent = o.AddComponent<tg::NavMeshAgent>();
  agent.speed = stroll.speed;
  agent.acceleration = stroll.acceleration;
  agent.radius = 0.28f;  // a body's half-width: a crowd this close packs tight and keeps up in a run
  return agent;
}

// Wanderers favour their first goals; every pedestrian starts the city's list somewhere else, so
// that each has favourites of its own instead of the whole crowd meeting at one point.
std::vector<tg::Transform*> GoalsFor(size_t pedestrian, const CityObjects& city) {
  const std::vector<tg::GameObject*>& all = city.wanderGoalObjects;
  std::vector<tg::Transform*> goals;
  goals.reserve(all.size());
  for (size_t k = 0; k < all.size(); ++k) goals.push_back(&all[(pedestrian * 7 + k) % all.size()]->transform());
  return goals;
}

void AttachCrowd(const CityObjects& city) {
  size_t pedestrian = 0;
  std::vector<tg::GameObject*> everyFollower = city.followers;
  everyFollower.insert(everyFollower.end(), city.crowd.begin(), city.crowd.end());
  for (tg::GameObject* f : everyFollower) {
    AddAgent(*f, kFollowerStroll);
    auto& follower = f->AddComponent<Followers>();
    follower.Goals = GoalsFor(pedestrian++, city);
    follower.mat = city.followerJoinedMaterial;
  }
  for (const auto* group : {&city.rectors, &city.masters})
    for (tg::GameObject* b : *group) {
      AddAgent(*b, group == &city.rectors ? kRectorStroll : kMasterStroll);
      b->AddComponent<Bonuses>().Goals = GoalsFor(pedestrian++, city);
    }
  for (tg::GameObject* k : {city.kresh1, city.kresh2}) {
    AddAgent(*k, kFollowerStroll);  // the companion takes the follow speed when it starts
    auto& companion = k->AddComponent<KreshBonusScript>();
    for (tg::GameObject* avatar : city.avatars) companion.ZorvanTransform.push_back(&avatar->transform());
  }
  auto& placement = city.pedestrians->AddComponent<LocationOfFollowers>();
  for (tg::GameObject* spot : city.followerSpots) placement.ListOfLocations.push_back(&spot->transform());
  for (tg::GameObject* f : city.followers) placement.ListOfFollowers.push_back(&f->transform());
}

// Behaviours go on after the canvas exists. Whatever trails the avatar (joined followers, the
// companions, the camera) does so in LateUpdate, so it sees where the avatar is this frame.
void AttachBehaviours(tg::GameObject& cam, ButtonsScripts& c, const CityObjects& city) {
  auto* stick = Required(c.Joystick, "Joystick").GetComponent<tg::FixedJoystick>();
  for (tg::GameObject* avatar : city.avatars) {
    auto& player = avatar->AddComponent<PlayerJoystick>();
    player.moveJoystick = stick;
    player.CanvasScript = &c.gameObject();
    player.speed = 12.0f;
    player.clips = {EncounterSound(), PlatinumCdSound()};
  }
  // After the avatars, so that it stands where the avatar is this frame; before the crowd steps.
  tg::GameObject& room = cam.scene().CreateObject("PersonalSpace");
  auto& space = room.AddComponent<PersonalSpace>();
  for (tg::GameObject* avatar : city.avatars) space.avatars.push_back(&avatar->transform());
  tg::GameObject& body = cam.scene().CreateObject("Body", &room);
  body.SetActive(false);
  body.AddComponent<tg::NavMeshAgent>().radius = city::kAvatarRoom;
  AttachCrowd(city);
  for (tg::GameObject* car : city.cars) car->AddComponent<Zemblaxo>();
  auto& follow = cam.AddComponent<CameraFollow>();
  for (size_t i = 0; i < follow.targetObject.size(); ++i) follow.targetObject[i] = &city.avatars.at(i)->transform();
  follow.RayStart = &cam.transform().GetChild(0);
  follow.Invisible = city.buildingFadedMaterial;
  follow.StandartMaterial = city.buildingMaterial;
}

}  // namespace

void BuildLowPolyCityDemo(tg::Scene& scene, const GameSettings& settings) {
  // The sounds are made on another thread while the navigation mesh is built on this one; both are
  // made once per process, so a reload only hands them over again.
  const tg::AudioBackend* audio = scene.engine().services().audio;
  const bool heard = audio && audio->readsSamples();
  std::future<void> sounds = std::async(tg::kBesideLaunch, [heard] { PrepareSounds(heard); });
  if (auto* nav = scene.engine().module<tg::NavWorld>()) nav->SetMesh(CityNavMesh());
  sounds.get();
  const CityObjects city = BuildCity(scene);
  tg::GameObject& cam = BuildCamera(scene, city);
  BuildPictureStudio(scene);

  UiBuilder ui(scene);
  tg::GameObject& canvas = ui.Node("Canvas", nullptr, Rect::Fill());
  canvas.AddComponent<tg::Canvas>();
  auto& clips = canvas.AddComponent<tg::ClipPlayer>();
  auto& controller = canvas.AddComponent<ButtonsScripts>(settings);
  controller.Cam = &cam;
  controller.ListOfCovers = CoverTracks();
  WireWorld(controller, city);

  BuildMenuCanvas(ui, &canvas, controller);
  BuildGameCanvas(ui, &canvas, controller);
  BuildModePanel(ui, &canvas, controller);
  BuildShopCanvas(ui, &canvas, controller);
  BuildUniversalPanel(ui, &canvas, controller);
  BuildResultCanvas(ui, &canvas, controller);
  BuildStartupCanvas(ui, &canvas, controller);
  BuildGainFeedback(ui, controller);
  BuildSaveNotice(ui, &canvas);
  BuildControllerClips(scene, controller, clips);
  AttachBehaviours(cam, controller, city);
  auto& met = *Required(scene.Find("Canvas/GamePanel/FollowerCount"), "follower counter").GetComponent<FollowerCount>();
  for (const auto* list : {&city.followers, &city.crowd})
    for (tg::GameObject* f : *list) met.followers.push_back(f->GetComponent<Followers>());

  BindButtons(scene, controller);
}

CityModules::CityModules(tg::Engine& e) : engine(e), physics(e), crowd(e) {
  engine.SetModule<tg::NavWorld>(&nav);
  AvoidOnlyInView(engine);
}

CityModules::~CityModules() {
  if (engine.module<tg::NavWorld>() == &nav) engine.SetModule<tg::NavWorld>(nullptr);
}

void RegisterLowPolyCityDemo(tg::SceneManager& scenes, const GameSettings& settings) {
  scenes.Register(kCityScene, [settings](tg::Scene& scene) {
    // Unchosen (tests, tools), the game speaks Russian whatever the machine's locale.
    SetLanguage(settings.language.value_or(Language::Russian));
    BuildLowPolyCityDemo(scene, settings);
  });
}

ButtonsScripts* FindController(tg::Scene& scene) {
  tg::GameObject* canvas = scene.Find("Canvas");
  return canvas ? canvas->GetComponent<ButtonsScripts>() : nullptr;
}

}  // namespace tagalong
