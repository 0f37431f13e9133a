/*
 * Turns UTF-8 text into quads over a distance-field atlas held in memory. CachedLayout looks for a
 * finished layout and otherwise goes through Fit, Layout and LayoutOnce, which asks GetGlyph for
 * the metrics and so bakes what is missing. Load bakes the reserved letters first and sets
 * sharedTop_ beneath them; later glyphs fill the rows below, and Wipe empties those rows when they
 * run out. A wipe raises generation_, which is how Layout notices that cells it has just used may
 * be gone. TakeDirtyRows must be called once per frame, as it hands over the changed rows and
 * permits the next wipe.
 */
#include "desktop/font_atlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

namespace tg {
namespace {

// Load refuses a font without this glyph, and GetGlyph exempts it from the missing-glyph branch,
// which would otherwise call itself without end.
constexpr char32_t kFallback = U'?';
constexpr int kGap = 1;  // empty pixels between cells, so that filtering never reads a neighbour
// kFieldPerTexel in the header spells out the same 128, so the two must change together.
constexpr unsigned char kOnEdge = 128;

}  // namespace

// Built once, on the first call. Ё and ё are listed by hand because they lie outside the range
// 0x410 to 0x44F.
const std::u32string& FontAtlas::OwnLetters() {
  static const std::u32string letters = [] {
    std::u32string s;
    for (char32_t c = 0x20; c < 0x7F; ++c) s += c;
    for (char32_t c = 0x410; c <= 0x44F; ++c) s += c;
    s += U"Ёё«»×…—№₽";
    return s;
  }();
  return letters;
}

// The stbtt_fontinfo points into data rather than copying it, so the bytes must stay unchanged in
// memory for as long as info is used.
struct FontAtlas::Font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

// Defined here because Font is an incomplete type in the header, and unique_ptr needs the whole
// type to delete it.
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<FontAtlas>();
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open the font \"" + path + "\"");
  auto font = std::make_unique<Font>();
  font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A TrueType or OpenType header is 12 bytes before the first table record.
  if (font->data.size() < 12) return fail("the font \"" + path + "\" is empty or cut short");
  // Index 0 picks the first font of a collection, or the only one of a plain file. A negative
  // offset means the data was not recognised, and it must be tested before stbtt_InitFont uses it.
  const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset))
    return fail("the font \"" + path + "\" is not a TrueType font");
  if (!stbtt_FindGlyphIndex(&font->info, kFallback)) return fail("the font \"" + path + "\" has no Latin letters");

  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  atlas->font_ = std::move(font);
  const stbtt_fontinfo& info = atlas->font_->info;
  // Mapping one em to one pixel gives a factor from font units to em: with 2048 units per em, an
  // advance of 1024 becomes 0.5. The metrics kept from here on are in em, so one set serves every
  // font size.
  atlas->emScale_ = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  atlas->ascent_ = static_cast<float>(ascent) * atlas->emScale_;
  // The font gives the descent as a negative number below the baseline; it is stored positive so
  // that lineHeight can add it.
  atlas->descent_ = static_cast<float>(-descent) * atlas->emScale_;
  atlas->lineGap_ = static_cast<float>(gap) * atlas->emScale_;
  atlas->pixels_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  atlas->reserved_ = OwnLetters();
  // sharedTop_ is still 0 during this loop, which keeps Bake from wiping letters placed a moment
  // ago.
  for (char32_t c : atlas->reserved_) atlas->GetGlyph(c);
  // The shared area starts on a shelf of its own, below the last reserved one, so that clearing
  // whole rows in Wipe cannot touch a reserved letter.
  atlas->sharedTop_ = atlas->shelfY_ + atlas->shelfHeight_;
  atlas->shelfY_ = atlas->sharedTop_;
  atlas->shelfX_ = atlas->shelfHeight_ = 0;
  return atlas;
}

bool FontAtlas::HasGlyph(char32_t codepoint) const {
  return stbtt_FindGlyphIndex(&font_->info, static_cast<int>(codepoint)) != 0;
}

