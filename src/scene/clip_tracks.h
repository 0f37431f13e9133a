#pragma once
// Ready-made clips for the canvas: panels that pop in, pulses, flashes.
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/clip_player.h"

namespace tagalong {

// Shows the panel when the clip starts and lets it grow from 85 % to full size.
tg::Clip PopIn(std::string name, tg::GameObject* panel, float length = 0.25f);
// Calls `call` once, on the clip's first frame.
void AtStart(tg::Clip& clip, std::function<void()> call);
// Shows `show` and hides `hide` at once (tabs), popping `show` in.
tg::Clip SwitchTab(std::string name, tg::GameObject* show, std::vector<tg::GameObject*> hide);
// Breathes the targets' scale by `amount` around 1, for ever.
tg::Clip Pulse(std::string name, std::vector<tg::GameObject*> targets, float period = 0.8f, float amount = 0.08f);
// Shows the object for `length` seconds with a little bounce, then hides it.
tg::Clip Flash(std::string name, tg::GameObject* object, float length);
// Wobbles the object about its pivot, dying away over `length`: "no".
tg::Clip Shake(std::string name, tg::GameObject* object, float length = 0.4f);

}  // namespace tagalong
