// Presses that land in one frame (two fingers, a double click, a script pressing again) answer one
// screen: every offer that pays or charges does so once, by the script's presses and by real touch
// and mouse events alike. Whole scene, our own ads client with its house ads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "menu/ads_scene_fixture.h"
#include "platform/core/math.h"
#include "support/ui_events.h"

namespace tagalong {
namespace {

using testing::kDt;

class PayOnce;

struct Offer {
  const char* name;
  std::function<void(PayOnce&)> reach;  // brings the offer on screen
  const char* button;
  std::function<void(PayOnce&)> settle;  // what follows one press: a frame, a video watched, a reload
  std::function<int64_t(PayOnce&)> measure;
  int64_t once;  // the measure's change after a single press
};

void PrintTo(const Offer& offer, std::ostream* os) { *os << offer.name; }

// Script: three scripted presses between two frames. TouchAndMouse: two fingers and the mouse let go
// between two frames; their presses run in the next. ScriptAndTouch: one of each, between the same two.
enum class Route { Script, TouchAndMouse, ScriptAndTouch };
const char* const kRouteNames[] = {"Script", "TouchAndMouse", "ScriptAndTouch"};
void PrintTo(Route route, std::ostream* os) { *os << kRouteNames[static_cast<int>(route)]; }

class PayOnce : public testing::AdsSceneFixture, public ::testing::WithParamInterface<std::tuple<Offer, Route>> {
 public:
  void TearDown() override {
    pointers.reset();
    AdsSceneFixture::TearDown();
  }
  void ShopWith(int32_t balance, const char* tab) {
    SafePrefs::SetInt(keys::Balance, balance);
    controller().UpdateBalance();
    Press("ShopButton");
    engine->RunFrames(30, kDt);
    Press(tab);
    engine->RunFrames(30, kDt);
  }

  std::unique_ptr<testing::Pointers> pointers;
};

using PayOnceLeaving = testing::AdsSceneFixture;

int64_t Balance(PayOnce&) { return SafePrefs::GetInt(keys::Balance, 0); }
void AFrame(PayOnce& t) { t.engine->RunFrames(3, kDt); }
void Upgrades(PayOnce& t) {
  SafePrefs::SetInt(keys::Balance, 1000);  // enough for several
  t.controller().UpdateBalance();
}

const Offer kOffers[] = {
    {"Finish", [](PayOnce& t) { t.ToTheResultPanel(); }, "FinishButton", AFrame, Balance, 7},
    {"TripleEarnings",
     [](PayOnce& t) {
       t.ToTheResultPanel();
       ASSERT_GT(t.engine->RunUntil([&] { return t.Shown(t.controller().ButtonOfMultiplyBalance); }, kDt, 60 * 5), 0);
     },
     "ButtonOfMultiplyBalance", [](PayOnce& t) { t.Watch(); },
     [](PayOnce&) -> int64_t { return tg::RoundToInt(SafePrefs::GetFloat(keys::EarningsPerGame, 0.0f)); }, 14},
    {"Wheel",
     [](PayOnce& t) {
       ButtonsScripts::GameNumberForWheel = 3;  // this game end offers the wheel
       t.RewardedAdReady();
       t.ToTheResultPanel();
       ASSERT_TRUE(t.Shown(t.controller().VideoButtonForWheel));
     },
     "VideoButtonForWheel", [](PayOnce& t) { t.Watch(); },
     [](PayOnce& t) -> int64_t {
       int64_t spins = 0;
       for (const std::string& clip : t.controller().gameObject().GetComponent<tg::ClipPlayer>()->history())
         spins += clip.rfind("LuckyWheel_", 0) == 0 ? 1 : 0;
       return spins;
     },
     1},
    {"MoneyBonus", [](PayOnce& t) { t.ToTheMoneyBonusPage(); }, "GetMoneyBonusButton",
     [](PayOnce& t) {
       t.RunUntilReloaded();
       t.engine->RunFrames(3, kDt);
     },
     Balance, 45},
    {"TimeUpgrade", Upgrades, "UpgradePanel1", AFrame, Balance, -30},
    {"MultiplierUpgrade", Upgrades, "UpgradePanel0", AFrame, Balance, -30},
    {"Look", [](PayOnce& t) { t.ShopWith(100000, "LooksTabButton"); }, "Canvas/ShopPanel/LooksTab/LookCard1/Buy",
     AFrame, Balance, -500},
    {"RareLook", [](PayOnce& t) { t.ShopWith(100000, "LooksTabButton"); },
     "Canvas/ShopPanel/LooksTab/RareCardFrame/LookCard7/Buy", AFrame, Balance, -10000},
    {"Bonus", [](PayOnce& t) { t.ShopWith(100000, "BonusesTabButton"); },
     "Canvas/ShopPanel/BonusesTab/BonusCard_Rector/Buy", AFrame, Balance, -2500},
    {"Kresh2", [](PayOnce& t) { t.ShopWith(25000, "BonusesTabButton"); },
     "Canvas/ShopPanel/BonusesTab/BonusCard_Kresh2/Buy", AFrame, Balance, 1000},
};

TEST_P(PayOnce, SeveralPressesInOneFramePayOrChargeOnce) {
  const auto& [offer, route] = GetParam();
  offer.reach(*this);
  ASSERT_FALSE(HasFatalFailure());
  const int64_t before = offer.measure(*this);
  pointers = std::make_unique<testing::Pointers>(*engine);
  const tg::Vec2 at = testing::PixelOf(*engine, offer.button);
  if (route == Route::Script) {
    Press(offer.button);
    PressButton(*engine, offer.button);  // refused: the press has been taken
    PressButton(*engine, offer.button);
  } else if (route == Route::TouchAndMouse) {
    pointers->FingerDown(1, at);
    pointers->FingerDown(2, at);
    pointers->MouseDown(at);
    pointers->FingerUp(1, at);
    pointers->FingerUp(2, at);
    pointers->MouseUp(at);
  } else {
    pointers->Tap(offer.button);
    Press(offer.button);
  }
  offer.settle(*this);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(offer.measure(*this) - before, offer.once);
}

std::string CaseName(const ::testing::TestParamInfo<PayOnce::ParamType>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + kRouteNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Offers, PayOnce,
                         ::testing::Combine(::testing::ValuesIn(kOffers),
                                            ::testing::Values(Route::Script, Route::TouchAndMouse,
                                                              Route::ScriptAndTouch)),
                         CaseName);

// Finishing leaves the scene: a video asked for in the same frame would pay into a menu that has no
// result to triple, through handlers of a controller that is gone.
TEST_F(PayOnceLeaving, NothingElseIsPressedOnceFinishHasBeenPressed) {
  ToTheResultPanel();
  ASSERT_GT(engine->RunUntil([&] { return Shown(controller().ButtonOfMultiplyBalance); }, kDt, 60 * 5), 0);
  const int32_t before = SafePrefs::GetInt(keys::Balance, 0);
  Press("FinishButton");
  EXPECT_FALSE(PressButton(*engine, "ButtonOfMultiplyBalance"));
  engine->RunFrames(3, kDt);
  Respond();
  RunSeconds(20.0);
  EXPECT_FALSE(AdOnScreen());
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), before + 7);
}

}  // namespace
}  // namespace tagalong