const Glyph& FontAtlas::GetGlyph(char32_t codepoint) {
  if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
  // A missing code point gets a copy of the '?' entry under its own key. The copies share one
  // atlas cell, and the font is not searched again for that code point.
  if (codepoint != kFallback && !HasGlyph(codepoint)) {
    const Glyph fallback = GetGlyph(kFallback);
    return glyphs_.emplace(codepoint, fallback).first->second;
  }
  // Bake runs before the insertion and may erase other entries through Wipe, so a Glyph reference
  // obtained earlier must not be used after this call.
  return glyphs_.emplace(codepoint, Bake(codepoint)).first->second;
}

// Fills shelves from left to right and from the top down, each as tall as its tallest cell. The
// gap goes left of and above the cell: a 40 by 50 cell on an empty atlas lands at (1, 1), leaving
// shelfX_ at 41 and shelfHeight_ at 51. Returns false, with x and y unset, when there is no room.
bool FontAtlas::Place(int w, int h, int& x, int& y) {
  if (w + kGap > kAtlasSize || h + kGap > kAtlasSize) return false;
  if (shelfX_ + w + kGap > kAtlasSize) {  // next shelf
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + kGap > kAtlasSize) return false;
  x = shelfX_ + kGap;
  y = shelfY_ + kGap;
  shelfX_ += w + kGap;
  shelfHeight_ = std::max(shelfHeight_, h + kGap);
  return true;
}

Glyph FontAtlas::Bake(char32_t codepoint) {
  const stbtt_fontinfo& info = font_->info;
  const int glyphIndex = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  Glyph g;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info, glyphIndex, &advance, &bearing);
  g.advance = static_cast<float>(advance) * emScale_;

  // The field is made once at kBakeSize and scaled when laid out. One pixel of distance changes
  // the value by 128 / 5 = 25.6, so it reaches 0 five pixels outside the outline, just where the
  // padding ends.
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, kBakeSize);
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, glyphIndex, kPadding, kOnEdge,
                                         static_cast<float>(kOnEdge) / kPadding, &w, &h, &xoff, &yoff);
  if (!sdf) return g;  // no outline: a space
  int x = 0, y = 0;
  bool placed = Place(w, h, x, y);
  // One wipe and one more try per frame. sharedTop_ is above 0 only once Load has finished with
  // the reserved letters.
  if (!placed && !wipedThisFrame_ && sharedTop_ > 0) {
    Wipe();
    placed = Place(w, h, x, y);
  }
  if (!placed) {
    // The glyph keeps its advance but has no bitmap, so the text shows a blank of the right width.
    // GetGlyph stores this result too, until a wipe drops it.
    full_ = true;
    stbtt_FreeSDF(sdf, nullptr);
    return g;
  }
  for (int row = 0; row < h; ++row)
    std::copy_n(sdf + static_cast<size_t>(row) * w, w, pixels_.begin() + static_cast<size_t>(y + row) * kAtlasSize + x);
  stbtt_FreeSDF(sdf, nullptr);
  MarkDirty(y, y + h);

  g.hasBitmap = true;
  g.x = x, g.y = y, g.w = w, g.h = h;
  g.left = static_cast<float>(xoff) / kBakeSize;
  // stb counts yoff downwards from the baseline, so a cell starting 36 pixels above it has yoff
  // -36 and top 36 / 48 = 0.75 em.
  g.top = static_cast<float>(-yoff) / kBakeSize;
  return g;
}

float FontAtlas::Kerning(char32_t left, char32_t right) const {
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&font_->info, static_cast<int>(left), static_cast<int>(right))) *
         emScale_;
}

// Keeps a single range that covers all changes: [10, 30) followed by [100, 140) becomes [10, 140).
// Equal ends mean that nothing is pending.
void FontAtlas::MarkDirty(int first, int end) {
  if (dirtyFirst_ == dirtyEnd_)
    dirtyFirst_ = first, dirtyEnd_ = end;
  else
    dirtyFirst_ = std::min(dirtyFirst_, first), dirtyEnd_ = std::max(dirtyEnd_, end);
}

void FontAtlas::Wipe() {
  // Glyphs without a bitmap go as well, so that one which found no room is tried again at its next
  // use.
  std::erase_if(glyphs_, [this](const auto& entry) {
    const Glyph& g = entry.second;
    return reserved_.find(entry.first) == std::u32string::npos && (!g.hasBitmap || g.y >= sharedTop_);
  });
  // A glyph the font lacks shows the reserved '?': it may stay. Every layout may hold a dropped cell.
  layouts_.clear();
  // Old pixels must be cleared because new cells have other sizes and do not write their gaps,
  // where remains would show at the edges under filtering.
  std::fill(pixels_.begin() + static_cast<ptrdiff_t>(sharedTop_) * kAtlasSize, pixels_.end(), 0);
  MarkDirty(sharedTop_, kAtlasSize);
  shelfX_ = shelfHeight_ = 0;
  shelfY_ = sharedTop_;
  full_ = false;
  wipedThisFrame_ = true;
  ++generation_;
}

