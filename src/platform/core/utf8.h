#pragma once
// UTF-8 text as code points and back.
#include <string>
#include <string_view>

namespace tg {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Code points of UTF-8 text; a malformed sequence (overlong, a surrogate, past U+10FFFF, cut short)
// reads as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// Appends one code point (a valid one: callers pass what DecodeUtf8 gave).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace tg
