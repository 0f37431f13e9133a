/*
 * Lays out small canvases in code, has BuildUiBatch turn them into vertices and indices, and
 * checks those numbers directly, with no drawing. The fixture loads an empty scene and gives it a
 * canvas; a test adds boxes, buttons or a label, then calls Build, which refills the one batch
 * that the tests and Bounds read. Bounds therefore means something only after a Build, and values
 * to be compared across two builds have to be copied out first.
 */
#include "desktop/ui_renderer.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "desktop/font_atlas.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace tg::test {
namespace {

TEST(UiShapes, SpriteNamesPickAShape) {
  struct Case {
    const char* sprite;
    UiShape shape;
  };
  // Names match whole and without regard to a capital first letter: "Rounded" is Rounded, but
  // "ringing" is not Ring. Empty and unknown names fall back to Rect.
  for (const Case c :
       {Case{"", UiShape::Rect}, Case{"rect", UiShape::Rect}, Case{"rounded", UiShape::Rounded},
        Case{"Rounded", UiShape::Rounded}, Case{"circle", UiShape::Circle}, Case{"disc", UiShape::Circle},
        Case{"ring", UiShape::Ring}, Case{"UISprite", UiShape::Rect}, Case{"ringing", UiShape::Rect}})
    EXPECT_EQ(ShapeForSprite(c.sprite), c.shape) << c.sprite;
}

// Quads of a canvas at its reference size in a 1080x1920 window: one canvas unit is one pixel.
class UiBatchTest : public ::testing::Test {
 protected:
  UiBatchTest() {
    engine.scenes().Register("Batch", [](Scene&) {});
    engine.scenes().Load("Batch");
    engine.RunFrame(0.1f);
    canvas = &Node("Canvas", nullptr, {0, 0}, {0, 0});
    canvas->AddComponent<Canvas>();
  }
  // Both anchors sit on the parent's bottom left corner, so position is the node's centre measured
  // from there and size is its full size, whatever the parent's own size.
  GameObject& Node(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
    GameObject& o = engine.scene()->CreateObject(name, parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
  }
  Image& Box(const std::string& name, Vec2 position, Vec2 size, Vec4 color = {1, 1, 1, 1},
             GameObject* parent = nullptr) {
    auto& image = Node(name, parent ? parent : canvas, position, size).AddComponent<Image>();
    image.color = color;
    return image;
  }
  // Returns the shared batch, not a copy: the next Build changes what an earlier reference shows.
  // With the default null font, labels add no quads.
  const UiBatch& Build(const UiPointerState& pointer = {}, FontAtlas* font = nullptr) {
    BuildUiBatch(*engine.scene(), {1080, 1920}, font, pointer, batch);
    return batch;
  }
  // Window-pixel bounds of quad i.
  std::pair<Vec2, Vec2> Bounds(size_t quad) const {
    // The starting values lie beyond any pixel here, so the first vertex replaces both. Quad i
    // owns vertices 4i to 4i + 3.
    Vec2 lo(1e9f), hi(-1e9f);
    for (size_t k = 0; k < 4; ++k) {
      const UiVertex& v = batch.vertices[quad * 4 + k];
      lo = glm::min(lo, Vec2(v.x, v.y));
      hi = glm::max(hi, Vec2(v.x, v.y));
    }
    return {lo, hi};
  }

  Engine engine{Services{}};
  GameObject* canvas = nullptr;
  UiBatch batch;
};

TEST_F(UiBatchTest, QuadsFollowTheHierarchyAndSkipWhatIsNotShown) {
  Image& first = Box("First", {100, 100}, {100, 100}, {1, 0, 0, 1});
  Box("Child", {50, 50}, {20, 20}, {0, 1, 0, 1}, &first.gameObject());
  Box("Second", {300, 100}, {100, 100}, {0, 0, 1, 1});
  Box("Hidden", {500, 100}, {100, 100}).gameObject().SetActive(false);
  Box("Clear", {700, 100}, {100, 100}, {1, 1, 1, 0});
  Box("Empty", {900, 100}, {100, 100}).SetFillAmount(0.0f);
  Box("Disabled", {900, 300}, {100, 100}).enabled = false;
  Build();
  // Three of the seven boxes are drawn: 3 x 4 vertices and 3 x 6 indices. Inactive, fully
  // transparent, zero-fill and disabled ones leave nothing behind.
  ASSERT_EQ(batch.vertices.size(), 12u);
  ASSERT_EQ(batch.indices.size(), 18u);
  EXPECT_EQ(batch.vertices[0].rgba[0], 255);  // First
  EXPECT_EQ(batch.vertices[4].rgba[1], 255);  // its Child, drawn over it
  EXPECT_EQ(batch.vertices[8].rgba[2], 255);  // Second
  // First: centred at (100, 100) from the bottom left, so rows 1770..1870 from the top.
  const auto [lo, hi] = Bounds(0);
  EXPECT_EQ(lo, Vec2(50, 1770));
  EXPECT_EQ(hi, Vec2(150, 1870));
}

TEST_F(UiBatchTest, FillCutsTheQuadButKeepsTheShapeWhole) {
  Image& bar = Box("Bar", {200, 100}, {400, 50});
  bar.sprite = "rounded";
  bar.SetFillAmount(0.25f);
  Build();
  ASSERT_EQ(batch.vertices.size(), 4u);
  const auto [lo, hi] = Bounds(0);
  // The bar spans 0 to 400, and a quarter of it ends at 100. The half sizes below still describe
  // the full 400 x 50 box, so the cut end is not rounded off as if it were a corner.
  EXPECT_FLOAT_EQ(lo.x, 0.0f);
  EXPECT_FLOAT_EQ(hi.x, 100.0f);
  for (const UiVertex& v : batch.vertices) {
    EXPECT_FLOAT_EQ(v.halfW, 200.0f);
    EXPECT_FLOAT_EQ(v.halfH, 25.0f);
    EXPECT_EQ(v.shape, static_cast<float>(UiShape::Rounded));
    EXPECT_GT(v.param, 0.0f);
    EXPECT_LE(v.param, 12.5f) << "corners no rounder than half the short side";
  }
}

TEST_F(UiBatchTest, HeldButtonShrinksAndDarkensDisabledOneGreys) {
  Image& image = Box("Button", {540, 960}, {200, 100}, {0.2f, 0.8f, 0.4f, 1});
  Button& button = image.gameObject().AddComponent<Button>();
  Box("Icon", {0, 0}, {200, 100}, {1, 1, 1, 1}, &image.gameObject());
  Build();
  const auto [upLo, upHi] = Bounds(0);
  const uint8_t upGreen = batch.vertices[0].rgba[1];
  const float upIconLeft = Bounds(1).first.x;  // 340: the icon is centred on the button's corner

  UiPointerState held;
  held.heldButton = &button.gameObject();
  Build(held);
  const auto [lo, hi] = Bounds(0);
  EXPECT_GT(lo.x, upLo.x);
  EXPECT_LT(hi.x, upHi.x);
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, (upLo.x + upHi.x) * 0.5f, 1e-3f) << "about its centre";
  EXPECT_LT(batch.vertices[0].rgba[1], upGreen);
  // The icon's left edge is 200 px from the button's centre at 540; scaled by 0.95 that is 190, so
  // it moves from 340 to 350.
  EXPECT_NEAR(Bounds(1).first.x, 540.0f - 0.95f * (540.0f - upIconLeft), 1e-3f) << "children shrink with it";
  EXPECT_EQ(batch.vertices[4].rgba[0], 255) << "only the button's own image darkens";

