// Every letter, digit and symbol the game writes, drawn by the UI renderer at the size the smallest
// label gets in a 320-px-wide window, must still be that letter: its small rendering has to look most
// like its own large rendering (reduced to the same pixels), not like some other glyph's.
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/font_atlas.h"
#include "desktop/gl_offscreen_context.h"
#include "desktop/ui_renderer.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace tg::test {
namespace {

constexpr float kReferenceWidth = 1080.0f;  // the game's canvas width
constexpr float kSmallestLabel = 36.0f;     // the game's smallest font size, in canvas units
constexpr float kCellUnits = 108.0f;        // a square cell per glyph, canvas units
constexpr int kZoom = 8;
constexpr int kLargestCellPx = 32 * kZoom;

const std::u32string& GameAlphabet() {
  static const std::u32string all = [] {
    std::u32string s;
    for (char32_t c = U'A'; c <= U'Z'; ++c) s += c, s += static_cast<char32_t>(c + 32);
    for (char32_t c = U'0'; c <= U'9'; ++c) s += c;
    for (char32_t c = U'А'; c <= U'я'; ++c) s += c;
    s += U"Ёё!?%()+-,.:/«»×";
    return s;
  }();
  return all;
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
  ma /= static_cast<double>(a.size()), mb /= static_cast<double>(b.size());
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

class GlyphRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    setenv("SDL_VIDEODRIVER", "offscreen", /*overwrite=*/0);
    context = GlOffscreenContext::Create(kLargestCellPx, kLargestCellPx, &why);
    if (!context) GTEST_SKIP() << why;
    font = FontAtlas::Load(TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf", &why);
    ASSERT_TRUE(font) << why;
    context->Bind();
    renderer = std::make_unique<UiRenderer>(font.get());
    ASSERT_TRUE(renderer->ready()) << renderer->error();
    engine.scenes().Register("Glyphs", [](Scene&) {});
    engine.scenes().Load("Glyphs");
    engine.RunFrame(0.1f);
    GameObject& root = engine.scene()->CreateObject("Canvas");
    root.AddComponent<Canvas>().referenceSize = {kCellUnits, kCellUnits};
    GameObject& cell = engine.scene()->CreateObject("Cell", &root);
    auto& rt = cell.AddComponent<RectTransform>();
    rt.anchorMin = {0, 0}, rt.anchorMax = {1, 1}, rt.sizeDelta = {0, 0};
    text = &cell.AddComponent<Text>();
    text->fontSize = kSmallestLabel;
  }

  // The glyph drawn white on black into a cell of cellPx * zoom pixels, as coverage, box-averaged
  // down to cellPx square.
  std::vector<float> Render(char32_t c, int cellPx, int zoom) {
    text->text = Utf8(c);
    context->Bind();
    glViewport(0, 0, kLargestCellPx, kLargestCellPx);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const int size = cellPx * zoom;
    renderer->Draw(*engine.scene(), size, size, {});
    const std::vector<uint8_t> rgba = context->ReadPixels();
    std::vector<float> cells(static_cast<size_t>(cellPx) * cellPx, 0.0f);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        cells[static_cast<size_t>(y / zoom) * cellPx + x / zoom] +=
            rgba[(static_cast<size_t>(y) * kLargestCellPx + x) * 4 + 1] / 255.0f / static_cast<float>(zoom * zoom);
    return cells;
  }

  void ExpectEveryGlyphReadsAsItself(int cellPx, float windowWidth);

  Engine engine{Services{}};
  std::unique_ptr<GlOffscreenContext> context;
  std::unique_ptr<FontAtlas> font;
  std::unique_ptr<UiRenderer> renderer;
  Text* text = nullptr;
};

TEST_F(GlyphRenderTest, EveryGlyphAtTheSmallestSizeReadsAsItself) {
  // A portrait window 320 px wide, and one 180 px wide (a landscape window 320 px high scales the
  // canvas the same way).
  for (const float windowWidth : {320.0f, 180.0f}) {
    const int cellPx = static_cast<int>(kCellUnits * windowWidth / kReferenceWidth);
    SCOPED_TRACE(cellPx);
    ExpectEveryGlyphReadsAsItself(cellPx, windowWidth);
  }
}

void GlyphRenderTest::ExpectEveryGlyphReadsAsItself(int cellPx, float windowWidth) {
  const std::u32string& alphabet = GameAlphabet();
  std::vector<std::vector<float>> small, large;
  for (char32_t c : alphabet) small.push_back(Render(c, cellPx, 1)), large.push_back(Render(c, cellPx, kZoom));

  std::ostringstream wrong;
  double worst = 1.0;
  for (size_t i = 0; i < alphabet.size(); ++i) {
    const double own = Correlation(small[i], large[i]);
    worst = std::min(worst, own);
    size_t best = i;
    double bestScore = own;
    for (size_t j = 0; j < alphabet.size(); ++j) {
      // Lookalikes (Latin o and Cyrillic о, x and х, ...) count as the same picture.
      if (j == i || Correlation(large[i], large[j]) > 0.97) continue;
      if (const double r = Correlation(small[i], large[j]); r > bestScore) best = j, bestScore = r;
    }
    if (own < 0.9 || best != i)
      wrong << " '" << Utf8(alphabet[i]) << "' (itself " << own << ", '" << Utf8(alphabet[best]) << "' " << bestScore
            << ")";
  }
  EXPECT_TRUE(wrong.str().empty()) << "misdrawn at " << kSmallestLabel * windowWidth / kReferenceWidth
                                   << " px:" << wrong.str();
  std::printf("glyphs at %.1f px: worst correlation with their own large rendering %.3f\n",
              kSmallestLabel * windowWidth / kReferenceWidth, worst);
}

}  // namespace
}  // namespace tg::test
