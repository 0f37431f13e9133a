// The desktop's input across a scene reload: SDL events that arrive after a press reloaded the scene
// (the second click of a double click, a second finger, a finger held on a video that pays and
// reloads) belong to the scene that is gone. They press nothing and touch nothing of it.
#include <gtest/gtest.h>

#include "desktop/pointer_fixture.h"
#include "support/ui_events.h"

namespace tagalong {
namespace {

using testing::kDt;

class InputAcrossAReload : public testing::PointerSceneFixture {
 protected:
  int32_t Balance() { return SafePrefs::GetInt(keys::Balance, 0); }
  // The reloaded menu takes a press again: its mode panel opens.
  void ExpectAWorkingMenu() {
    Respond();
    pointers->Tap("PlayButton");
    engine->RunFrames(30, kDt);
    EXPECT_TRUE(Shown(controller().ModePanel));
  }
};

TEST_F(InputAcrossAReload, TheSecondReleaseOfADoubleClickOnFinishComesToTheNewScene) {
  ToTheResultPanel();
  const int32_t before = Balance();
  const tg::Vec2 finish = testing::PixelOf(*engine, "FinishButton");
  const int loads = engine->scenes().loadsDone();
  pointers->MouseDown(finish);
  pointers->MouseUp(finish);
  pointers->MouseDown(finish);
  engine->RunFrame(kDt);  // the first click finishes and reloads
  ASSERT_GT(engine->scenes().loadsDone(), loads);
  pointers->MouseUp(finish);
  engine->RunFrames(3, kDt);
  EXPECT_EQ(Balance(), before + 7);
  ExpectAWorkingMenu();
}

TEST_F(InputAcrossAReload, ASecondFingerMovedAndLiftedAFrameAfterTheFirst) {
  ToTheResultPanel();
  const int32_t before = Balance();
  const tg::Vec2 finish = testing::PixelOf(*engine, "FinishButton");
  pointers->FingerDown(1, finish);
  pointers->FingerDown(2, finish);
  pointers->FingerUp(1, finish);
  engine->RunFrame(kDt);
  pointers->FingerMove(2, finish + tg::Vec2(4.0f, 0.0f));
  pointers->Update();
  pointers->FingerUp(2, finish);
  engine->RunFrames(3, kDt);
  EXPECT_EQ(Balance(), before + 7);
  ExpectAWorkingMenu();
}

TEST_F(InputAcrossAReload, AFingerHeldOnTheVideoWhileTheMoneyBonusPaysAndReloads) {
  ToTheMoneyBonusPage();
  const int32_t before = Balance();
  pointers->Tap("GetMoneyBonusButton");
  engine->RunFrame(kDt);
  ASSERT_TRUE(AdOnScreen());
  const tg::Vec2 card = testing::PixelOf(*engine, "AdCreative");
  pointers->FingerDown(1, card);
  RunUntilReloaded();
  pointers->FingerMove(1, card + tg::Vec2(0.0f, 4.0f));
  pointers->FingerUp(1, card);
  engine->RunFrames(3, kDt);
  EXPECT_EQ(Balance(), before + 45);
  EXPECT_TRUE(browser.opened().empty()) << "the press began on the scene that is gone";
}

}  // namespace
}  // namespace tagalong
