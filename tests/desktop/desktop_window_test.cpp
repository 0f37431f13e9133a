/*
 * Drives a real SDL window with synthetic mouse, touch, keyboard and gamepad events and checks
 * what the scene's buttons and joystick make of them, and what the drawn frame looks like. Events
 * go into SDL's queue, PollEvents hands them to the engine, and the next RunFrame acts on them;
 * drawing is a separate Render call, which SaveScreenshot needs first. The window is shared by the
 * suite while the engine and its scene are new for each test, so a test has to leave the window at
 * its usual size with no key held. Expected pixels are worked out from the canvas units, two to a
 * pixel at the default 540x960 size.
 */
#include "desktop/desktop_window.h"

#include <SDL.h>
#include <stb_image.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/joystick.h"
#include "platform/ui/layout.h"
#include "scene/ui_builder.h"
#include "support/picture.h"
#include "support/temp_dir.h"

namespace tg::test {
namespace {

using tagalong::Rect;
using tagalong::UiBuilder;

constexpr Vec4 kBackdrop{0.1f, 0.12f, 0.2f, 1.0f};
constexpr Vec4 kPanelColour{0.9f, 0.2f, 0.2f, 1.0f};
constexpr Vec4 kShapeColour{1.0f, 0.8f, 0.1f, 1.0f};

// A small canvas at 1080x1920 reference units:
//   Canvas
//     Backdrop        dark, fills the canvas
//     Panel           red, top left
//       Title         "Меню х", white
//     Shape-...       yellow: a rounded square, a ring, a bar filled halfway
//     GoButton        green, bottom centre
//     LockedButton    not interactable
//     Stick           joystick base (300 units wide), with its Handle
class DesktopWindowTest : public ::testing::Test {
 protected:
  // The drivers must be chosen before the window opens, as SDL reads these variables when it
  // initialises. The last argument 0 keeps a value already set outside, so the suite can be run on
  // a visible display. If no window opens, the error is kept and SetUp skips the tests instead of
  // failing them.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    // release() passes ownership to the static pointer; TearDownTestSuite deletes the window.
    window_ = DesktopWindow::Open(WindowOptions{}, &error).release();
    if (!window_) skipReason_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no window: " << *skipReason_;
    engine.scenes().Register("Ui", [this](Scene& scene) { Build(scene); });
    engine.scenes().Load("Ui");
    // The load happens inside this frame, so the pointers set by Build are null before it.
    engine.RunFrame(kDt);
    // Drops events still queued from opening the window or from the previous test, which would
    // otherwise reach this test's first poll.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // Rect::At takes an anchor as a fraction of the parent with y up, then the offset of the centre
  // from it, then the size, the last two in canvas units. GoButton is anchored at the bottom
  // centre and raised 300, so at half a pixel per unit its centre is pixel (270, 960 - 150) =
  // (270, 810).
  void Build(Scene& scene) {
    UiBuilder ui(scene);
    GameObject& canvas = ui.Node("Canvas", nullptr, Rect::Fill());
    canvas.AddComponent<Canvas>();
    ui.Panel("Backdrop", &canvas, Rect::Fill(), kBackdrop, true, "rect");
    Image& panel = ui.Panel("Panel", &canvas, Rect::At({0, 1}, {300, -200}, {500, 300}), kPanelColour, true, "rect");
    ui.Label("Title", &panel.gameObject(), Rect::Fill(), "Меню х", 96.0f);
    // Centres 150, 450 and 800 units in and 500 down become pixels 75, 225 and 400 across, 250
    // down.
    for (const auto& [name, x] : {std::pair{"rounded", 150.0f}, std::pair{"ring", 450.0f}, std::pair{"", 800.0f}}) {
      Image& shape =
          ui.Panel(std::string("Shape-") + name, &canvas,
                   Rect::At({0, 1}, {x, -500}, {*name ? 200.0f : 300.0f, *name ? 200.0f : 100.0f}), kShapeColour);
      shape.sprite = name;
      if (!*name) shape.SetFillAmount(0.5f);
    }
    go = &ui.ButtonWithLabel("GoButton", &canvas, Rect::At({0.5f, 0}, {0, 300}, {500, 200}), "Жми Ё",
                             {0.2f, 0.7f, 0.3f, 1});
    go->onClick = Operation{"Go", [this] { ++goPresses; }};
    locked = &ui.ButtonWithLabel("LockedButton", &canvas, Rect::At({0.5f, 0}, {0, 600}, {500, 200}), "Нет",
                                 {0.2f, 0.4f, 0.9f, 1});
    locked->onClick = Operation{"Locked", [this] { ++lockedPresses; }};
    // It still has a bound operation, so a press that got through would show in lockedPresses.
    locked->interactable = false;
    // Anchored at the bottom right: 200 units in from 1080 and 1100 up, which is pixel (440, 410).
    GameObject& base =
        ui.Panel("Stick", &canvas, Rect::At({1, 0}, {-200, 1100}, {300, 300}), {1, 1, 1, 0.3f}, true).gameObject();
    base.GetComponent<Image>()->sprite = "circle";
    stick = &base.AddComponent<FixedJoystick>();
    // The handle is a child anchored at the base's centre, so an anchoredPosition of zero means
    // the stick is at rest.
    stick->handle =
        &ui.Panel("Handle", &base, Rect::At({0.5f, 0.5f}, {0, 0}, {120, 120}), {1, 1, 1, 0.8f}).gameObject();
  }

