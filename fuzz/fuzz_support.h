#pragma once
// What every fuzz target checks besides "no crash": a message that quotes input stays one short,
// printable line of valid UTF-8.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tagalong::fuzz {

inline constexpr size_t kMaxMessageBytes = 1024;

// Aborts (a finding) when message holds a control byte, invalid UTF-8 or is far too long.
inline void CheckMessage(std::string_view message) {
  bool ok = message.size() <= kMaxMessageBytes;
  for (size_t i = 0; ok && i < message.size();) {
    const auto b = static_cast<unsigned char>(message[i]);
    if (b < 0x20 || b == 0x7F) ok = false;
    if (b < 0x80) {
      ++i;
      continue;
    }
    const size_t n = b > 0xF4 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > message.size()) {
      ok = false;
      break;
    }
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(message[i + k]) & 0xC0) != 0x80) ok = false;
    i += n;
  }
  if (!ok) {
    std::fprintf(stderr, "unsafe message (%zu bytes)\n", message.size());
    std::abort();
  }
}

}  // namespace tagalong::fuzz
