// A whole game on the real scene, headless: first launch, consent, menu, a game with the stick held
// all the way (or played by the autopilot among the crowd), the result panel, and the way back to
// the menu with the earnings in the wallet.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "menu/startup_fixture.h"
#include "platform/physics/collider.h"
#include "platform/ui/joystick.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

using testing::kDt;

class WholeGame : public testing::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    PlayerJoystick::ResetStatics();
  }
  void Press(const char* button) { ASSERT_TRUE(PressButton(*engine, button)) << button; }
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
  // Plays the game to its result panel with the autopilot; after is called after every frame.
  void PlayWithTheAutopilot(const std::function<void()>& after = [] {}) {
    Autopilot pilot;
    EXPECT_GT(engine->RunUntil([&] { return ButtonsScripts::StartGame; }, kDt, 600), 0);
    for (int frame = 0; frame < 60 * 120 && !Shown(controller().LosePanel); ++frame) {
      pilot.Steer(*engine);
      engine->RunFrame(kDt);
      after();
    }
    EXPECT_TRUE(Shown(controller().LosePanel));
  }
  // Pedestrians of a tag whose meeting collider is off: the ones met this game.
  template <class C>
  int Met(const char* tag) {
    int met = 0;
    for (const auto& o : engine->scene()->objects())
      if (o->CompareTag(tag)) met += o->GetComponent<C>() && !o->GetComponent<C>()->enabled;
    return met;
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

// Every gain here is a multiple of 0.5, so the float sums are exact in any order.
TEST_F(WholeGame, CollectModeWithTheAutopilotMeetsTheCrowdAndPaysForEveryMeeting) {
  ToTheMenu();
  for (auto key : {keys::StatusOf_SulkaBonus, keys::StatusOf_Rector, keys::StatusOf_Kresh1}) SafePrefs::SetInt(key, 1);
  SafePrefs::SetFloat(keys::Multiplier, 1.5f);
  MenuLoad();  // the shop refresh brings the rectors out
  Press("PlayButton");
  engine->RunFrames(2, kDt);
  Press("FirstModeButton");
  PlayWithTheAutopilot();
  const int followers = Met<tg::BoxCollider>("Follower");
  const int rectors = Met<tg::CapsuleCollider>("Rector");
  EXPECT_GE(followers, 20);
  EXPECT_EQ(controller().zorvan.at(0)->GetComponent<PlayerJoystick>()->NumberOfShkolnikov, followers);
  // One tick of passive income a second of the game, the 22 s of the 17th follower included.
  const int ticks = SafePrefs::GetInt(keys::Time, 0) + (followers >= 17 ? 22 : 0);
  const float earned =
      1.5f * static_cast<float>(followers) + 30.0f * static_cast<float>(rectors) + 1.5f * static_cast<float>(ticks);
  EXPECT_EQ(SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f), earned);
  EXPECT_EQ(controller().EarningsPerGameWithoutMultiply->text, std::to_string(tg::RoundToInt(earned)))
      << followers << " followers, " << rectors << " rectors, " << ticks << " ticks";
  FinishAndCheckTheWallet();
}

TEST_F(WholeGame, GrowModeWithTheAutopilotAbsorbsFollowersAndGrowsToEachTarget) {
  ToTheMenu();
  SafePrefs::SetInt(keys::NumberOfPurchasedSkins, 4);  // unlocks the grow mode
  MenuLoad();
  // The placed followers alone: among the whole crowd a target seldom stands for the second watched.
  Obj("Crowd").SetActive(false);
  Press("PlayButton");
  engine->RunFrames(2, kDt);
  Press("SecondModeButton");
  tg::Transform& avatar = controller().zorvan.at(0)->transform();
  // Whenever the target has stood for a second, the avatar has eased to within 1% of it.
  float target = PlayerJoystick::NextScale;
  int framesAtTarget = 0, settled = 0;
  PlayWithTheAutopilot([&] {
    if (PlayerJoystick::NextScale != target) {
      target = PlayerJoystick::NextScale;
      framesAtTarget = 0;
    }
    if (++framesAtTarget == 60 && ButtonsScripts::StartGame) {
      ++settled;
      EXPECT_NEAR(avatar.localScale.x, target, 0.01f * target);
    }
  });
  const int absorbed = Met<tg::BoxCollider>("Follower");
  EXPECT_GE(absorbed, 20);
  float scale = 1.0f, speed = 12.0f;
  for (int k = 0; k < absorbed && scale <= 7.0f; ++k) {
    scale += 0.2f;
    speed += 0.4f;
  }
  EXPECT_EQ(PlayerJoystick::NextScale, scale);
  EXPECT_EQ(avatar.gameObject().GetComponent<PlayerJoystick>()->speed, speed);
  EXPECT_GE(settled, 3) << absorbed << " absorbed";
  // Absorbed followers are gone from the city half a second after.
  engine->RunFrames(31, kDt);
  for (const auto& o : engine->scene()->objects()) {
    if (o->CompareTag("Follower") && !o->GetComponent<tg::BoxCollider>()->enabled) {
      EXPECT_FALSE(o->activeSelf()) << o->name();
    }
  }
  EXPECT_EQ(controller().EarningsPerGameWithoutMultiply->text, std::to_string(absorbed));
  FinishAndCheckTheWallet();
}

}  // namespace
}  // namespace tagalong
