/*
 * Renames a damaged file to a time-stamped name, then its companions to that name plus their
 * suffixes. Both steps use a rename that refuses to replace a target, so a taken name sends the
 * main file on to the next number. Companions follow only once the main file has moved, and a
 * failure there is reported, not undone.
 */
#include "platform/services/move_aside.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>

namespace tg {

namespace {

constexpr int kMaxSuffix = 999;
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

std::string UtcStamp(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  const size_t n = std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return std::string(buf, n);
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// rename(2) replaces an existing target; renameat2 can refuse to. Returns 0 or an errno value.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without RENAME_NOREPLACE: check first, accepting the small race.
  if (Exists(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::optional<MovedAside> MoveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point now) {
  const std::string base = file.string() + ".corrupt-" + UtcStamp(now);
  // At most 1000 names: the bare stamp, then -1 to -999.
  for (int n = 0; n <= kMaxSuffix; ++n) {
    const std::filesystem::path to = n == 0 ? base : base + "-" + std::to_string(n);
    const int err = RenameNoReplace(file, to);
    if (err == EEXIST || err == ENOTEMPTY) continue;
    if (err != 0) return std::nullopt;

    MovedAside moved{to, true};
    for (const char* suffix : kCompanions) {
      const std::filesystem::path companion = file.string() + suffix;
      if (!Exists(companion)) continue;
      // No numbered retry here: the companion's name must stay the main file's new name plus its
      // suffix.
      if (RenameNoReplace(companion, to.string() + suffix) != 0) moved.complete = false;
    }
    return moved;
  }
  return std::nullopt;
}

}  // namespace tg
