// A whole game on the real scene, headless: first launch, consent, menu, a game with the stick held
// all the way, the result panel, and the way back to the menu with the earnings in the wallet.
#include <string>

#include <gtest/gtest.h>

#include "menu/startup_fixture.h"
#include "platform/ui/joystick.h"
#include "world/player_joystick.h"

namespace tagalong {
namespace {

using testing::kDt;

class WholeGame : public testing::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    PlayerJoystick::ResetStatics();
  }
  void Press(const char* button) {
    ASSERT_TRUE(PressButton(*engine, button)) << button;
  }
  // First launch, consent, then a menu that passed its connectivity check.
  void ToTheMenu() {
    Load();
    ASSERT_TRUE(Shown(controller().GDPRPanel));
    Press("AcceptButton");
    engine->RunUntil([&] { return !http.requests().empty(); }, kDt, 10);
    Respond();
    ASSERT_TRUE(Shown(controller().MenuPanel));
    ASSERT_FALSE(Shown(controller().LoadingPanel));
  }
  // Runs the game to its result panel with the stick held up and to the right.
  tg::Vec3 PlayHoldingTheStick() {
    tg::GameObject& avatar = *controller().zorvan.at(0);
    const tg::Vec3 start = avatar.transform().position();
    auto* stick = controller().Joystick->GetComponent<tg::FixedJoystick>();
    stick->SetInput({0.6f, 0.8f});
    EXPECT_GT(engine->RunUntil([&] { return Shown(controller().LosePanel); }, kDt, 60 * 40), 0);
    stick->Release();
    return avatar.transform().position() - start;
  }
  void FinishAndCheckTheWallet() {
    const std::string shown = controller().EarningsPerGameWithoutMultiply->text;
    const int32_t before = SafePrefs::GetInt(keys::Balance, 0);
    const int loads = engine->scenes().loadsDone();
    Press("FinishButton");
    const size_t requests = http.requests().size();
    engine->RunUntil([&] { return http.requests().size() > requests; }, kDt, 10);
    Respond();
    EXPECT_EQ(engine->scenes().loadsDone(), loads + 1);
    EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), before + std::stoi(shown));
    EXPECT_TRUE(Shown(controller().MenuPanel));
    EXPECT_FALSE(Shown(controller().LosePanel));
  }
};

TEST_F(WholeGame, CollectModeFromFirstLaunchBackToTheMenu) {
  ToTheMenu();
  SafePrefs::SetInt(keys::StatusOf_SulkaBonus, 1);
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 60);
  Press("PlayButton");
  engine->RunFrames(2, kDt);  // the mode panel comes in with its clip
  Press("FirstModeButton");
  const tg::Vec3 moved = PlayHoldingTheStick();
  EXPECT_GT(glm::length(tg::Vec2(moved.x, moved.z)), 20.0f) << "the avatar ran for the game";
  // The clock's 30, and 1 for every follower run into on the way.
  const int earned = 30 + FollowersMet();
  EXPECT_EQ(controller().EarningsPerGameWithoutMultiply->text, std::to_string(earned));
  FinishAndCheckTheWallet();
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 60 + earned);
}

TEST_F(WholeGame, GrowModeFromFirstLaunchBackToTheMenu) {
  ToTheMenu();
  SafePrefs::SetInt(keys::StatusOf_SulkaBonus, 1);
  controller().SecondMode();
  EXPECT_EQ(PlayerJoystick::GameMode, 2);
  const tg::Vec3 moved = PlayHoldingTheStick();
  EXPECT_GT(glm::length(tg::Vec2(moved.x, moved.z)), 20.0f);
  const int earned = 30 + FollowersMet();
  EXPECT_EQ(controller().EarningsPerGameWithoutMultiply->text, std::to_string(earned));
  FinishAndCheckTheWallet();
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 60 + earned);
  EXPECT_EQ(PlayerJoystick::GameMode, 2) << "the mode outlives the reload";
}

}  // namespace
}  // namespace tagalong
