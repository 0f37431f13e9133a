#pragma once
// Pictures into PNG files.
#include <filesystem>
#include <string>

#include "platform/ui/ui.h"

namespace tg {

// Writes an RGBA picture as an 8-bit RGBA PNG; false, with one line saying why, when the picture is
// empty or malformed or the file cannot be written. Never throws.
bool WritePngFile(const Picture& picture, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace tg
