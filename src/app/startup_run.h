#pragma once
#include <string>

#include "platform/core/engine.h"

namespace tagalong {

// Start-up has come to rest: the consent panel, the no-internet panel or the usable menu is shown.
bool StartupSettled(tg::Engine& engine);

// Presses a button by object name or path as a finger would, at its centre: false, with the reason in
// `why`, when no button of that name is shown and enabled, when something else covers it there, or
// when the name is shared by several shown, enabled buttons.
bool PressButton(tg::Engine& engine, const std::string& nameOrPath, std::string* why = nullptr);

}  // namespace tagalong
