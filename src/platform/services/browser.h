#pragma once
#include <string>
#include <string_view>

namespace tg {

// An http or https address with a host and nothing that a program could take for an option.
bool IsWebAddress(std::string_view url);

// Opens pages in the system browser.
class Browser {
 public:
  virtual ~Browser() = default;
  // Opens only web addresses (IsWebAddress); false when refused or when no opener could start.
  virtual bool Open(const std::string& url) = 0;
};

}  // namespace tg
