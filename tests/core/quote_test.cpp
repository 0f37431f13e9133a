// Quoting outside input in messages: one line, no terminal escapes, short.
#include "platform/core/quote.h"

#include <string>

#include <gtest/gtest.h>

namespace tg {
namespace {

TEST(Quote, EscapesWhatATerminalWouldActOn) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    const char* quoted;
  } cases[] = {
      {"plain", "\"plain\""},
      {"two\nlines", "\"two\\nlines\""},
      {"tab\tcr\r", "\"tab\\tcr\\r\""},
      {"\x1b[31mred", "\"\\x1b[31mred\""},
      {"cut\0here"s, "\"cut\\x00here\""},
      {"del\x7f", "\"del\\x7f\""},
      {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
      {"Принять", "\"Принять\""},
      {"bad \xff\xfe utf-8", "\"bad \\xff\\xfe utf-8\""},
      {"lone \xd0 lead", "\"lone \\xd0 lead\""},
      {"overlong \xc0\xaf", "\"overlong \\xc0\\xaf\""},
      {"surrogate \xed\xa0\x80", "\"surrogate \\xed\\xa0\\x80\""},
      // Overlong three- and four-byte forms and a code point past U+10FFFF, beside the first and
      // last code points of each length that are well formed.
      {"\xe0\x80\x80", "\"\\xe0\\x80\\x80\""},
      {"\xe0\x9f\xbf", "\"\\xe0\\x9f\\xbf\""},
      {"\xe0\xa0\x80", "\"\xe0\xa0\x80\""},
      {"\xf0\x80\x80\x80", "\"\\xf0\\x80\\x80\\x80\""},
      {"\xf0\x8f\xbf\xbf", "\"\\xf0\\x8f\\xbf\\xbf\""},
      {"\xf0\x90\x80\x80", "\"\xf0\x90\x80\x80\""},
      {"\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
      {"\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},
      {"\xed\x9f\xbf", "\"\xed\x9f\xbf\""},
      {"\xf5\x80\x80\x80", "\"\\xf5\\x80\\x80\\x80\""},
      {"cut \xe2\x82", "\"cut \\xe2\\x82\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted) << Escaped(c.text);
  EXPECT_EQ(Escaped("a\"b\n"), "a\"b\\n");
}

TEST(Quote, CutsLongInputAndSaysHowLongItWas) {
  const std::string huge(50'000'000, 'a');
  const std::string q = Quoted(huge);
  EXPECT_LT(q.size(), kQuoteMaxBytes + 40);
  EXPECT_EQ(q, "\"" + std::string(kQuoteMaxBytes, 'a') + "\"... (50000000 bytes)");
  EXPECT_EQ(Escaped("abcdef", 3), "abc... (6 bytes)");
  EXPECT_EQ(Quoted("abc", 3), "\"abc\"");
  // A cut never splits a character into invalid bytes.
  const std::string cyrillic = Quoted("жжжж", 3);
  EXPECT_EQ(cyrillic, "\"жж\"... (8 bytes)");
}

}  // namespace
}  // namespace tg
