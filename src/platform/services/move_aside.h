#pragma once
// Keeping a damaged file where someone can still look at it, instead of deleting it.
#include <chrono>
#include <filesystem>
#include <optional>

namespace tg {

struct MovedAside {
  std::filesystem::path to;
  // False when a companion file (-journal, -wal, -shm) is still beside the original name: a new
  // database there would pick it up, so the original name must not be reused.
  bool complete = true;
};

// Renames file to "<file>.corrupt-<UTC yyyymmdd-hhmmss>", adding -1, -2, ... when that name is taken,
// and its SQLite companions "<file>-journal", "-wal", "-shm" to the same new name plus their suffix.
// Never replaces an existing file. Nothing when file cannot be renamed (absent, read-only directory).
std::optional<MovedAside> MoveAside(const std::filesystem::path& file,
                                    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace tg
