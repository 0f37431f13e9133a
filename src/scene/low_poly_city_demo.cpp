#include "scene/low_poly_city_demo.h"

#include <cmath>

#include "menu/buttons_scripts.h"
#include "menu/scene_refs.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/ui/joystick.h"
#include "scene/bindings.h"
#include "scene/canvas.h"
#include "scene/city/city_builder.h"
#include "scene/sounds.h"
#include "scene/ui_builder.h"
#include "world/camera_follow.h"
#include "world/player_joystick.h"
#include "world/zemblaxo.h"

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
  cam.AddComponent<tg::Camera>().fieldOfView = 50.0f;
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

// Behaviours go on after the canvas exists; the avatars' before the camera's, so that the camera
// sees where the avatar went this frame.
void AttachBehaviours(tg::GameObject& cam, ButtonsScripts& c, const CityObjects& city) {
  auto* stick = Required(c.Joystick, "Joystick").GetComponent<tg::FixedJoystick>();
  for (tg::GameObject* avatar : city.avatars) {
    auto& player = avatar->AddComponent<PlayerJoystick>();
    player.moveJoystick = stick;
    player.CanvasScript = &c.gameObject();
    player.speed = 12.0f;
    player.clips = {EncounterSound(), PlatinumCdSound()};
  }
  for (tg::GameObject* car : city.cars) car->AddComponent<Zemblaxo>();
  auto& follow = cam.AddComponent<CameraFollow>();
  for (size_t i = 0; i < follow.targetObject.size(); ++i) follow.targetObject[i] = &city.avatars.at(i)->transform();
  follow.RayStart = &cam.transform().GetChild(0);
  follow.Invisible = city.buildingFadedMaterial;
  follow.StandartMaterial = city.buildingMaterial;
}

}  // namespace

void BuildLowPolyCityDemo(tg::Scene& scene, const GameSettings& settings) {
  // Built once per process; a reload only hands it over again.
  if (auto* nav = scene.engine().module<tg::NavWorld>()) nav->SetMesh(CityNavMesh());
  const CityObjects city = BuildCity(scene);
  tg::GameObject& cam = BuildCamera(scene, city);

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
  BuildControllerClips(scene, controller, clips);
  AttachBehaviours(cam, controller, city);

  BindButtons(scene, controller);
}

CityModules::CityModules(tg::Engine& e) : engine(e), physics(e), crowd(e) { engine.SetModule<tg::NavWorld>(&nav); }

CityModules::~CityModules() {
  if (engine.module<tg::NavWorld>() == &nav) engine.SetModule<tg::NavWorld>(nullptr);
}

void RegisterLowPolyCityDemo(tg::SceneManager& scenes, const GameSettings& settings) {
  scenes.Register(kCityScene, [settings](tg::Scene& scene) { BuildLowPolyCityDemo(scene, settings); });
}

ButtonsScripts* FindController(tg::Scene& scene) {
  tg::GameObject* canvas = scene.Find("Canvas");
  return canvas ? canvas->GetComponent<ButtonsScripts>() : nullptr;
}

}  // namespace tagalong
