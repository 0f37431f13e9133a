// A drag that starts anywhere in the lower half of the screen, off the joystick's pad and on no
// button, steers: the stick reads the drag from where the press landed. Above that, or while no
// joystick is shown, a press moves nothing. Real SDL events through the desktop's input.
#include <gtest/gtest.h>

#include "desktop/pointer_fixture.h"
#include "platform/ui/joystick.h"
#include "support/ui_events.h"

namespace tagalong {
namespace {

using testing::kDt;
using testing::kWindow;

class StickArea : public testing::PointerSceneFixture {
 protected:
  void StartAGame() {
    Press("PlayButton");
    engine->RunFrames(2, kDt);
    Press("FirstModeButton");
    ASSERT_GT(engine->RunUntil([] { return ButtonsScripts::StartGame; }, kDt, 60 * 10), 0);
  }
  tg::FixedJoystick& stick() { return *controller().Joystick->GetComponent<tg::FixedJoystick>(); }
  tg::Vec3 avatarAt() { return controller().zorvan.at(0)->transform().position(); }
  // A point in the lower half well away from the pad, on the other side of the screen.
  tg::Vec2 OffThePad() {
    const tg::Vec2 pad = testing::PixelOf(*engine, "Joystick");
    const tg::Vec2 at(pad.x > kWindow.x * 0.5f ? kWindow.x * 0.2f : kWindow.x * 0.8f, kWindow.y * 0.7f);
    EXPECT_GT(glm::distance(at, pad), 300.0f);
    return at;
  }
};

TEST_F(StickArea, ADragFromAnywhereLowDownSteersFromWhereItLanded) {
  StartAGame();
  struct Case {
    const char* name;
    tg::Vec2 drag;  // pixels, y down
    tg::Vec2 stick;
  };
  const Case cases[] = {
      {"right", {200, 0}, {1, 0}},
      {"up the screen is north", {0, -200}, {0, 1}},
      {"down and left", {-150, 150}, {-0.7071f, -0.7071f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tg::Vec2 from = OffThePad();
    pointers->FingerDown(1, from);
    EXPECT_EQ(stick().input(), tg::Vec2(0.0f)) << "the press itself is the stick's centre";
    pointers->FingerMove(1, from + c.drag);
    EXPECT_NEAR(stick().Horizontal(), c.stick.x, 0.05f);
    EXPECT_NEAR(stick().Vertical(), c.stick.y, 0.05f);
    const tg::Vec3 before = avatarAt();
    engine->RunFrames(30, kDt);
    const tg::Vec3 moved = avatarAt() - before;
    EXPECT_GT(glm::length(tg::Vec2(moved.x, moved.z)), 1.0f) << "the avatar walks";
    if (glm::length(tg::Vec2(moved.x, moved.z)) > 0.0f) {
      EXPECT_GT(glm::dot(glm::normalize(tg::Vec2(moved.x, moved.z)), c.stick), 0.7f) << "the way it was dragged";
    }
    pointers->FingerUp(1, from + c.drag);
    EXPECT_EQ(stick().input(), tg::Vec2(0.0f)) << "letting go centres the stick";
  }
}

TEST_F(StickArea, APressInTheUpperHalfOrWithNoJoystickShownMovesNothing) {
  // The menu: no joystick is shown, and a drag low down must not take the hidden one.
  pointers->FingerDown(1, {kWindow.x * 0.5f, kWindow.y * 0.6f});
  pointers->FingerMove(1, {kWindow.x * 0.5f + 200.0f, kWindow.y * 0.6f});
  EXPECT_EQ(stick().input(), tg::Vec2(0.0f));
  pointers->FingerUp(1, {kWindow.x * 0.5f + 200.0f, kWindow.y * 0.6f});

  StartAGame();
  const tg::Vec2 high(kWindow.x * 0.5f, kWindow.y * 0.45f);
  pointers->FingerDown(2, high);
  pointers->FingerMove(2, high + tg::Vec2(200.0f, 0.0f));
  EXPECT_EQ(stick().input(), tg::Vec2(0.0f));
  pointers->FingerUp(2, high + tg::Vec2(200.0f, 0.0f));

  // A second finger low down while the first holds the stick leaves the first in charge.
  const tg::Vec2 from = OffThePad();
  pointers->FingerDown(3, from);
  pointers->FingerMove(3, from + tg::Vec2(200.0f, 0.0f));
  pointers->FingerDown(4, from + tg::Vec2(0.0f, -100.0f));
  pointers->FingerMove(4, from + tg::Vec2(-200.0f, -100.0f));
  EXPECT_NEAR(stick().Horizontal(), 1.0f, 0.05f);
  pointers->FingerUp(4, from);
  pointers->FingerUp(3, from);
  EXPECT_EQ(stick().input(), tg::Vec2(0.0f));
}

}  // namespace
}  // namespace tagalong
