/*
 * Checks how RectTransforms turn into rectangles, how a canvas scales to its window, and which
 * element a pointer reaches. The first two tests call the calculations directly; the others build
 * a canvas and objects in a headless engine, lay them out and query the result. Canvas points
 * count up from the bottom-left corner, window pixels down from the top. With the default 1080 by
 * 1920 window the scale is 1 and the canvas centre is (540, 960), from which the expected hits
 * follow.
 */
#include "platform/ui/layout.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"

namespace tg::test {
namespace {

void ExpectRect(const UiRect& r, Vec2 min, Vec2 max, float tolerance = 1e-3f) {
  EXPECT_NEAR(r.min.x, min.x, tolerance);
  EXPECT_NEAR(r.min.y, min.y, tolerance);
  EXPECT_NEAR(r.max.x, max.x, tolerance);
  EXPECT_NEAR(r.max.y, max.y, tolerance);
}

TEST(UiLayout, RectFollowsAnchorsPivotPositionAndSize) {
  struct Case {
    const char* name;
    UiRect parent;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    UiRect expected;
  };
  const UiRect screen{{0, 0}, {1000, 2000}};
  // The size is the anchors' share of the parent plus sizeDelta. In the last case the anchors span
  // 150 to 250 across the parent; with a size change of 0 and a shift of 5 that gives 155 to 255.
  const Case cases[] = {
      {"centred", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{450, 975}, {550, 1025}}},
      {"top centre, moved down",
       screen,
       {0.5f, 1},
       {0.5f, 1},
       {0.5f, 0.5f},
       {0, -100},
       {200, 100},
       {{400, 1850}, {600, 1950}}},
      {"stretched to the parent", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, screen},
      {"stretched with an inset", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {{50, 100}, {950, 1900}}},
      {"stretched across, moved up",
       screen,
       {0, 0.5f},
       {1, 0.5f},
       {0.5f, 0.5f},
       {0, 30},
       {-20, 80},
       {{10, 990}, {990, 1070}}},
      {"bottom-left pivot", screen, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}, {{10, 20}, {40, 60}}},
      {"top-right pivot", screen, {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {30, 40}, {{960, 1940}, {990, 1980}}},
      {"stretched, top-left pivot: shrinks from the right",
       screen,
       {0, 0},
       {1, 1},
       {0, 1},
       {0, 0},
       {-100, 0},
       {{0, 0}, {900, 2000}}},
      {"inside an offset parent",
       {{100, 200}, {300, 400}},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {50, 50},
       {{175, 275}, {225, 325}}},
      {"anchors at a quarter and three quarters",
       {{100, 200}, {300, 400}},
       {0.25f, 0.25f},
       {0.75f, 0.75f},
       {0.5f, 0.5f},
       {5, 0},
       {0, 0},
       {{155, 250}, {255, 350}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform rt;
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    // The pivot is the point of the rectangle that the position places: with pivot (1, 1) and
    // position (-10, -20) the top-right corner lands at (990, 1980), and the 30 by 40 size reaches
    // back to (960, 1940).
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.size;
    ExpectRect(ResolveRect(rt, c.parent), c.expected.min, c.expected.max);
  }
}

TEST(UiLayout, CanvasFitsTheReferenceAndCoversTheWindow) {
  struct Case {
    Vec2 window;
    float scale;
    Vec2 canvas;
  };
  // The smaller of the two window-to-reference ratios wins, so the whole reference fits and the
  // canvas grows along the other axis. For 540 by 2000 the ratios are 0.5 and about 1.04; 0.5
  // makes the canvas 1080 wide and 2000 / 0.5 = 4000 high.
  const Case cases[] = {
      {{540, 960}, 0.5f, {1080, 1920}},  // the default portrait window
      {{1080, 1920}, 1.0f, {1080, 1920}},
      {{1080, 1080}, 0.5625f, {1920, 1920}},  // square: height decides, the canvas widens
      {{2160, 1920}, 1.0f, {2160, 1920}},     // landscape
      {{540, 2000}, 0.5f, {1080, 4000}},      // tall phone: width decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.window.x) + "x" + ::testing::PrintToString(c.window.y));
    const CanvasScaling s = CanvasScaling::Fit({1080, 1920}, c.window);
    EXPECT_FLOAT_EQ(s.scale, c.scale);
    EXPECT_NEAR(s.canvasSize.x, c.canvas.x, 1e-2f);
    EXPECT_NEAR(s.canvasSize.y, c.canvas.y, 1e-2f);
    // The canvas origin is the window's bottom-left corner; window rows count down from the top.
    EXPECT_EQ(s.ToWindow({0, 0}), Vec2(0, c.window.y));
    const Vec2 p{123.0f, 456.0f};
    EXPECT_NEAR(s.ToCanvas(s.ToWindow(p)).x, p.x, 1e-3f);
    EXPECT_NEAR(s.ToCanvas(s.ToWindow(p)).y, p.y, 1e-3f);
  }
  // A minimised window or a broken reference size gives a finite, usable scaling.
  for (const auto& [reference, window] :
       {std::pair{Vec2(1080, 1920), Vec2(0, 0)}, std::pair{Vec2(0, -5), Vec2(540, 960)}}) {
    // Plain division would give a scale of 0 for the empty window, and an infinite and a negative
    // ratio for the reference (0, -5).
    const CanvasScaling s = CanvasScaling::Fit(reference, window);
    EXPECT_TRUE(std::isfinite(s.scale) && s.scale > 0.0f);
    EXPECT_TRUE(std::isfinite(s.canvasSize.x) && std::isfinite(s.canvasSize.y));
  }
}

// A headless scene to lay out; objects are made by each test.
class UiLayoutScene : public ::testing::Test {
 protected:
  // The registered scene is empty. The canvas is made after Load and one frame, since Node creates
  // its objects in engine.scene().
  UiLayoutScene() {
    engine.scenes().Register("Layout", [](Scene&) {});
    engine.scenes().Load("Layout");
    engine.RunFrame(0.1f);
    canvas = &Node("Canvas", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    canvas->AddComponent<Canvas>();
  }

  Scene& scene() { return *engine.scene(); }
  GameObject& Node(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                   Vec2 size) {
    GameObject& o = scene().CreateObject(name, parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
  }
  // A centred-anchor button with an image, counting its presses in `presses[name]`.
  Button& MakeButton(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
    GameObject& o = Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    // A press appends the name and a semicolon, so pressed shows which buttons ran and in what
    // order: "A;" after one press of A.
    b.onClick = Operation{name, [this, name] { pressed += name + ";"; }};
    return b;
  }
  CanvasLayout Layout(Vec2 window = {1080, 1920}) { return CanvasLayout(*canvas, window); }

  Engine engine{Services{}};
  GameObject* canvas = nullptr;
  std::string pressed;
};

TEST_F(UiLayoutScene, NestedRectsAndTheWidenedCanvas) {
  // A square window widens the canvas to 1920x1920: the top-right corner moves with the window.
  GameObject& corner = Node("Corner", canvas, {1, 1}, {1, 1}, {-50, -50}, {100, 100});
  GameObject& panel = Node("Panel", canvas, {0, 0}, {1, 1}, {0, 0}, {-200, -200});
  GameObject& inner = Node("Inner", &panel, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
  GameObject& plain = scene().CreateObject("Plain", &inner);  // no RectTransform
  const CanvasLayout layout = Layout({1080, 1080});
  // Corner's centre is 50 in from (1920, 1920), at 1870, and half its size of 100 either way gives
  // 1820 to 1920.
  ExpectRect(layout.Find(&corner)->rect, {1820, 1820}, {1920, 1920});
  ExpectRect(layout.Find(&panel)->rect, {100, 100}, {1820, 1820});
  // Half of the panel's width of 1720 is 860, so inner runs from 100 to 960; Plain has no
  // rectangle of its own and takes over the same one.
  ExpectRect(layout.Find(&inner)->rect, {100, 100}, {960, 1820});
  ExpectRect(layout.Find(&plain)->rect, {100, 100}, {960, 1820});
  const Vec2 topRight = layout.scaling().ToWindow(layout.Find(&corner)->rect.max);
  EXPECT_NEAR(topRight.x, 1080.0f, 1e-3f);
  EXPECT_NEAR(topRight.y, 0.0f, 1e-3f);
}

TEST_F(UiLayoutScene, DrawingOrderIsDepthFirstAndSkipsHiddenObjects) {
  GameObject& a = Node("A", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Node("A1", &a, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  GameObject& hidden = Node("Hidden", &a, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Node("UnderHidden", &hidden, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Node("A2", &a, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Node("B", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  hidden.SetActive(false);
  std::string order;
  const CanvasLayout layout = Layout();
  for (const UiNode& n : layout.nodes()) order += n.object->name() + "@" + std::to_string(n.depth) + " ";
  // Parents come before their children and siblings in order of creation, which is what puts later
  // elements on top; the number is the depth below the canvas. Hiding an object takes its children
  // out as well.
  EXPECT_EQ(order, "Canvas@0 A@1 A1@2 A2@2 B@1 ");

  canvas->SetActive(false);
  EXPECT_TRUE(Layout().nodes().empty());
  EXPECT_TRUE(LayoutCanvases(scene(), {1080, 1920}).empty());
}

TEST_F(UiLayoutScene, TopmostElementTakesThePointer) {
  // Under covers x 340 to 740 and Over 540 to 940, both y 760 to 1160, so they share the strip
  // from 540 to 740.
  Button& under = MakeButton("Under", canvas, {0, 0}, {400, 400});
  Node("Label", &under.gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<Text>().text = "x";
  Button& over = MakeButton("Over", canvas, {200, 0}, {400, 400});
  const CanvasLayout layout = Layout();
  const Vec2 c{540, 960};
  // The label fills Under and lies over it but has no button of its own, so the search has to go
  // on to its parent.
  EXPECT_EQ(layout.ButtonAt(c + Vec2(-150, 0)), &under) << "the label belongs to its button";
  EXPECT_EQ(layout.ButtonAt(c + Vec2(100, 0)), &over) << "later siblings are on top";
  EXPECT_EQ(layout.ButtonAt(c + Vec2(300, 0)), &over);
  EXPECT_EQ(layout.ButtonAt(c + Vec2(500, 0)), nullptr);
  EXPECT_EQ(layout.ButtonAt(c + Vec2(-190, 210)), nullptr) << "just outside";
  EXPECT_EQ(layout.ButtonAt(c + Vec2(-200, 200)), &under) << "edges are inside";
}

TEST_F(UiLayoutScene, WhatCoversAButtonDecidesWhetherItIsPressed) {
  struct Case {
    const char* name;
    void (*cover)(UiLayoutScene&, GameObject& overlay);
    bool reachesButton;
  };
  const Case cases[] = {
      {"a panel above blocks it", [](UiLayoutScene&, GameObject& o) { o.AddComponent<Image>(); }, false},
      {"a transparent panel above blocks it too",
       [](UiLayoutScene&, GameObject& o) {
         // Zero alpha makes the panel invisible, yet an enabled image takes the pointer whether or
         // not it can be seen.
         o.AddComponent<Image>().color = {0, 0, 0, 0};
       },
       false},
      {"a hidden panel does not",
       [](UiLayoutScene&, GameObject& o) {
         o.AddComponent<Image>();
         o.SetActive(false);
       },
       true},
      {"a disabled image does not", [](UiLayoutScene&, GameObject& o) { o.AddComponent<Image>().enabled = false; },
       true},
      {"an empty container does not", [](UiLayoutScene&, GameObject&) {}, true},
      {"a button that is not interactable blocks it",
       [](UiLayoutScene&, GameObject& o) { o.AddComponent<Button>().interactable = false; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a reloaded scene and a new canvas, so the overlay of an earlier case cannot
    // take the pointer. The canvas member is set again because Layout reads it.
    engine.scenes().Load("Layout");
    engine.RunFrame(0.1f);
    canvas = &Node("Canvas", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    canvas->AddComponent<Canvas>();
    Button& button = MakeButton("Target", canvas, {0, 0}, {200, 200});
    // Made after Target and stretched over the whole canvas, so it lies on top at the tested
    // centre.
    GameObject& overlay = Node("Overlay", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    c.cover(*this, overlay);
    EXPECT_EQ(Layout().ButtonAt({540, 960}), c.reachesButton ? &button : nullptr);
  }
}

TEST_F(UiLayoutScene, DisabledOrHiddenButtonsAreNotTargets) {
  Button& button = MakeButton("B", canvas, {0, 0}, {200, 200});
  Button& child = MakeButton("Child", &button.gameObject(), {0, 0}, {100, 100});
  // Child's image stays enabled and still lies over the centre; just its button is passed over.
  child.enabled = false;
  EXPECT_EQ(Layout().ButtonAt({540, 960}), &button) << "a disabled button passes the pointer to its parent";
  // HitTest still names a button that is not interactable, because it holds the pointer; ButtonAt
  // gives one that can be pressed, hence null.
  button.interactable = false;
  EXPECT_EQ(Layout().HitTest({540, 960}).button, &button);
  EXPECT_EQ(Layout().ButtonAt({540, 960}), nullptr);
  button.gameObject().SetActive(false);
  EXPECT_EQ(Layout().HitTest({540, 960}).target, nullptr);
}

TEST_F(UiLayoutScene, ObjectWithoutRectTransformUsesItsParentsRect) {
  // Centred at (100, 100) with size 200, Area covers 0 to 200, so x = 250 is outside. It has
  // neither image nor button, so the hit comes from Plain, whose button needs no image for that.
  GameObject& area = Node("Area", canvas, {0, 0}, {0, 0}, {100, 100}, {200, 200});
  GameObject& plain = scene().CreateObject("Plain", &area);
  auto& b = plain.AddComponent<Button>();
  b.onClick = Operation{"Plain", [this] { pressed += "Plain;"; }};
  EXPECT_EQ(Layout().ButtonAt({100, 100}), &b);
  EXPECT_EQ(Layout().ButtonAt({250, 100}), nullptr);
}

TEST_F(UiLayoutScene, ScaleAndRotationMoveWhereAButtonCanBeHit) {
  // Wide reaches 200 to each side of the centre but 50 up and down, so 150 hits across and misses
  // upwards until the quarter turn swaps the two.
  Button& wide = MakeButton("Wide", canvas, {0, 0}, {400, 100});
  const Vec2 c{540, 960};
  EXPECT_EQ(Layout().ButtonAt(c + Vec2(150, 0)), &wide);
  EXPECT_EQ(Layout().ButtonAt(c + Vec2(0, 150)), nullptr);

  wide.transform().localRotation = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
  EXPECT_EQ(Layout().ButtonAt(c + Vec2(150, 0)), nullptr);
  EXPECT_EQ(Layout().ButtonAt(c + Vec2(0, 150)), &wide);

  // Quat takes w first, so this is no rotation. At half scale the reach across is 100: 150 misses
  // and 90 hits.
  wide.transform().localRotation = Quat(1, 0, 0, 0);
  wide.transform().localScale = {0.5f, 0.5f, 1.0f};
  EXPECT_EQ(Layout().ButtonAt(c + Vec2(150, 0)), nullptr);
  EXPECT_EQ(Layout().ButtonAt(c + Vec2(90, 0)), &wide);

  // A parent's scale carries to its children, about the parent's pivot.
  wide.transform().localScale = {1, 1, 1};
  GameObject& parent = Node("Parent", canvas, {0, 0}, {0, 0}, {100, 100}, {200, 200});
  // The child is centred 50 right of the parent's pivot at (100, 100), at x = 150. Doubling the
  // parent moves it to 100 + 2 * 50 = 200 and its half width from 10 to 20, so it covers 180 to
  // 220 and 150 misses.
  Button& child = MakeButton("Child", &parent, {50, 0}, {20, 20});
  EXPECT_EQ(Layout().ButtonAt({150, 100}), &child);
  parent.transform().localScale = {2, 2, 1};
  EXPECT_EQ(Layout().ButtonAt({150, 100}), nullptr);
  EXPECT_EQ(Layout().ButtonAt({200, 100}), &child);
  // Squashed flat: nothing can hit it.
  parent.transform().localScale = {0, 1, 1};
  EXPECT_EQ(Layout().HitTest({100, 100}).target, nullptr);
}

TEST_F(UiLayoutScene, JoystickTakesThePointerThroughItsHandle) {
  GameObject& base = Node("Base", canvas, {0, 0}, {0, 0}, {300, 300}, {300, 300});
  auto& stick = base.AddComponent<FixedJoystick>();
  GameObject& handle = Node("Handle", &base, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  handle.AddComponent<Image>();
  const CanvasLayout layout = Layout();
  // This is the centre of both objects: the handle, drawn later, is the target, and the joystick
  // is found on its parent. At x = 420 below, the point is past the handle's half width of 50 but
  // within the base's 150.
  const UiHit hit = layout.HitTest({300, 300});
  EXPECT_EQ(hit.target->object, &handle);
  EXPECT_EQ(hit.joystick, &stick);
  EXPECT_EQ(hit.button, nullptr);
  EXPECT_EQ(layout.HitTest({420, 300}).joystick, &stick) << "the base without an image still counts";
}

TEST_F(UiLayoutScene, PressAtPressesWhatAClickThereWould) {
  Button& a = MakeButton("A", canvas, {0, 0}, {200, 200});
  // B lies 400 above the centre, at (540, 1360). It cannot be pressed, so PressAt reports false
  // there just as over empty canvas.
  MakeButton("B", canvas, {0, 400}, {200, 200}).interactable = false;
  EXPECT_TRUE(PressAt(scene(), {540, 960}));
  EXPECT_FALSE(PressAt(scene(), {540, 1360}));
  EXPECT_FALSE(PressAt(scene(), {10, 10}));
  // The operation has run by the time PressAt returns, with no frame in between.
  EXPECT_EQ(pressed, "A;");
  Vec2 centre;
  ASSERT_TRUE(CanvasCenterOf(scene(), a.gameObject(), centre));
  EXPECT_EQ(centre, Vec2(540, 960));
  a.gameObject().SetActive(false);
  EXPECT_FALSE(CanvasCenterOf(scene(), a.gameObject(), centre));
  EXPECT_FALSE(PressAt(scene(), {540, 960}));
}

TEST_F(UiLayoutScene, LaterCanvasIsOnTop) {
  MakeButton("Low", canvas, {0, 0}, {200, 200});
  GameObject& second = Node("Overlay", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  second.AddComponent<Canvas>();
  Button& high = MakeButton("High", &second, {0, 0}, {100, 100});
  // At 540 by 960 the scale is 0.5, so window pixel (270, 480) is the canvas centre. High reaches
  // 25 pixels from it and Low 50, which puts the point 40 pixels aside on Low alone.
  const auto canvases = LayoutCanvases(scene(), {540, 960});
  ASSERT_EQ(canvases.size(), 2u);
  int index = -1;
  EXPECT_EQ(HitTestWindow(canvases, {270, 480}, &index).button, &high);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(HitTestWindow(canvases, {270 + 40, 480}, &index).button->gameObject().name(), "Low");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(HitTestWindow(canvases, {5, 5}, &index).target, nullptr);
  // The index is written on a miss too: the check before had left it at 0.
  EXPECT_EQ(index, -1);
}

}  // namespace
}  // namespace tg::test
