#include "scene/low_poly_city_demo.h"

#include <cmath>

#include "menu/buttons_scripts.h"
#include "platform/core/engine.h"
#include "scene/bindings.h"
#include "scene/sounds.h"
#include "scene/canvas.h"
#include "scene/ui_builder.h"

namespace tagalong {
namespace {

tg::GameObject& BuildCamera(tg::Scene& scene) {
  tg::GameObject& cam = scene.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {3.3f, 15.0f, -19.0f};
  cam.transform().localRotation = tg::LookRotation({0.0f, -0.62f, 0.78f});
  auto& music = cam.AddComponent<tg::AudioSource>();
  music.clip = MenuMusic();
  music.loop = true;
  cam.AddComponent<tg::AudioListener>();
  return cam;
}

}  // namespace

void BuildLowPolyCityDemo(tg::Scene& scene, const GameSettings& settings) {
  tg::GameObject& cam = BuildCamera(scene);

  UiBuilder ui(scene);
  tg::GameObject& canvas = ui.Node("Canvas", nullptr, Rect::Fill());
  canvas.AddComponent<tg::Canvas>();
  auto& clips = canvas.AddComponent<tg::ClipPlayer>();
  auto& controller = canvas.AddComponent<ButtonsScripts>(settings);
  controller.Cam = &cam;
  controller.ListOfCovers = CoverTracks();

  BuildMenuCanvas(ui, &canvas, controller);
  BuildGameCanvas(ui, &canvas, controller);
  BuildModePanel(ui, &canvas, controller);
  BuildShopCanvas(ui, &canvas, controller);
  BuildUniversalPanel(ui, &canvas, controller);
  BuildResultCanvas(ui, &canvas, controller);
  BuildStartupCanvas(ui, &canvas, controller);
  BuildControllerClips(scene, controller, clips);

  BindButtons(scene, controller);
}

CityModules::CityModules(tg::Engine& e) : engine(e), physics(e) { engine.SetModule<tg::NavWorld>(&nav); }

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
