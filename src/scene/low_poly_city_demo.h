#pragma once
#include "app/settings.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/physics_world.h"

namespace tagalong {

class ButtonsScripts;

// The camera's vertical field of view, degrees.
inline constexpr float kFieldOfView = 68.0f;

// The engine modules the city runs on: its collision world, its navigation mesh and the crowd of
// agents walking it. Whoever owns the engine keeps them while the scene runs, and ends the scene
// (Engine::Shutdown) before they go.
struct CityModules {
  explicit CityModules(tg::Engine& engine);
  ~CityModules();
  CityModules(const CityModules&) = delete;
  CityModules& operator=(const CityModules&) = delete;

  tg::Engine& engine;
  tg::PhysicsWorld physics;
  tg::NavWorld nav;
  tg::NavCrowd crowd;
};

// Builds the game's one scene into an empty scene.
void BuildLowPolyCityDemo(tg::Scene& scene, const GameSettings& settings);
// Registers the scene under its name; settings are copied.
void RegisterLowPolyCityDemo(tg::SceneManager& scenes, const GameSettings& settings);
// The controller of a built scene.
ButtonsScripts* FindController(tg::Scene& scene);

}  // namespace tagalong
