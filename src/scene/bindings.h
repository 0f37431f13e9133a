#pragma once
// Every binding of a button to an operation of the game, in one place.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace tagalong {

class ButtonsScripts;

struct ButtonBinding {
  std::string button;     // path of the button's object in the scene
  std::string operation;  // what it calls, as shown in the scene contract
  std::function<void(ButtonsScripts&)> call;
};

const std::vector<ButtonBinding>& ButtonBindings();
// Binds every button of the table; throws MissingSceneReference for a button the scene lacks.
void BindButtons(tg::Scene& scene, ButtonsScripts& controller);

}  // namespace tagalong
