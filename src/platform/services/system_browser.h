#pragma once
// Opens web pages with the desktop's opener program, started directly: never through a shell, so
// nothing in an address is ever interpreted.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/services/browser.h"

namespace tg {

class SystemBrowser final : public Browser {
 public:
  // opener is looked up in PATH unless it contains a slash.
  explicit SystemBrowser(std::string opener = "xdg-open");
  SystemBrowser(const SystemBrowser&) = delete;
  SystemBrowser& operator=(const SystemBrowser&) = delete;
  // Reaps openers that have finished; never waits for one still running.
  ~SystemBrowser() override;

  // Starts "opener url" for a web address; true when the opener started.
  bool Open(const std::string& url) override;
  // Collects openers that have exited, without waiting. Open calls it too.
  void ReapFinished();
  // Openers started and not yet reaped.
  size_t running() const { return children_.size(); }

 private:
  std::string opener_;
  std::vector<pid_t> children_;
};

}  // namespace tg
