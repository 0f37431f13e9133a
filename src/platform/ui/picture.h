#pragma once
// PNG files into pictures for the UI.
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

namespace tg {

// The largest picture decoded, per side: a creative bigger than this is refused, not scaled.
inline constexpr int kMaxPictureSide = 2048;

// Decodes a PNG file held in memory. Anything else (another format, a damaged or oversized file) gives
// null and, when error is given, one line saying why. Never throws.
std::shared_ptr<const Picture> DecodePng(std::string_view bytes, std::string* error = nullptr);

}  // namespace tg