  button.interactable = false;
  Build(held);
  EXPECT_EQ(Bounds(0).first, upLo) << "a disabled button does not react";
  const uint8_t* c = batch.vertices[0].rgba;
  // The set colour has green above red by 0.6 x 255 = 153; greyed, the gap must be under half of
  // that, 76.5.
  EXPECT_LT(c[1] - c[0], 0.6f * 255 * 0.5f) << "less saturated";
}

TEST_F(UiBatchTest, TextBecomesOneQuadPerInkedGlyph) {
  std::string error;
  auto font = FontAtlas::Load(TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf", &error);
  ASSERT_TRUE(font) << error;
  auto& text = Node("Label", canvas, {540, 960}, {800, 100}).AddComponent<Text>();
  text.text = "Ёж и х";
  Build({}, font.get());
  ASSERT_EQ(batch.vertices.size(), 4u * 4u);  // the spaces leave no quads
  for (const UiVertex& v : batch.vertices) {
    EXPECT_EQ(v.shape, static_cast<float>(UiShape::Text));
    EXPECT_GE(v.u, 0.0f);
    EXPECT_LE(v.u, 1.0f);
  }
  // This build refills the batch, so it has to come after the loop over the label's vertices.
  EXPECT_TRUE(Build().vertices.empty()) << "no font, no text";
}

}  // namespace
}  // namespace tg::test