  // Window pixels of an object's centre.
  Vec2 CentreOf(const GameObject& object) {
    // Runs the layout afresh at the window's current size, so the result is right after a resize
    // as well. A hidden object is in no layout: that records a failure and returns zero, and the
    // test carries on, so take the centre before hiding the object.
    const Vec2 size{static_cast<float>(window_->width()), static_cast<float>(window_->height())};
    for (const CanvasLayout& layout : LayoutCanvases(*engine.scene(), size))
      if (const UiNode* n = layout.Find(&object)) return layout.scaling().ToWindow(n->toCanvas.Apply(n->rect.center()));
    ADD_FAILURE() << object.name() << " is not shown";
    return {};
  }

  // Coordinates are cut to whole pixels, as SDL's mouse events carry integers. A motion event
  // reports the left button as held, which makes it a drag. A failed ASSERT here leaves this
  // helper, not the calling test.
  static void PushMouse(Uint32 type, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<Sint32>(at.x), e.motion.y = static_cast<Sint32>(at.y);
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = static_cast<Sint32>(at.x), e.button.y = static_cast<Sint32>(at.y);
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void PushFinger(Uint32 type, Vec2 at, SDL_FingerID finger) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    // SDL gives touch positions as fractions of the window, not pixels: x 270 in a window 540 wide
    // is sent as 0.5.
    e.tfinger.x = at.x / static_cast<float>(window_->width());
    e.tfinger.y = at.y / static_cast<float>(window_->height());
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void PushKey(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    // Both the physical key and the symbol the current layout gives it are filled in, as in a real
    // key event.
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // The events in, then one frame: posted presses run in the frame's input step.
  void Step() {
    ASSERT_TRUE(window_->PollEvents(engine));
    engine.RunFrame(kDt);
  }
  // Queues the whole click before the one Step, so press, drag and release are handled in the same
  // poll. The motion is sent just when the release point differs.
  void Click(Vec2 down, Vec2 up) {
    PushMouse(SDL_MOUSEBUTTONDOWN, down);
    if (up != down) PushMouse(SDL_MOUSEMOTION, up);
    PushMouse(SDL_MOUSEBUTTONUP, up);
    Step();
  }

  static constexpr float kDt = 1.0f / 60.0f;
  // Static because opening a window is done once for the suite; skipReason_ is set just when that
  // failed.
  static inline DesktopWindow* window_ = nullptr;
  static inline std::string* skipReason_ = nullptr;

  Engine engine{Services{}};
  // Not owned: these point into the scene that Build fills, and go stale if it is loaded again.
  Button* go = nullptr;
  Button* locked = nullptr;
  FixedJoystick* stick = nullptr;
  int goPresses = 0;
  int lockedPresses = 0;
};

using testing::KeepForInspection;
using testing::Picture;
Picture Load(const std::string& path) { return testing::LoadPicture(path); }

// Distance between two colours with channels from 0 to 1. The default 0.02 allows about 5 steps of
// 255 in a single channel, enough for rounding to 8 bits.
bool Near(Vec3 a, Vec3 b, float tolerance = 0.02f) { return glm::length(a - b) < tolerance; }

// The pixel positions in the tests below rest on this size.
TEST_F(DesktopWindowTest, OpensAtThePortraitDefaultSize) {
  EXPECT_EQ(window_->width(), 540);
  EXPECT_EQ(window_->height(), 960);
}

TEST_F(DesktopWindowTest, ScreenshotShowsPanelTextAndButtons) {
  window_->Render(engine);
  // Panels, shapes and text together are expected to go out as a single batch.
  EXPECT_EQ(window_->lastFrame().drawCallsUi, 1);
  testing::TempDir dir;
  const std::string path = (dir / "frame.png").string();
  std::string error;
  ASSERT_TRUE(window_->SaveScreenshot(path, &error)) << error;
  KeepForInspection(path, "ui_canvas.png");
  const Picture pic = Load(path);
  ASSERT_TRUE(pic.data) << stbi_failure_reason();
  ASSERT_EQ(pic.w, 540);
  ASSERT_EQ(pic.h, 960);

  // The panel: 500x300 units with its centre 300 units in and 200 down from the top left, i.e. at
  // pixels (150, 100), 250x150 pixels. Its corners are panel colour; the title's glyphs are white.
  const Vec3 panel = Vec3(kPanelColour);
  // The panel covers pixels 25..275 by 25..175, so both points lie 5 pixels inside opposite
  // corners, and (5, 5) lies outside.
  EXPECT_TRUE(Near(pic.At(30, 30), panel));
  EXPECT_TRUE(Near(pic.At(270, 170), panel));
  EXPECT_TRUE(Near(pic.At(5, 5), Vec3(kBackdrop)));
  // Sorts the panel's pixels into white, panel colour and the blends between. Solid glyphs give
  // the first, smoothed edges the last; text drawn without smoothing would leave other near zero.
  int white = 0, other = 0;
  for (int y = 25; y < 175; ++y)
    for (int x = 25; x < 275; ++x) {
      const Vec3 c = pic.At(x, y);
      if (Near(c, Vec3(1.0f), 0.05f))
        ++white;
      else if (!Near(c, panel, 0.05f))
        ++other;  // edge pixels of the glyphs
    }
  EXPECT_GT(white, 800) << "no title text drawn on the panel";
  EXPECT_GT(other, 100) << "glyph edges are not smoothed";
  // Text stays inside its line: rows well above and below the title are plain panel.
  for (int x = 25; x < 275; ++x) EXPECT_TRUE(Near(pic.At(x, 30), panel)) << x;

  // Shapes, in pixels: the rounded square spans 25..125 x 200..300, the ring is centred at (225, 250)
  // with a radius of 50, the bar spans 325..475 and is filled to 400.
  const Vec3 yellow = Vec3(kShapeColour), backdrop = Vec3(kBackdrop);
  // Two points just inside the middle of the left and top edges are filled, while the corner
  // between those edges is not.
  EXPECT_TRUE(Near(pic.At(26, 250), yellow));
  EXPECT_TRUE(Near(pic.At(75, 201), yellow));
  EXPECT_TRUE(Near(pic.At(26, 201), backdrop)) << "corner cut off";
  EXPECT_TRUE(Near(pic.At(225, 250), backdrop)) << "the ring is hollow";
  EXPECT_TRUE(Near(pic.At(225 + 46, 250), yellow));
  EXPECT_TRUE(Near(pic.At(225, 250 - 46), yellow));
  // This point is about 51 pixels from the centre, past the radius of 50, yet still inside the
  // 100-pixel square around the ring.
  EXPECT_TRUE(Near(pic.At(225 + 36, 250 + 36), backdrop)) << "round, not square";
  EXPECT_TRUE(Near(pic.At(340, 250), yellow));
  // 398 and 402 sit on either side of the fill's end at 400, so an error of a few pixels shows.
  EXPECT_TRUE(Near(pic.At(398, 250), yellow));
  EXPECT_TRUE(Near(pic.At(402, 250), backdrop)) << "filled only halfway";
  // The joystick base is a translucent disc: its bounding box's corner shows the backdrop.
  const Vec2 stickCentre = CentreOf(stick->gameObject());
  // The disc's radius is 75 pixels. An offset of 70 both ways is 99 from the centre, outside it;
  // 70 to the left alone is inside.
  EXPECT_TRUE(Near(pic.At(static_cast<int>(stickCentre.x) - 70, static_cast<int>(stickCentre.y) - 70), backdrop));
  EXPECT_FALSE(Near(pic.At(static_cast<int>(stickCentre.x) - 70, static_cast<int>(stickCentre.y)), backdrop));

  // The enabled button is green, the locked one greyed: darker and less saturated than its blue.
  const Vec3 goColour = pic.At(150, 960 - 130);
  EXPECT_TRUE(Near(goColour, {0.2f, 0.7f, 0.3f}, 0.03f)) << goColour.x << " " << goColour.y << " " << goColour.z;
  const Vec3 lockedColour = pic.At(150, 960 - 280);
  // The button was built with red 0.2 and blue 0.9, a gap of 0.7. Blue has to drop below 0.8 and
  // the gap below 0.5, which darkening or greying by a trace would not reach.
  EXPECT_LT(lockedColour.z, 0.8f);
  EXPECT_LT(lockedColour.z - lockedColour.x, 0.7f - 0.2f);
}

TEST_F(DesktopWindowTest, ClickOnAButtonPressesItOnce) {
  const Vec2 centre = CentreOf(go->gameObject());
  Click(centre, centre);
  EXPECT_EQ(goPresses, 1);
  // The label on top of the button belongs to it.
  Click(centre + Vec2(40, 0), centre + Vec2(40, 0));
  EXPECT_EQ(goPresses, 2);
}

TEST_F(DesktopWindowTest, PressNeedsReleaseInsideTheSameButton) {
  const Vec2 centre = CentreOf(go->gameObject());
  // The button is 100 pixels high, so 200 below its centre is well outside it; at y 1010 it is
  // past the window's bottom edge too.
  Click(centre, centre + Vec2(0, 200));  // dragged off before letting go
  EXPECT_EQ(goPresses, 0);
  // Starts at y 510, above LockedButton's 610..710, so the press lands on no button.
  Click(centre + Vec2(0, -300), centre);  // started elsewhere
  EXPECT_EQ(goPresses, 0);
}

TEST_F(DesktopWindowTest, ButtonThatIsNotInteractableOrHiddenIsNotPressed) {
  Click(CentreOf(locked->gameObject()), CentreOf(locked->gameObject()));
  EXPECT_EQ(lockedPresses, 0);
  // Taken while the button is still shown, because CentreOf fails for a hidden object.
  const Vec2 centre = CentreOf(go->gameObject());
  go->gameObject().SetActive(false);
  Click(centre, centre);
  EXPECT_EQ(goPresses, 0);
}

TEST_F(DesktopWindowTest, HeldButtonIsDrawnPressed) {
  const Vec2 centre = CentreOf(go->gameObject());
  testing::TempDir dir;
  std::string error;
  window_->Render(engine);
  ASSERT_TRUE(window_->SaveScreenshot((dir / "up.png").string(), &error)) << error;
  PushMouse(SDL_MOUSEBUTTONDOWN, centre);
  // Polled without running a frame: the held look has to come from the pointer being down, not
  // from the press having been carried out.
  ASSERT_TRUE(window_->PollEvents(engine));
  window_->Render(engine);
  ASSERT_TRUE(window_->SaveScreenshot((dir / "down.png").string(), &error)) << error;
  PushMouse(SDL_MOUSEBUTTONUP, centre);
  Step();
  EXPECT_EQ(goPresses, 1);

  const Picture up = Load((dir / "up.png").string()), down = Load((dir / "down.png").string());
  // The button spans pixels 145..395; held, it shrinks about its centre to 151..389 and darkens.
  const int y = static_cast<int>(centre.y);
  // Column 160 is inside the button in both pictures and shows the darkening. Column 148 is inside
  // the released button alone, so once held it shows the backdrop and proves the shrinking.
  const Vec3 a = up.At(160, y), b = down.At(160, y);
  EXPECT_LT(b.y, a.y * 0.9f) << "darker while held";
  EXPECT_TRUE(Near(up.At(148, y), a));
  EXPECT_TRUE(Near(down.At(148, y), Vec3(kBackdrop)));
}

TEST_F(DesktopWindowTest, TouchPressesButtons) {
  const Vec2 centre = CentreOf(go->gameObject());
  PushFinger(SDL_FINGERDOWN, centre, 7);
  // The same finger id as on the way down, which ties the two events into one touch.
  PushFinger(SDL_FINGERUP, centre, 7);
  Step();
  EXPECT_EQ(goPresses, 1);
}

TEST_F(DesktopWindowTest, DraggingTheJoystickSetsItsValuesAndReleaseCentresIt) {
  // The base is 300 units wide: its radius is 75 pixels at this window size.
  const Vec2 centre = CentreOf(stick->gameObject());
  PushMouse(SDL_MOUSEBUTTONDOWN, centre);
  PushMouse(SDL_MOUSEMOTION, centre + Vec2(37.5f, 0.0f));
  Step();
  // Half the radius gives half the deflection. The tolerance covers the cut to whole pixels: 37 of
  // 75 is 0.493.
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 0.02f);
  EXPECT_NEAR(stick->Vertical(), 0.0f, 0.02f);
  // The handle moves in canvas units, not pixels: half of the base's 150-unit radius is 75.
  EXPECT_NEAR(stick->handle->GetComponent<RectTransform>()->anchoredPosition.x, 75.0f, 3.0f);

  // 300 pixels is four radii, so the length is limited to 1. Window y grows downwards and the
  // joystick's upwards, hence -1.
  PushMouse(SDL_MOUSEMOTION, centre + Vec2(0.0f, 300.0f));  // far below: clamped, and y is up
  Step();
  EXPECT_NEAR(stick->Horizontal(), 0.0f, 0.02f);
  EXPECT_NEAR(stick->Vertical(), -1.0f, 0.02f);

  // Let go far outside the base: the drag still ends, and both values return to exactly zero.
  PushMouse(SDL_MOUSEBUTTONUP, centre + Vec2(0.0f, 300.0f));
  Step();
  EXPECT_EQ(stick->input(), Vec2(0.0f));
  EXPECT_EQ(stick->handle->GetComponent<RectTransform>()->anchoredPosition, Vec2(0.0f));
}

TEST_F(DesktopWindowTest, ArrowKeysAndWasdDriveTheJoystick) {
  struct Case {
    std::vector<SDL_Scancode> keys;
    Vec2 expected;
  };
  // A diagonal has length 1 like a single key, so each part is about 0.707 rather than 1.
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
      {{SDL_SCANCODE_RIGHT}, {1, 0}},
      {{SDL_SCANCODE_A}, {-1, 0}},
      {{SDL_SCANCODE_W}, {0, 1}},
      {{SDL_SCANCODE_DOWN}, {0, -1}},
      {{SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}, {-d, d}},
      {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.expected.x) + "," + ::testing::PrintToString(c.expected.y));
    for (SDL_Scancode k : c.keys) PushKey(SDL_KEYDOWN, k);
    Step();
    EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-4f);
    // Released before the next case, as keys still held would add to its direction.
    for (SDL_Scancode k : c.keys) PushKey(SDL_KEYUP, k);
    Step();
    EXPECT_EQ(stick->input(), Vec2(0.0f));
  }
}

