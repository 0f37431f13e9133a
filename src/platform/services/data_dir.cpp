#include "platform/services/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace tg {

namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path DefaultDataDirectory() {
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "tagalong";
  if (const char* home = NonEmptyEnv("HOME")) return std::filesystem::path(home) / ".local" / "share" / "tagalong";
  return std::filesystem::path(".") / "tagalong-data";
}

bool EnsureDirectory(const std::filesystem::path& dir) {
  if (dir.empty()) return false;
  // mkdir one level at a time, so that every directory we create is private from its first moment.
  std::filesystem::path prefix;
  for (const auto& part : dir) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  std::error_code ec;
  return std::filesystem::is_directory(dir, ec);
}

}  // namespace tg
