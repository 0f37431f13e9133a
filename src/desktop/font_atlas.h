#pragma once
// One TrueType font as a signed-distance-field glyph atlas, glyphs baked the first time a text needs
// them, and the text layout (line breaks, alignment) that drawing uses. No GL here: the UI renderer
// uploads the rows that changed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/utf8.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace tg {

struct Glyph {
  float advance = 0.0f;    // pen advance, in em
  bool hasBitmap = false;  // false for spaces and glyphs the atlas had no room for
  int x = 0, y = 0;        // top-left of the cell in the atlas, pixels
  int w = 0, h = 0;        // cell size, pixels
  float left = 0.0f;       // cell's left edge from the pen, in em
  float top = 0.0f;        // cell's top edge above the baseline, in em
};

// A glyph placed by the layout: a quad in the layout's space (y up) and its atlas texture coordinates.
struct PlacedGlyph {
  Vec2 min, max;
  Vec2 uvMin, uvMax;  // uvMin at the quad's top-left, uvMax at its bottom-right
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  int lines = 0;
  float width = 0.0f;     // widest line
  float height = 0.0f;    // lines times line height
  int splitWords = 0;     // line ends that fell inside a word too wide for the rectangle
  float fontSize = 0.0f;  // the size it was laid out at
};

class FontAtlas {
 public:
  static constexpr int kAtlasSize = 1024;
  static constexpr float kBakeSize = 48.0f;  // pixels per em in the atlas
  static constexpr int kPadding = 5;         // distance field reach around each glyph, pixels
  // The field (0..1, the edge at 128/255) falls from the edge to 0 over kPadding pixels.
  static constexpr float kFieldPerTexel = 128.0f / 255.0f / kPadding;

  // Null with a reason when the file cannot be read or is not a usable font.
  static std::unique_ptr<FontAtlas> Load(const std::string& path, std::string* error);
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // What the game itself writes, in English and Russian: Latin letters, digits and signs, Russian,
  // and the few symbols of its texts. Baked at load and never dropped, whatever other text fills the atlas.
  static const std::u32string& OwnLetters();

  // Baked on first use. A code point the font lacks shows as '?'.
  const Glyph& GetGlyph(char32_t codepoint);
  bool HasGlyph(char32_t codepoint) const;
  float Kerning(char32_t left, char32_t right) const;  // in em
  float ascent() const { return ascent_; }             // em above the baseline
  float descent() const { return descent_; }           // em below it (positive)
  float lineHeight() const { return ascent_ + descent_ + lineGap_; }

  // Width of one line of text (no breaks) at this font size.
  float MeasureLine(std::string_view utf8, float fontSize);
  // Lays text out inside a rectangle (y up): words wrap at the rectangle's width, '\n' breaks a line,
  // lines align left, centre or right, the block of lines is centred vertically.
  TextLayout Layout(std::string_view utf8, float fontSize, Text::Align align, const UiRect& rect);
  // Layout at fontSize or, with minFontSize above 0, at the largest size down to minFontSize at which
  // the text fits the rectangle without a split word; what does not fit even then is cut with "…".
  TextLayout Fit(std::string_view utf8, float fontSize, float minFontSize, Text::Align align, const UiRect& rect);
  // Fit's layout, kept: a baked glyph never changes, so a text laid out once in the same rectangle
  // at the same size lays out the same way every frame. The reference lasts until the next call.
  const TextLayout& CachedLayout(std::string_view utf8, float fontSize, float minFontSize, Text::Align align,
                                 const UiRect& rect);
  size_t cachedLayouts() const { return layouts_.size(); }
  static constexpr size_t kMaxCachedLayouts = 512;  // counters and timers make new texts: start over past this

  // The atlas: one byte per pixel, kAtlasSize square; 128 is the glyph's edge.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Rows changed since the last call to TakeDirtyRows, [first, end); first == end when none.
  // Also ends a frame for the atlas's bookkeeping (at most one wipe of the shared area per frame).
  void TakeDirtyRows(int& first, int& end);
  size_t bakedGlyphs() const { return glyphs_.size(); }
  bool full() const { return full_; }
  // Changes whenever glyphs outside the game's own set were dropped to make room: layouts made before
  // it changed point at cells that may hold other glyphs now.
  int generation() const { return generation_; }

 private:
  struct Font;
  FontAtlas() = default;
  Glyph Bake(char32_t codepoint);
  bool Place(int w, int h, int& x, int& y);
  TextLayout LayoutOnce(std::string_view utf8, float fontSize, Text::Align align, const UiRect& rect);
  // Forgets every glyph outside the game's own set and frees their area.
  void Wipe();
  void MarkDirty(int first, int end);

  std::unique_ptr<Font> font_;
  std::vector<uint8_t> pixels_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  // Keyed by the text followed by the raw bytes of size, alignment and rectangle.
  std::unordered_map<std::string, TextLayout> layouts_;
  std::string layoutKey_;  // reused to build keys without allocating
  float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;
  float emScale_ = 0.0f;  // font units to em
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int dirtyFirst_ = 0, dirtyEnd_ = 0;
  bool full_ = false;
  // The game's own letters are baked first, above sharedTop_, and never dropped; any other text (ads)
  // shares the rest, which is wiped when it runs out of room.
  std::u32string reserved_;
  int sharedTop_ = 0;
  bool wipedThisFrame_ = false;
  int generation_ = 0;
};

}  // namespace tg