TEST_F(DesktopWindowTest, KeysDoNotFightADrag) {
  const Vec2 centre = CentreOf(stick->gameObject());
  PushMouse(SDL_MOUSEBUTTONDOWN, centre);
  PushMouse(SDL_MOUSEMOTION, centre + Vec2(-75.0f, 0.0f));
  // The key goes down during the drag and must leave the direction alone: 75 pixels to the left is
  // a full -1, with nothing upwards.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_UP);
  Step();
  EXPECT_NEAR(stick->Horizontal(), -1.0f, 0.02f);
  EXPECT_NEAR(stick->Vertical(), 0.0f, 0.02f);
  PushMouse(SDL_MOUSEBUTTONUP, centre);
  Step();
  // No new key event came after the drag, so the window has to remember which keys are down.
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f) << "the held key takes over once the finger lets go";
  // The shared window would carry a held key into the next test.
  PushKey(SDL_KEYUP, SDL_SCANCODE_UP);
  Step();
}

TEST_F(DesktopWindowTest, GamepadLeftStickDrivesTheJoystickPastItsDeadZone) {
  const auto push = [](SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    // No such controller needs to be connected; the event carries the axis value itself.
    e.caxis.which = 3;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  push(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  push(SDL_CONTROLLER_AXIS_LEFTY, 0);
  Step();
  EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-3f);
  push(SDL_CONTROLLER_AXIS_LEFTX, 0);
  // SDL's vertical axis is negative when pushed forward, so the sign is turned over to give +1.
  push(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed forward: up
  Step();
  EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-3f);
  EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-3f);
  // 3000 of 32767 is about 0.09 and has to read as exactly zero, or a worn stick would make the
  // player creep.
  push(SDL_CONTROLLER_AXIS_LEFTY, 3000);  // resting slightly off centre
  Step();
  EXPECT_EQ(stick->input(), Vec2(0.0f));
  push(SDL_CONTROLLER_AXIS_RIGHTX, 32767);  // the right stick is not the joystick
  Step();
  EXPECT_EQ(stick->input(), Vec2(0.0f));
}

