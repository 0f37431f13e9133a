#pragma once
#include <string>

#include "platform/core/engine.h"

namespace tagalong {

// Start-up has come to rest: the consent panel, the no-internet panel or the usable menu is shown.
bool StartupSettled(tg::Engine& engine);

// Presses the button at the given object name or path; false if there is none or it is not pressable.
bool PressButton(tg::Engine& engine, const std::string& nameOrPath);

}  // namespace tagalong
