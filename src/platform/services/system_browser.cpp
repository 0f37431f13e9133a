#include "platform/services/system_browser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <utility>

extern char** environ;

namespace tg {

namespace {

// The opener starts with default signal handling and nothing blocked, whatever the game set up,
// and without the game's terminal input.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  const posix_spawnattr_t* attr() const { return &attr_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

SystemBrowser::SystemBrowser(std::string opener) : opener_(std::move(opener)) {}

SystemBrowser::~SystemBrowser() { ReapFinished(); }

bool SystemBrowser::Open(const std::string& url) {
  ReapFinished();
  if (!IsWebAddress(url) || opener_.empty()) return false;
  const SpawnSetup setup;
  std::string opener = opener_;
  std::string address = url;
  char* argv[] = {opener.data(), address.data(), nullptr};
  pid_t pid = 0;
  // glibc reports a program that cannot be run (missing, not executable) as an error here.
  if (posix_spawnp(&pid, opener.c_str(), setup.actions(), setup.attr(), argv, environ) != 0) return false;
  children_.push_back(pid);
  return true;
}

void SystemBrowser::ReapFinished() {
  std::erase_if(children_, [](pid_t pid) {
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    // ECHILD: someone else reaped it (a SIGCHLD handler set to ignore); either way it is gone.
    return r == pid || r < 0;
  });
}

}  // namespace tg
