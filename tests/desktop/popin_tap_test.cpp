// Taps on the mode panel while it pops in, at 10 frames a second: the panel grows from 0.85 under
// the finger, so a button's edge where the finger went down is off the button once it has grown.
#include <gtest/gtest.h>

#include "desktop/pointer_fixture.h"
#include "platform/ui/layout.h"
#include "support/ui_events.h"

namespace tagalong {
namespace {

constexpr float kSlowFrame = 0.1f;

class PopInTap : public testing::WithPointers<testing::MenuFixture> {
 protected:
  // The mode panel one slow frame into its pop-in, and a pixel just inside the lower edge of the
  // first mode's button as drawn now, which is off the button once the panel has grown.
  tg::Vec2 OpenModesAndAimLow() {
    pointers->Tap("PlayButton");
    engine->RunFrames(1, kSlowFrame);  // the press, which starts the clip
    EXPECT_TRUE(Shown(c().ModePanel));
    EXPECT_LT(c().ModePanel->transform().localScale.x, 1.0f) << "not popping in any more";
    tg::UiRect drawn;
    EXPECT_TRUE(tg::WindowBoxOf(*engine->scene(), Obj("FirstModeButton"), testing::kWindow, drawn));
    return {drawn.center().x, drawn.max.y - 4.0f};
  }
  bool Started() { return Shown(&Obj("Canvas/GamePanel")); }
};

TEST_F(PopInTap, AStillFingerOnAGrowingButtonPressesIt) {
  const tg::Vec2 at = OpenModesAndAimLow();
  pointers->FingerDown(1, at);
  engine->RunFrames(3, kSlowFrame);  // the pop-in ends under the finger
  EXPECT_FLOAT_EQ(c().ModePanel->transform().localScale.x, 1.0f);
  const tg::UiHit now = tg::HitAt(*engine->scene(), {at.x, testing::kWindow.y - at.y});
  EXPECT_TRUE(!now.button || &now.button->gameObject() != &Obj("FirstModeButton"))
      << "the pixel is still on the button: this case proves nothing";
  pointers->FingerUp(1, at);
  engine->RunFrames(2, kSlowFrame);
  EXPECT_TRUE(Started());
}

TEST_F(PopInTap, AFingerThatSlidOffTheButtonStillPressesNothing) {
  const tg::Vec2 at = OpenModesAndAimLow();
  pointers->FingerDown(1, at);
  engine->RunFrames(3, kSlowFrame);
  const tg::Vec2 away{at.x, at.y + 300.0f};
  pointers->FingerMove(1, away);
  pointers->FingerUp(1, away);
  engine->RunFrames(2, kSlowFrame);
  EXPECT_FALSE(Started());
  EXPECT_TRUE(Shown(c().ModePanel));
}

}  // namespace
}  // namespace tagalong