TEST_F(DesktopWindowTest, ResizedWindowLaysTheCanvasOutAgain) {
  window_->Render(engine);  // makes its context, and so its window, current
  // The window object does not hand out its SDL handle here, so it is fetched through the current
  // GL context, which Render has just set.
  SDL_Window* sdl = SDL_GL_GetCurrentWindow();
  if (!sdl) GTEST_SKIP() << "cannot reach the SDL window";
  SDL_SetWindowSize(sdl, 1080, 1080);
  ASSERT_TRUE(window_->PollEvents(engine));
  // Some drivers ignore the request. The old size is asked for again before skipping, so a late
  // resize cannot disturb the later tests.
  if (window_->width() != 1080) {
    SDL_SetWindowSize(sdl, 540, 960);
    GTEST_SKIP() << "this video driver does not resize windows";
  }
  window_->Render(engine);
  testing::TempDir dir;
  std::string error;
  ASSERT_TRUE(window_->SaveScreenshot((dir / "square.png").string(), &error)) << error;
  const Picture pic = Load((dir / "square.png").string());
  EXPECT_EQ(pic.w, 1080);
  EXPECT_EQ(pic.h, 1080);
  // The square canvas is 1920x1920 units at 0.5625 pixels each; the panel keeps to the top left.
  EXPECT_TRUE(Near(pic.At(40, 40), Vec3(kPanelColour)));
  // The centre is now about (540, 911) instead of (270, 810), so the click works just if input
  // uses the new layout too.
  const Vec2 centre = CentreOf(go->gameObject());
  Click(centre, centre);
  EXPECT_EQ(goPresses, 1);
  // Back to the size that the other tests' pixel positions rely on.
  SDL_SetWindowSize(sdl, 540, 960);
  ASSERT_TRUE(window_->PollEvents(engine));
  EXPECT_EQ(window_->height(), 960);
}

