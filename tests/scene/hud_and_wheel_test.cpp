// What the player reads off the HUD and the lucky wheel: the followers met, the wheel's labels while it
// spins, the slice it stops on, and the spin control once the prize is won. Whole scene, our own ads
// client with its house ads.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup_run.h"
#include "menu/ads_scene_fixture.h"
#include "platform/ui/ui.h"

namespace tagalong {
namespace {

using testing::kDt;

class HudAndWheel : public testing::AdsSceneFixture {
 protected:
  tg::GameObject& Obj(const std::string& path) { return *engine->scene()->Find(path); }
  std::string Counter() { return Obj("Canvas/GamePanel/FollowerCount/Count").GetComponent<tg::Text>()->text; }
  // The game running, its clock long enough for the test.
  void StartGame(const char* modeButton) {
    SafePrefs::SetInt(keys::Time, 120);
    Press("PlayButton");
    engine->RunFrames(2, kDt);
    Press(modeButton);
    RunSeconds(3.5);  // the countdown
    ASSERT_TRUE(ButtonsScripts::StartGame);
  }
  // Walks the avatar onto the follower and off again: the physics step makes the meeting.
  void WalkInto(tg::GameObject& follower) {
    tg::Transform& avatar = controller().zorvan.at(0)->transform();
    const tg::Vec3 from = avatar.position();
    avatar.SetPosition(follower.transform().position());
    engine->RunFrames(2, kDt);
    avatar.SetPosition(from);
    RunSeconds(0.6);  // a grow-mode follower vanishes half a second after the meeting
  }
  std::vector<tg::GameObject*> Followers() {
    std::vector<tg::GameObject*> out;
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag("Follower")) out.push_back(o.get());
    return out;
  }
};

// In both modes the counter starts at 0 and shows every follower met, as soon as it is met; in the
// grow mode the follower is gone by then, and still counts.
TEST_F(HudAndWheel, FollowerCounterShowsTheFollowersMetAsTheGameRuns) {
  for (const char* mode : {"FirstModeButton", "SecondModeButton"}) {
    SCOPED_TRACE(mode);
    Start(false);
    SafePrefs::SetInt(keys::NumberOfPurchasedSkins, 4);
    controller().UpdateBalance();
    StartGame(mode);
    EXPECT_EQ(Counter(), "0");
    const std::vector<tg::GameObject*> followers = Followers();
    ASSERT_GT(followers.size(), 40u);
    // Placed followers and, last, one of the crowd the scene alone places.
    int walkedInto = 0;
    for (tg::GameObject* f : {followers[0], followers[17], followers[34], followers.back()}) {
      SCOPED_TRACE(f->name());
      WalkInto(*f);
      EXPECT_GE(FollowersMet(), ++walkedInto);
      // A pedestrian strolling into the avatar back where it stood may just have been met: a
      // grow-mode meeting counts once it is half a second old.
      if (Counter() != std::to_string(FollowersMet()))
        EXPECT_GT(engine->RunUntil([&] { return Counter() == std::to_string(FollowersMet()); }, kDt, 36), 0)
            << Counter() << " shown, " << FollowersMet() << " met";
    }
  }
}

// One video spins the wheel once: the spin control goes as the spin starts and does not come back
// with the prize taken; the result panel says the prize is won, and a second tap meets nothing. The
// prize is taken the moment it shows, as an eager player does, and stays taken while the clip ends.
TEST_F(HudAndWheel, SpinControlGoesOnceThePrizeIsWon) {
  ButtonsScripts::GameNumberForWheel = 3;  // this game end offers the wheel
  RewardedAdReady();
  ToTheResultPanel();
  tg::GameObject* spin = controller().VideoButtonForWheel;
  ASSERT_TRUE(Shown(spin));
  tg::GameObject& taken = Obj("Canvas/LosePanel/Wheel/WheelPrizeTaken");
  EXPECT_FALSE(Shown(&taken));
  Press("VideoButtonForWheel");
  Watch();
  ASSERT_TRUE(Shown(controller().WheelSpinPanel)) << "the reward spins the wheel";
  EXPECT_FALSE(Shown(spin));
  ASSERT_GT(engine->RunUntil([&] { return Shown(controller().GetWinningPanel); }, kDt, 60 * 10), 0);
  Press("TakePrizeButton");
  RunSeconds(1.0);
  EXPECT_FALSE(Shown(controller().GetWinningPanel)) << "the prize panel came back over the result";
  EXPECT_TRUE(Shown(controller().LosePanel));
  EXPECT_FALSE(Shown(spin));
  EXPECT_TRUE(Shown(&taken));
  EXPECT_FALSE(PressButton(*engine, "VideoButtonForWheel"));
  EXPECT_TRUE(Shown(&Obj("Canvas/LosePanel/FinishButton")));
}

// Every frame of every spin: each label upright (never tilted, let alone upside down) and on its
// slice; the wheel turns several times and stops with the drawn prize under the pointer at the top.
TEST_F(HudAndWheel, WheelLabelsStayUprightAndTheSpinStopsOnThePrize) {
  const char* const clips[] = {"LuckyWheel_X2", "LuckyWheel_X3", "LuckyWheel_100Coins", "LuckyWheel_Plus15",
                               "LuckyWheel_Plus30"};
  const char* const labels[] = {"X2", "X3", "+100", "+15 с", "+30 с"};
  tg::Transform& wheel = Obj("Canvas/WheelSpinPanel/SpinningWheel").transform();
  auto angleOf = [](const tg::Quat& q) {
    const tg::Vec3 x = q * tg::Vec3(1, 0, 0);
    return std::atan2(x.y, x.x);
  };
  for (int outcome = 0; outcome < 5; ++outcome) {
    SCOPED_TRACE(clips[outcome]);
    controller().gameObject().GetComponent<tg::ClipPlayer>()->Play(clips[outcome]);
    float turned = 0.0f, last = 0.0f, worstTilt = 0.0f;
    for (int frame = 0; frame < 600 && !Shown(controller().GetWinningPanel); ++frame) {
      engine->RunFrame(1.0f / 60.0f);
      const float now = angleOf(wheel.localRotation);
      turned += std::abs(std::remainder(now - last, 2.0f * 3.14159265f));
      last = now;
      for (int i = 0; i < 5; ++i) {
        tg::Transform& label = Obj("Canvas/WheelSpinPanel/SpinningWheel/Label" + std::to_string(i)).transform();
        ASSERT_EQ(label.gameObject().GetComponent<tg::Text>()->text, labels[i]);
        worstTilt = std::max(worstTilt, std::abs(angleOf(wheel.localRotation * label.localRotation)));
      }
    }
    EXPECT_LT(worstTilt, 1e-3f) << "radians off upright";
    EXPECT_GT(turned, 4.0f * 2.0f * 3.14159265f) << "reads as a spin";
    ASSERT_TRUE(Shown(controller().GetWinningPanel));
    // Where the drawn prize's label ended, seen from the wheel's centre.
    const tg::Vec2 at = Obj("Canvas/WheelSpinPanel/SpinningWheel/Label" + std::to_string(outcome))
                            .GetComponent<tg::RectTransform>()
                            ->anchoredPosition;
    const tg::Vec3 seen = wheel.localRotation * tg::Vec3(at, 0.0f);
    EXPECT_NEAR(seen.x, 0.0f, 1.0f);
    EXPECT_GT(seen.y, 240.0f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(controller().WinningPanelItems[i]), i == outcome) << i;
    controller().GetWinningPanel->SetActive(false);
  }
}

}  // namespace
}  // namespace tagalong
