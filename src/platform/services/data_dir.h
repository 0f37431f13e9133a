#pragma once
// Where the game keeps its files on a desktop.
#include <filesystem>
#include <string>

namespace tg {

// $XDG_DATA_HOME/tagalong when XDG_DATA_HOME is set and absolute, else $HOME/.local/share/tagalong,
// else ./tagalong-data.
std::filesystem::path DefaultDataDirectory();

// Creates the directory and any missing parents with 0700 permissions; an existing directory keeps
// its permissions. True when the directory exists afterwards.
bool EnsureDirectory(const std::filesystem::path& dir);

// One running game per data directory: each keeps its progress in memory and commits it, so two
// would overwrite each other's. The lock is an flock on "<dir>/instance.lock", held from construction
// to destruction; it goes with its process however that ends (a kill included), and is not passed to
// programs the game starts.
class DataDirLock {
 public:
  enum class State {
    Held,         // this process holds it
    HeldByOther,  // another process does: holder() says which when it could be read
    Failed,       // the lock file could not be opened or locked: error() says why
  };
  explicit DataDirLock(const std::filesystem::path& dir);
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  State state() const { return state_; }
  // The holder's process id as it wrote it, 0 when unknown.
  long holder() const { return holder_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::Failed;
  long holder_ = 0;
  std::string error_;
};

}  // namespace tg
