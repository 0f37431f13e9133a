/*
 * Checks when a button accepts a press and which range an image's fill keeps. The tests add
 * components to objects of the fixture's scene, press the button directly and compare the returned
 * bool with a counter raised by the bound operation, so a press that reports success without
 * running the operation fails, and so does the reverse. Two accepted presses need a frame between
 * them, and a requested scene load needs a frame before the new objects can be used.
 */
#include "platform/ui/ui.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "core/engine_fixture.h"

namespace tg::test {
namespace {

class CoreUi : public EngineFixture {};

TEST_F(CoreUi, ButtonPressesOnlyWhenShownEnabledInteractableAndBound) {
  struct Case {
    const char* name;
    std::function<void(Button&)> setup;
    bool pressed;
  };
  const Case cases[] = {
      {"ready", [](Button&) {}, true},
      {"not interactable", [](Button& b) { b.interactable = false; }, false},
      {"disabled", [](Button& b) { b.enabled = false; }, false},
      {"object hidden", [](Button& b) { b.gameObject().SetActive(false); }, false},
      {"parent hidden", [this](Button&) { Obj("Root").SetActive(false); }, false},
      {"object destroyed this frame", [this](Button& b) { scene().Destroy(b.gameObject()); }, false},
      {"no operation", [](Button& b) { b.onClick = Operation{}; }, false},
      {"operation named but not bound",
       [](Button& b) {
         b.onClick = Operation{"OnPlay", nullptr};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene per case keeps an object hidden or destroyed by the previous case from
    // affecting this one. The frame after it carries out the load.
    engine.scenes().Load(kSceneName);
    Frames(1);
    int calls = 0;
    Button& button = Obj("Root/Child").AddComponent<Button>();
    button.onClick = Operation{"OnPlay", [&calls] { ++calls; }};
    c.setup(button);
    EXPECT_EQ(button.Press(), c.pressed);
    EXPECT_EQ(calls, c.pressed ? 1 : 0);
  }
}

TEST_F(CoreUi, ButtonWorksAgainOnceShown) {
  int calls = 0;
  Button& button = Obj("Root/Child").AddComponent<Button>();
  button.onClick = Operation{"OnPlay", [&calls] { ++calls; }};
  Obj("Root").SetActive(false);
  EXPECT_FALSE(button.Press());
  Obj("Root").SetActive(true);
  // This press and the next one count, the refused one above does not. Without the frame between
  // them the second would be refused too.
  EXPECT_TRUE(button.Press());
  Frames(1);
  EXPECT_TRUE(button.Press());
  EXPECT_EQ(calls, 2);
}

// Presses answered by one frame saw one screen; a scene on its way out takes none.
TEST_F(CoreUi, ButtonTakesOnePressAFrameAndNoneWhileTheSceneIsReplaced) {
  int calls = 0;
  Button& button = Obj("Other").AddComponent<Button>();
  button.onClick = Operation{"OnPlay", [&calls] { ++calls; }};
  EXPECT_TRUE(button.Press());  // between frames: the next one answers it
  ProbeOf("Root").onUpdate = [&](Probe&) { EXPECT_FALSE(button.Press()) << "the same frame answers it"; };
  Frames(1);
  ProbeOf("Root").onUpdate = [&](Probe&) {
    EXPECT_TRUE(button.Press());
    EXPECT_FALSE(button.Press());
  };
  Frames(1);
  ProbeOf("Root").onUpdate = nullptr;
  EXPECT_EQ(calls, 2);
  engine.scenes().Load(kSceneName);
  // The load is requested but no frame has run yet, and the old button already refuses.
  EXPECT_FALSE(button.Press());
  EXPECT_EQ(calls, 2);
}

TEST_F(CoreUi, ImageFillAmountIsKeptInZeroToOne) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float set, expected;
  };
  Image& image = Obj("Other").AddComponent<Image>();
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
  // NaN has to end up as 0: it compares false with both bounds, so a plain clamp would let it
  // through.
  for (const Case c :
       {Case{0.5f, 0.5f}, Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{-0.1f, 0.0f}, Case{1.5f, 1.0f}, Case{inf, 1.0f},
        Case{-inf, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}, Case{0.333f, 0.333f}}) {
    image.SetFillAmount(c.set);
    EXPECT_FLOAT_EQ(image.fillAmount(), c.expected) << c.set;
  }
}

}  // namespace
}  // namespace tg::test
