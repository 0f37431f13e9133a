// What a player sees of each gain of money on the real scene: a met follower, the Kresh2 reward, a
// purchase and a finished game. The counter's number counts to the value the game wrote, a "+N"
// flies for a gain and wallets chime; the game's own text and stored values stay exact throughout,
// and a game runs to the same end on the same frame with the feedback switched off.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/startup_fixture.h"
#include "platform/physics/collider.h"
#include "scene/gain_feedback.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

using testing::kDt;

class GainFeedbackScene : public testing::MenuFixture {
 protected:
  void SetUp() override {
    PlayerJoystick::ResetStatics();
    GainFeedback::ResetStatics();
    MenuFixture::SetUp();
  }
  GainFeedback& On(tg::Text* counter) { return *counter->gameObject().GetComponent<GainFeedback>(); }
  void Meet(int n) {
    auto& avatar = *c().zorvan.at(0)->GetComponent<PlayerJoystick>();
    for (const auto& o : engine->scene()->objects())
      if (n > 0 && o->CompareTag("Follower") && o->GetComponent<tg::BoxCollider>()->enabled) {
        avatar.OnTriggerEnter(*o->GetComponent<tg::Collider>());
        --n;
      }
  }
  // Runs until the count ends, checking every frame that the number shown only moves towards the
  // game's value and that the game's own text is exact; returns what was shown last.
  std::string CountsTo(tg::Text* counter, const std::string& exact, bool up) {
    GainFeedback& f = On(counter);
    engine->RunFrames(1, kDt);
    EXPECT_TRUE(f.counting());
    int64_t last = f.shownValue();
    for (int i = 0; i < 120 && f.counting(); ++i) {
      engine->RunFrames(1, kDt);
      EXPECT_EQ(counter->text, exact);
      EXPECT_TRUE(up ? f.shownValue() >= last : f.shownValue() <= last) << f.shownValue() << " after " << last;
      last = f.shownValue();
    }
    EXPECT_FALSE(f.counting());
    EXPECT_TRUE(counter->enabled) << "the game's text is drawn again";
    return std::to_string(f.shownValue());
  }
  int OneShots(const std::string& source) {
    int n = 0;
    for (const auto& e : audio.events())
      n += e.source == source && e.kind == tg::RecordingAudioBackend::Event::Kind::OneShot;
    return n;
  }
};

TEST_F(GainFeedbackScene, AMetFollowerCountsTheEarningsUpWithAPlusOne) {
  c().FirstMode();
  engine->RunFrames(static_cast<int>(3.5f / kDt), kDt);
  Meet(3);
  const std::string exact = c().InGameMoney->text;
  EXPECT_EQ(exact, "3");
  GainFeedback& f = On(c().InGameMoney);
  EXPECT_EQ(CountsTo(c().InGameMoney, exact, true), exact);
  EXPECT_EQ(f.gains(), 1);
  EXPECT_EQ(f.Flyer->text, "+3");
  EXPECT_EQ(SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f), 3.0f);
}

TEST_F(GainFeedbackScene, TheKresh2RewardAndAPurchaseCountTheShopWallet) {
  SafePrefs::SetInt(keys::Balance, 30000);
  c().UpdateBalance();
  c().OpenShop();
  engine->RunFrames(60, kDt);
  audio.Clear();
  c().Kresh2();
  engine->RunFrames(30, kDt);
  c().CloseKresh2Bonus();  // the shop shows the reward once its panel is closed
  EXPECT_EQ(CountsTo(c().ShopMoney, "31000", true), "31000");
  EXPECT_EQ(On(c().ShopMoney).Flyer->text, "+1000");
  EXPECT_EQ(OneShots("ShopMoney"), 1);
  engine->RunFrames(60, kDt);
  c().Rector();  // 2500
  EXPECT_EQ(CountsTo(c().ShopMoney, "28500", false), "28500");
  EXPECT_EQ(On(c().ShopMoney).gains(), 1) << "a purchase counts down and flies no +N";
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), 28500);
}

TEST_F(GainFeedbackScene, AFinishedGameCountsTheMenuWalletUpFromWhatItShowed) {
  engine->RunFrames(60, kDt);
  c().FirstMode();
  engine->RunFrames(static_cast<int>(3.5f / kDt), kDt);
  Meet(5);
  ASSERT_GT(engine->RunUntil([&] { return Shown(c().LosePanel); }, kDt, 60 * 60), 0);
  c().SimpleFinish();
  ASSERT_GT(engine->RunUntil([&] { return engine->scenes().loadsDone() == 2 && controller().started(); }, kDt, 60), 0);
  Respond();
  const int32_t balance = SafePrefs::GetInt(keys::Balance, 0);
  const std::string exact = std::to_string(balance);
  ASSERT_GT(balance, 60);
  GainFeedback& f = On(c().MenuMoney);
  engine->RunFrames(1, kDt);  // the first frame that shows the wallet
  EXPECT_EQ(f.gains(), 1);
  EXPECT_EQ(f.Flyer->text, "+" + std::to_string(balance - 60));
  EXPECT_EQ(CountsTo(c().MenuMoney, exact, true), exact);
}

// The same game, with and without the feedback: same stored values, same end.
TEST_F(GainFeedbackScene, FeedbackChangesNoStoredValueAndNoTiming) {
  struct Run {
    int framesToEnd;
    float earnings;
    int32_t balance;
  };
  auto play = [&](bool feedback) {
    PlayerJoystick::ResetStatics();
    GainFeedback::ResetStatics();
    ButtonsScripts::ResetStatics();
    MakeEngine(&http);
    WriteFirstRunDefaults();
    MenuLoad();
    for (const auto& o : engine->scene()->objects())
      if (auto* g = o->GetComponent<GainFeedback>()) g->enabled = feedback;
    c().FirstMode();
    engine->RunFrames(static_cast<int>(4.0f / kDt), kDt);
    Meet(4);
    Run r{};
    r.framesToEnd = engine->RunUntil([&] { return Shown(c().LosePanel); }, kDt, 60 * 60);
    r.earnings = SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f);
    c().SimpleFinish();
    engine->RunFrames(2, kDt);
    r.balance = SafePrefs::GetInt(keys::Balance, 0);
    return r;
  };
  const Run with = play(true), without = play(false);
  EXPECT_GT(with.framesToEnd, 0);
  EXPECT_EQ(with.framesToEnd, without.framesToEnd);
  EXPECT_EQ(with.earnings, without.earnings);
  EXPECT_EQ(with.balance, without.balance);
}

TEST(CounterValue, ReadsOnlyAPlainWholeNumber) {
  EXPECT_EQ(CounterValue("2147483647"), 2147483647);
  EXPECT_EQ(CounterValue("0"), 0);
  for (const char* text : {"", "х1.1", "30 C", "-5", "12a", "1234567890123456789"})
    EXPECT_EQ(CounterValue(text), std::nullopt) << text;
}

}  // namespace
}  // namespace tagalong
