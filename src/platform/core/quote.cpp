#include "platform/core/quote.h"

#include <cstdint>

namespace tg {
namespace {

// Length of the well-formed UTF-8 sequence at the start of s, or 0 when it is not one (overlong
// forms, surrogates and code points past U+10FFFF included).
size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t b0 = byte(0);
  size_t n = 0;
  uint32_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF)
    n = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n || byte(1) < lo || byte(1) > hi) return 0;
  for (size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

void AppendHex(std::string& out, uint8_t b) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[b >> 4];
  out += kDigits[b & 0xF];
}

// The escaped text, without the note of a cut; false in `whole` when it was cut.
std::string EscapedWith(std::string_view text, size_t maxBytes, bool quote, bool& whole) {
  std::string out;
  size_t i = 0;
  while (i < text.size() && i < maxBytes) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b >= 0x80) {
      if (const size_t n = Utf8SequenceLength(text.substr(i))) {
        out.append(text.substr(i, n));
        i += n;
      } else {
        AppendHex(out, b);
        ++i;
      }
      continue;
    }
    switch (b) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        if (quote)
          out += "\\\"";
        else
          out += '"';
        break;
      default:
        if (b < 0x20 || b == 0x7F)
          AppendHex(out, b);
        else
          out += static_cast<char>(b);
    }
    ++i;
  }
  whole = i == text.size();
  return out;
}

std::string CutNote(size_t bytes) { return "... (" + std::to_string(bytes) + " bytes)"; }

}  // namespace

std::string Escaped(std::string_view text, size_t maxBytes) {
  bool whole = true;
  std::string out = EscapedWith(text, maxBytes, false, whole);
  return whole ? out : out + CutNote(text.size());
}

std::string Quoted(std::string_view text, size_t maxBytes) {
  bool whole = true;
  const std::string body = EscapedWith(text, maxBytes, true, whole);
  // The note of a cut goes after the closing quote: it is not part of the value.
  return "\"" + body + "\"" + (whole ? "" : CutNote(text.size()));
}

}  // namespace tg
