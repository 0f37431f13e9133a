/*
 * Checks the path from UTF-8 text to placed glyphs: decoding bytes to code points, baking glyph
 * cells into one atlas on demand, and laying text out in a rect with wrapping, alignment and a
 * cache. Baking marks atlas rows as changed, and TakeDirtyRows collects them once for upload,
 * which in these tests also separates one frame from the next. Expectations come from ink counts
 * and from comparing layouts with each other, not from stored pictures, and each fixture test
 * loads its own atlas, so glyph and cache counts start from a known state.
 */
#include "desktop/font_atlas.h"

#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tg::test {
namespace {

// TAGALONG_ASSET_DIR has to be a string literal set by the build, as it is joined to the next
// literal while compiling.
const std::string kFont = TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf";

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
  struct Case {
    std::string text;
    std::u32string expected;
  };
  // A malformed sequence becomes a single U+FFFD however many bytes it has: ED A0 80 gives one,
  // not three. A byte that does not continue the sequence is kept, so the z after D0 survives.
  const Case cases[] = {
      {"Ab", U"Ab"},
      {"Меню х", U"Меню х"},
      {"Ёж", U"Ёж"},
      {"€ 😀", U"€ 😀"},
      {"\xD0", U"\uFFFD"},              // cut short
      {"a\xD0z", U"a\uFFFDz"},          // continuation missing
      {"\xC0\xAF", U"\uFFFD"},          // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD"},      // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},  // past U+10FFFF
      {"\x80x", U"\uFFFDx"},            // stray continuation byte
      {"", U""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(FontAtlas, UnusableFontFilesAreReportedNotFatal) {
  testing::TempDir dir;
  const auto write = [&](const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream((dir / name).string(), std::ios::binary) << bytes;
    return (dir / name).string();
  };
  // The last file has the opening version bytes of a TrueType font and then stops, so checking the
  // start alone would accept it. Its length is given because the string would otherwise end at the
  // first zero byte.
  for (const std::string& path :
       {(dir / "missing.ttf").string(), write("empty.ttf", ""), write("text.ttf", "not a font at all, just words"),
        write("short.ttf", std::string("\0\1\0\0\0\0", 6))}) {
    std::string error;
    EXPECT_EQ(FontAtlas::Load(path, &error), nullptr) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
}

// Loads the font afresh for each test, so what one test bakes or caches is not seen by another.
class FontAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    font = FontAtlas::Load(kFont, &error);
    ASSERT_TRUE(font) << error;
  }
  // Atlas pixels inside a glyph's cell at or past the edge value.
  int InkOf(const Glyph& g) const {
    // The atlas holds one byte per pixel, row after row, kAtlasSize wide. It is a distance field
    // in which 128 marks the outline and higher values lie inside, so this counts the glyph's
    // solid area without its padding.
    int ink = 0;
    for (int y = g.y; y < g.y + g.h; ++y)
      for (int x = g.x; x < g.x + g.w; ++x)
        ink += font->pixels()[static_cast<size_t>(y) * FontAtlas::kAtlasSize + x] >= 128;
    return ink;
  }
  std::unique_ptr<FontAtlas> font;
};

TEST_F(FontAtlasTest, BakesLatinAndCyrillicAtLoadAndOtherLettersOnFirstUse) {
  const size_t own = font->bakedGlyphs();
  EXPECT_GT(own, 150u) << "the game's own letters are there from the start";
  // A Greek letter is not among those baked at load, so asking for it adds exactly one.
  font->GetGlyph(U'λ');
  EXPECT_EQ(font->bakedGlyphs(), own + 1);
  for (char32_t cp : {U'A', U'x', U'х', U'ж', U'Ё', U'Й', U'ы', U'?', U'λ'}) {
    SCOPED_TRACE(static_cast<uint32_t>(cp));
    EXPECT_TRUE(font->HasGlyph(cp));
    const Glyph& g = font->GetGlyph(cp);
    ASSERT_TRUE(g.hasBitmap);
    EXPECT_GT(InkOf(g), 50);
    EXPECT_GT(g.advance, 0.3f);
    EXPECT_LT(g.advance, 1.2f);
  }
  // The changed rows run from first up to but not including end, and taking them clears them.
  // Equal values later mean there is nothing to upload.
  int first = 0, end = 0;
  font->TakeDirtyRows(first, end);
  EXPECT_LT(first, end);
  const size_t baked = font->bakedGlyphs();
  font->GetGlyph(U'ж');
  EXPECT_EQ(font->bakedGlyphs(), baked) << "baked once";
  font->TakeDirtyRows(first, end);
  EXPECT_EQ(first, end) << "nothing new to upload";

  // Distinct glyphs have distinct cells.
  const Glyph& a = font->GetGlyph(U'х');
  const Glyph& b = font->GetGlyph(U'x');
  EXPECT_FALSE(a.x == b.x && a.y == b.y);
}

// Ad text with hundreds of other letters fills the atlas: the game's own letters still draw, and a new
// letter still finds room in a later frame.
TEST_F(FontAtlasTest, OtherTextNeverCrowdsOutTheGamesOwnLetters) {
  std::string flood;
  int letters = 0;
  // Collects up to 900 letters the font has, leaving out U+0410 to U+044F, the basic Russian
  // alphabet. The loop after it moves on to the next letter the font has, which is therefore not
  // in the flood.
  char32_t c = 0xA0;
  for (; c < 0x3000 && letters < 900; ++c)
    if (font->HasGlyph(c) && !(c >= 0x410 && c <= 0x44F)) AppendUtf8(flood, c), ++letters;
  while (!font->HasGlyph(c)) ++c;
  const char32_t later = c;  // a letter of neither text
  const UiRect rect{{0, 0}, {4000, 4000}};
  int first = 0, end = 0;
  // Three frames of the same text, so the atlas is tested after it has been filled and asked
  // again, not just the first time.
  for (int frame = 0; frame < 3; ++frame) {
    font->Layout(flood, 40.0f, Text::Align::Center, rect);
    font->TakeDirtyRows(first, end);
  }
  const std::string own = "7500 Настройки";
  const TextLayout laid = font->Layout(own, 48.0f, Text::Align::Center, rect);
  // Counts code points, not bytes: 4 digits, a space and 9 letters make 14, less the space 13.
  EXPECT_EQ(laid.glyphs.size(), DecodeUtf8(own).size() - 1) << "every letter but the space";
  // A placed quad does not prove that its cell still holds the letter, so the ink is counted as
  // well.
  for (char32_t own : DecodeUtf8("7500Настройки"))
    EXPECT_GT(InkOf(font->GetGlyph(own)), 20) << static_cast<uint32_t>(own);
  // Ends the crowded frame. The new letter is asked for after this, when room can be made for it.
  font->TakeDirtyRows(first, end);
  EXPECT_TRUE(font->GetGlyph(later).hasBitmap);
}

TEST_F(FontAtlasTest, SpaceAdvancesWithoutInkAndUnknownCodePointsShowAsQuestionMarks) {
  const Glyph& space = font->GetGlyph(U' ');
  EXPECT_FALSE(space.hasBitmap);
  EXPECT_GT(space.advance, 0.2f);
  // A private-use code point, to which Unicode gives no character. The assert below guards against
  // a font that defines it anyway, which would make the comparison meaningless.
  const char32_t privateUse = 0xE123;
  ASSERT_FALSE(font->HasGlyph(privateUse));
  const Glyph& unknown = font->GetGlyph(privateUse);
  const Glyph& question = font->GetGlyph(U'?');
  EXPECT_EQ(unknown.x, question.x);
  EXPECT_EQ(unknown.y, question.y);
  EXPECT_FLOAT_EQ(unknown.advance, question.advance);
}

TEST_F(FontAtlasTest, LinesAlignInsideTheRect) {
  const UiRect rect{{100, 100}, {900, 300}};
  // The line has to fit the 800-unit rect, or it would wrap and the single-line checks below would
  // not hold. Layout must report this same width.
  const float width = font->MeasureLine("Меню х", 60.0f);
  ASSERT_GT(width, 100.0f);
  for (Text::Align align : {Text::Align::Left, Text::Align::Center, Text::Align::Right}) {
    const TextLayout layout = font->Layout("Меню х", 60.0f, align, rect);
    ASSERT_EQ(layout.lines, 1);
    ASSERT_EQ(layout.glyphs.size(), 5u);  // the space has no quad
    EXPECT_NEAR(layout.width, width, 1e-3f);
    // Starts from reversed extremes so that the first glyph sets all four sides.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const PlacedGlyph& g : layout.glyphs) {
      left = std::min(left, g.min.x), right = std::max(right, g.max.x);
      bottom = std::min(bottom, g.min.y), top = std::max(top, g.max.y);
    }
    // Cells reach a little past the ink (the distance field's padding).
    const float pad = FontAtlas::kPadding * 60.0f / FontAtlas::kBakeSize + 6.0f;
    // Left text starts at x 100 and right text ends at 900, give or take the padding. When
    // centred, the padding on both sides cancels out, so the tolerance can be tighter.
    if (align == Text::Align::Left) {
      EXPECT_NEAR(left, rect.min.x, pad);
    } else if (align == Text::Align::Right) {
      EXPECT_NEAR(right, rect.max.x, pad);
    } else {
      EXPECT_NEAR((left + right) * 0.5f, rect.center().x, 4.0f);
    }
    EXPECT_NEAR((bottom + top) * 0.5f, rect.center().y, 12.0f) << "the line sits in the middle";
  }
}

TEST_F(FontAtlasTest, LongTextWrapsAtSpacesAndNewlinesBreakLines) {
  const float fontSize = 50.0f;
  const std::string words = "Нажмите кнопку чтобы начать игру заново";
  const float oneLine = font->MeasureLine(words, fontSize);
  const UiRect narrow{{0, 0}, {oneLine * 0.45f, 500}};
  const TextLayout wrapped = font->Layout(words, fontSize, Text::Align::Left, narrow);
  // Two lines of 45% hold at most 90% of the text, so a third is needed.
  EXPECT_GE(wrapped.lines, 3);
  EXPECT_LE(wrapped.width, narrow.size().x + 1e-3f);
  EXPECT_NEAR(wrapped.height, wrapped.lines * font->lineHeight() * fontSize, 1e-3f);

  const TextLayout broken = font->Layout("один\nдва\n\nтри", fontSize, Text::Align::Center, {{0, 0}, {2000, 500}});
  // The empty line between the two newlines in a row counts: two words, a blank line and the last
  // word make 4.
  EXPECT_EQ(broken.lines, 4);
  // A single word wider than the rect is split rather than lost.
  const TextLayout split = font->Layout("ЖЖЖЖЖЖЖЖЖЖ", fontSize, Text::Align::Left, {{0, 0}, {100, 500}});
  EXPECT_GT(split.lines, 1);
  // Splitting loses no letters and adds none, such as a hyphen.
  EXPECT_EQ(split.glyphs.size(), 10u);
  // Nothing to lay out.
  EXPECT_TRUE(font->Layout("text", 0.0f, Text::Align::Left, narrow).glyphs.empty());
  EXPECT_TRUE(font->Layout("", fontSize, Text::Align::Left, narrow).glyphs.empty());
}

// Compares floats exactly: a cached layout has to be the very result of the same calculation, not
// a close one. The glyph counts are compared first, so indexing b with a's length stays in range.
bool SameLayout(const TextLayout& a, const TextLayout& b) {
  if (a.lines != b.lines || a.width != b.width || a.height != b.height || a.glyphs.size() != b.glyphs.size())
    return false;
  for (size_t i = 0; i < a.glyphs.size(); ++i) {
    const PlacedGlyph &x = a.glyphs[i], &y = b.glyphs[i];
    if (x.min != y.min || x.max != y.max || x.uvMin != y.uvMin || x.uvMax != y.uvMax) return false;
  }
  return true;
}

TEST_F(FontAtlasTest, ACachedLayoutIsTheLayoutOfExactlyItsTextSizeAlignmentAndRect) {
  const UiRect rect{{100, 100}, {500, 300}};
  struct Case {
    const char* name;
    std::string text;
    float size;
    Text::Align align;
    UiRect rect;
  };
  // Each case differs from the first in one respect, so a cache key that left that part out would
  // return the wrong layout. The last text has a zero byte after "Bal", so the key must use its
  // full length.
  const Case cases[] = {
      {"base", "Balance 120", 48.0f, Text::Align::Center, rect},
      {"other text", "Balance 121", 48.0f, Text::Align::Center, rect},
      {"other size", "Balance 120", 60.0f, Text::Align::Center, rect},
      {"other alignment", "Balance 120", 48.0f, Text::Align::Left, rect},
      {"moved rect", "Balance 120", 48.0f, Text::Align::Center, {{110, 100}, {510, 300}}},
      {"narrow rect wraps", "Balance 120", 48.0f, Text::Align::Center, {{100, 100}, {250, 300}}},
      {"text continuing past a zero byte", std::string("Bal\0ance", 8), 48.0f, Text::Align::Center, rect},
  };
  // The first round fills the cache and the second has to find the same entries. Layout is
  // computed afresh as the reference both times.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (round ? ", again" : ""));
      const TextLayout& cached = font->CachedLayout(c.text, c.size, 0.0f, c.align, c.rect);
      EXPECT_TRUE(SameLayout(cached, font->Layout(c.text, c.size, c.align, c.rect)));
    }
    // A count above 7 would mean repeated entries, and one below it that cases shared an entry.
    EXPECT_EQ(font->cachedLayouts(), std::size(cases)) << "one entry per distinct case, reused the second round";
  }

  // Texts that change every frame (a timer) start the cache over rather than grow it.
  for (size_t k = 0; k < 2 * FontAtlas::kMaxCachedLayouts; ++k)
    font->CachedLayout(std::to_string(k), 48.0f, 0.0f, Text::Align::Center, rect);
  // Twice the limit of distinct texts went in, so the cache was emptied on the way. The text used
  // earlier must come out right whether it is still held or laid out anew.
  EXPECT_LE(font->cachedLayouts(), FontAtlas::kMaxCachedLayouts);
  EXPECT_TRUE(SameLayout(font->CachedLayout("Balance 120", 48.0f, 0.0f, Text::Align::Center, rect),
                         font->Layout("Balance 120", 48.0f, Text::Align::Center, rect)));
}

}  // namespace
}  // namespace tg::test
