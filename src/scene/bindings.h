#pragma once
// Every binding of a button or a clip event to an operation of the game, in one place.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/scene.h"

namespace tagalong {

class ButtonsScripts;

struct ButtonBinding {
  std::string button;     // path of the button's object in the scene
  std::string operation;  // what it calls, as the operation is named in the game
  std::function<void(ButtonsScripts&)> call;
};

struct ClipEventBinding {
  std::string clip;  // a clip of the controller's clip player
  float time;        // seconds into the clip
  std::string operation;
  std::function<void(ButtonsScripts&)> call;
};

const std::vector<ButtonBinding>& ButtonBindings();
const std::vector<ClipEventBinding>& ClipEventBindings();
// Binds every button and clip event of the tables; throws MissingSceneReference for a button or
// clip the scene lacks.
void BindButtons(tg::Scene& scene, ButtonsScripts& controller);

}  // namespace tagalong
