/*
 * Decides whether a text is an address fit to open, testing length and characters first, then the
 * scheme, then the authority up to the first '/', '?' or '#', all on views of the caller's string.
 */
#include "platform/services/browser.h"

#include <cstddef>

namespace tg {

namespace {

constexpr size_t kMaxAddressLength = 2048;

// Only s is folded, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// Visible ASCII only: no space, no control character, nothing above 0x7e (non-ASCII comes percent-encoded).
bool AllVisibleAscii(std::string_view s) {
  for (const char c : s)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

bool AllDigits(std::string_view s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The host of an authority "[userinfo@]host[:port]"; false when it is empty or the port is not a number.
bool HasHost(std::string_view authority) {
  // The last '@' counts: "a@b@host" leaves "host".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  // A bracketed IPv6 host has colons of its own, so the port is sought only after the ']':
  // "[::1]:80" splits into "[::1]" and "80".
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    host = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    port = rest.empty() ? rest : rest.substr(1);
  } else if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  // AllDigits is true for an empty port, so "host:" passes, while "host:80:1" fails on the colon
  // in "80:1".
  return !host.empty() && AllDigits(port);
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  if (url.empty() || url.size() > kMaxAddressLength || !AllVisibleAscii(url)) return false;
  std::string_view rest;
  if (StartsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else if (StartsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else
    return false;
  return HasHost(rest.substr(0, rest.find_first_of("/?#")));
}

}  // namespace tg
