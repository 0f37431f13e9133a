#pragma once
// Which language a shown text is in, for the tests that read the game's screens.
#include <cctype>
#include <string>

namespace tagalong::testing {

// Any letter of U+0400..U+04FF (their UTF-8 lead bytes are D0..D3).
inline bool HasCyrillic(const std::string& text) {
  for (unsigned char ch : text)
    if (ch >= 0xD0 && ch <= 0xD3) return true;
  return false;
}

// The Latin letters a Russian screen shows too: the title, the names of our games, the wheel's X2 and
// X3, the game time's "C". True as well for a text without letters.
inline bool KeptInRussian(const std::string& text) {
  std::string letters;
  for (char ch : text)
    if (std::isalpha(static_cast<unsigned char>(ch))) letters += ch;
  return letters.empty() || letters == "TAGALONG" || letters == "Pirrup" || letters == "Tavreen" || letters == "X" ||
         letters == "C";
}

}  // namespace tagalong::testing
