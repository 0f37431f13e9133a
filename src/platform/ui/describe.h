#pragma once
#include <string>

#include "platform/core/scene.h"

namespace tg {

// What the canvases of the scene show, one shown element a line, indented by depth:
// name, [button] (or [button, disabled]), the text in quotes, fill=... for partly filled images.
std::string DescribeVisibleUi(Scene& scene);

}  // namespace tg