TEST_F(DesktopWindowTest, FullScreenToggleKeepsTheGameRunning) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F11);
  PushKey(SDL_KEYUP, SDL_SCANCODE_F11);
  Step();
  window_->Render(engine);
  // The second toggle leaves full screen again, so the shared window goes back to the later tests
  // as it was.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F11);
  Step();
  window_->Render(engine);
  // Full-screen size depends on the display, so a positive width is all that is asked.
  EXPECT_GT(window_->width(), 0);
}

TEST_F(DesktopWindowTest, QuitClosesTheWindowForGood) {
  std::string error;
  WindowOptions options;
  options.width = 100;
  options.height = 100;
  // A window of its own, because closing is permanent and would end the shared one for the later
  // tests.
  auto other = DesktopWindow::Open(options, &error);
  ASSERT_TRUE(other) << error;
  EXPECT_TRUE(other->PollEvents(engine));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(other->PollEvents(engine));
  // The quit event was used up by the poll before, so this false comes from remembered state.
  EXPECT_FALSE(other->PollEvents(engine));
}

TEST_F(DesktopWindowTest, ScreenshotBeforeAnyFrameIsAnError) {
  // A window of its own: the shared one has rendered already.
  std::string error;
  WindowOptions options;
  options.width = 200;
  options.height = 300;
  auto other = DesktopWindow::Open(options, &error);
  ASSERT_TRUE(other) << error;
  EXPECT_FALSE(other->SaveScreenshot("/nonexistent/x.png", &error));
  EXPECT_FALSE(error.empty());
  other->Render(engine);
  EXPECT_EQ(other->width(), 200);
  testing::TempDir dir;
  // The directory is not created for the caller, so the save fails. The rendered frame survives
  // that, and the next save succeeds without another Render.
  EXPECT_FALSE(other->SaveScreenshot((dir / "missing-dir" / "x.png").string(), &error));
  EXPECT_TRUE(other->SaveScreenshot((dir / "x.png").string(), &error)) << error;
  EXPECT_EQ(Load((dir / "x.png").string()).w, 200);
}

TEST_F(DesktopWindowTest, MissingFontStillOpensAWindow) {
  std::string error;
  WindowOptions options;
  options.fontPath = "/nonexistent/font.ttf";
  auto other = DesktopWindow::Open(options, &error);
  // Losing the text is accepted: a font that cannot be loaded must not keep the window from
  // opening.
  ASSERT_TRUE(other) << error;
  other->Render(engine);
  EXPECT_EQ(other->lastFrame().drawCallsUi, 1);  // the shapes still draw
}

}  // namespace
}  // namespace tg::test
