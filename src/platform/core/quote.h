#pragma once
// Quoting outside input (settings values, script lines, file names) in a one-line message: whatever
// the bytes, the quote stays on one line, sends no terminal escapes and stays short.
#include <cstddef>
#include <string>
#include <string_view>

namespace tg {

// Long enough to recognise a value, short enough for one terminal line.
inline constexpr size_t kQuoteMaxBytes = 80;

// text with control bytes, DEL, backslashes and invalid UTF-8 written as escapes (\n, \t, \\, \xNN),
// cut after about maxBytes of input with "..." and the full size in bytes.
std::string Escaped(std::string_view text, size_t maxBytes = kQuoteMaxBytes);
// Escaped(text) in double quotes; a double quote inside is escaped too.
std::string Quoted(std::string_view text, size_t maxBytes = kQuoteMaxBytes);

}  // namespace tg
