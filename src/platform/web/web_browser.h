#pragma once
// Opens web pages in a new tab of the browser the game runs in.
#include "platform/services/browser.h"

namespace tg {

class WebBrowser final : public Browser {
 public:
  // Web addresses only (IsWebAddress). True when the browser gave a tab (a popup blocker may not).
  bool Open(const std::string& url) override;
};

}  // namespace tg
