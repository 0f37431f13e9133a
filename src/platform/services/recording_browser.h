#pragma once
// The browser test double: remembers what it was asked to open, refusing what SystemBrowser refuses.
#include <string>
#include <vector>

#include "platform/services/browser.h"

namespace tg {

class RecordingBrowser final : public Browser {
 public:
  bool Open(const std::string& url) override {
    if (!IsWebAddress(url)) {
      refused_.push_back(url);
      return false;
    }
    opened_.push_back(url);
    return true;
  }

  // Addresses opened, in order.
  const std::vector<std::string>& opened() const { return opened_; }
  // Addresses refused, in order.
  const std::vector<std::string>& refused() const { return refused_; }
  void Clear() {
    opened_.clear();
    refused_.clear();
  }

 private:
  std::vector<std::string> opened_;
  std::vector<std::string> refused_;
};

}  // namespace tg