void FontAtlas::TakeDirtyRows(int& first, int& end) {
  first = dirtyFirst_;
  end = dirtyEnd_;
  dirtyFirst_ = dirtyEnd_ = 0;
  wipedThisFrame_ = false;
}

float FontAtlas::MeasureLine(std::string_view utf8, float fontSize) {
  const std::u32string cps = DecodeUtf8(utf8);
  float width = 0.0f;
  for (size_t i = 0; i < cps.size(); ++i) {
    width += GetGlyph(cps[i]).advance;
    if (i > 0) width += Kerning(cps[i - 1], cps[i]);
  }
  return width * fontSize;
}

TextLayout FontAtlas::Fit(std::string_view utf8, float fontSize, float minFontSize, Text::Align align,
                          const UiRect& rect) {
  // Written with negations so that a NaN size also takes this path, as does a minimum that is no
  // smaller than fontSize.
  if (!(minFontSize > 0.0f) || !(minFontSize < fontSize)) return Layout(utf8, fontSize, align, rect);
  // Half a unit of extra height is tolerated, so that rounding does not shrink a text that just
  // fits.
  const auto fits = [&](const TextLayout& l) { return l.splitWords == 0 && l.height <= rect.size().y + 0.5f; };
  // A tenth smaller each step: a handful of layouts, once per text (callers keep the result).
  for (float size = fontSize;; size = std::max(minFontSize, size * 0.9f)) {
    // From 40 down to a minimum of 30 the sizes tried are 40, 36, 32.4 and 30; the clamp makes
    // sure that the minimum itself is tried.
    TextLayout l = Layout(utf8, size, align, rect);
    if (fits(l)) return l;
    if (size <= minFontSize) break;
  }
  // The longest start of the text that fits with "…" after it.
  const std::u32string cps = DecodeUtf8(utf8);
  const auto cut = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) AppendUtf8(s, cps[i]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    AppendUtf8(s, U'…');
    return Layout(s, minFontSize, align, rect);
  };
  // Binary search on the number of code points kept, where lo is the longest start known to fit.
  // Rounding mid up matters: with lo 3 and hi 4, rounding down would try 3 forever. If nothing
  // fits, the result is "…" alone.
  size_t lo = 0, hi = cps.size();
  TextLayout best = cut(0);
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    TextLayout l = cut(mid);
    if (fits(l))
      lo = mid, best = std::move(l);
    else
      hi = mid - 1;
  }
  return best;
}

const TextLayout& FontAtlas::CachedLayout(std::string_view utf8, float fontSize, float minFontSize, Text::Align align,
                                          const UiRect& rect) {
  // The bytes after the text have a fixed total length, so texts of different lengths cannot
  // produce the same key.
  layoutKey_.assign(utf8);
  const auto append = [this](const auto& v) { layoutKey_.append(reinterpret_cast<const char*>(&v), sizeof v); };
  append(fontSize);
  append(minFontSize);
  append(align);
  append(rect.min);
  append(rect.max);
  if (auto it = layouts_.find(layoutKey_); it != layouts_.end()) return it->second;
  if (layouts_.size() >= kMaxCachedLayouts) layouts_.clear();
  // Fit may wipe the atlas and with it clear layouts_, so the new entry goes in only after it
  // returns.
  TextLayout layout = Fit(utf8, fontSize, minFontSize, align, rect);
  return layouts_.emplace(layoutKey_, std::move(layout)).first->second;
}

TextLayout FontAtlas::Layout(std::string_view utf8, float fontSize, Text::Align align, const UiRect& rect) {
  const int generation = generation_;
  TextLayout out = LayoutOnce(utf8, fontSize, align, rect);
  // A wipe while laying out may have dropped cells placed before it: once more, now that they are gone.
  if (generation_ != generation) out = LayoutOnce(utf8, fontSize, align, rect);
  return out;
}

