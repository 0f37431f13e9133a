#pragma once
// Reading a small text file named by the user (settings, scripts) without trusting its size or kind.
#include <cstddef>
#include <filesystem>
#include <string>

namespace tagalong {

// Far above any real settings file or script; refused before it is read whole.
inline constexpr size_t kMaxInputFileBytes = size_t{1} << 20;

// Reads file into text; false with a short reason ("is a directory", "cannot be read: ...", "is
// larger than 1 MiB") when it cannot be used.
bool ReadInputFile(const std::filesystem::path& file, std::string& text, std::string& why,
                   size_t maxBytes = kMaxInputFileBytes);

}  // namespace tagalong
