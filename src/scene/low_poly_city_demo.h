#pragma once
#include "app/settings.h"
#include "platform/core/scene.h"

namespace tagalong {

class ButtonsScripts;

// Builds the game's one scene into an empty scene.
void BuildLowPolyCityDemo(tg::Scene& scene, const GameSettings& settings);
// Registers the scene under its name; settings are copied.
void RegisterLowPolyCityDemo(tg::SceneManager& scenes, const GameSettings& settings);
// The controller of a built scene.
ButtonsScripts* FindController(tg::Scene& scene);

}  // namespace tagalong
