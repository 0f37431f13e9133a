#pragma once
#include <string>
#include <string_view>

#include "platform/core/scene.h"

namespace tg {

// What the canvases of the scene show, one shown element a line, indented by depth:
// name, [button] (or [button, disabled]), the text in quotes, fill=... for partly filled images.
std::string DescribeVisibleUi(Scene& scene);

// A shown text as automation prints it: in quotes, escapes and control bytes written out (an ad's
// text must not drive the terminal), long enough for any text the game or an ad shows.
std::string QuotedUiText(std::string_view text);

}  // namespace tg