TextLayout FontAtlas::LayoutOnce(std::string_view utf8, float fontSize, Text::Align align, const UiRect& rect) {
  TextLayout out;
  out.fontSize = fontSize;
  if (!(fontSize > 0.0f) || !std::isfinite(fontSize)) return out;
  const std::u32string cps = DecodeUtf8(utf8);
  // Lines are broken in em: a rectangle 200 wide at size 40 holds 5 em. A width of zero or less
  // turns wrapping off.
  const float maxWidth = rect.size().x / fontSize;  // in em
  auto advanceAt = [&](size_t i, size_t lineStart) {
    float a = GetGlyph(cps[i]).advance;
    if (i > lineStart) a += Kerning(cps[i - 1], cps[i]);
    return a;
  };

  // Greedy line breaking: a line ends at '\n', or at its last space before the width runs out, or
  // inside a word that alone is wider than the rectangle.
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  size_t i = 0;
  // The test is <= so that an empty text still gives one line, and a text ending in '\n' gives a
  // last empty one. A next of size + 1 marks the end.
  while (i <= cps.size()) {
    const size_t begin = i;
    size_t end = cps.size(), next = cps.size() + 1;
    size_t lastSpace = SIZE_MAX;
    float width = 0.0f;
    for (size_t j = begin; j < cps.size(); ++j) {
      if (cps[j] == U'\n') {
        end = j, next = j + 1;
        break;
      }
      const float a = advanceAt(j, begin);
      // With 5 em and letters 1 em wide, "aaa bbb" overflows at its second b and breaks at the
      // space, while "aaaaaa" is split after five letters. Requiring j > begin puts at least one
      // character on a line, so the loop advances. A space may overhang, as it is trimmed below.
      if (maxWidth > 0.0f && width + a > maxWidth && j > begin && cps[j] != U' ') {
        if (lastSpace != SIZE_MAX)
          end = lastSpace, next = lastSpace + 1;
        else
          end = j, next = j, ++out.splitWords;
        break;
      }
      if (cps[j] == U' ') lastSpace = j;
      width += a;
    }
    // Spaces at the end of a line take no room.
    size_t visibleEnd = end;
    while (visibleEnd > begin && cps[visibleEnd - 1] == U' ') --visibleEnd;
    // Summed again because width may include trailing spaces or a word that moved to the next
    // line.
    float w = 0.0f;
    for (size_t j = begin; j < visibleEnd; ++j) w += advanceAt(j, begin);
    lines.push_back({begin, visibleEnd, w});
    i = next;
    if (next > cps.size()) break;
  }

  const float lineHeight = this->lineHeight() * fontSize;
  out.lines = static_cast<int>(lines.size());
  out.height = lineHeight * static_cast<float>(lines.size());
  // The block's top is half its height above the centre, and the first baseline lies one ascent
  // below that. With y up, later baselines are lower.
  float baseline = rect.center().y + out.height * 0.5f - ascent_ * fontSize;
  const float texel = 1.0f / kAtlasSize;
  const float cellScale = fontSize / kBakeSize;  // atlas pixels to layout units
  for (const Line& line : lines) {
    const float w = line.width * fontSize;
    out.width = std::max(out.width, w);
    float pen = rect.min.x;
    if (align == Text::Align::Center)
      pen = rect.center().x - w * 0.5f;
    else if (align == Text::Align::Right)
      pen = rect.max.x - w;
    for (size_t j = line.begin; j < line.end; ++j) {
      if (j > line.begin) pen += Kerning(cps[j - 1], cps[j]) * fontSize;
      const Glyph& g = GetGlyph(cps[j]);
      if (g.hasBitmap) {
        PlacedGlyph p;
        p.min.x = pen + g.left * fontSize;
        p.max.y = baseline + g.top * fontSize;
        p.max.x = p.min.x + static_cast<float>(g.w) * cellScale;
        p.min.y = p.max.y - static_cast<float>(g.h) * cellScale;
        p.uvMin = {static_cast<float>(g.x) * texel, static_cast<float>(g.y) * texel};
        p.uvMax = {static_cast<float>(g.x + g.w) * texel, static_cast<float>(g.y + g.h) * texel};
        out.glyphs.push_back(p);
      }
      pen += g.advance * fontSize;
    }
    baseline -= lineHeight;
  }
  return out;
}

}  // namespace tg
