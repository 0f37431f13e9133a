// Purchases on the real scene from first-run progress: upgrades, looks, bonuses and Kresh2.
#include <gtest/gtest.h>

#include "menu/startup_fixture.h"

namespace tagalong {
namespace {

// Buys and wears shop items by calling the menu controller's methods directly, then checks what
// was stored, which clip plays and which scene objects are on. Tests start from first-run
// progress: 60 coins, both upgrades at a cost of 30 and look 0 worn. The stored preferences are
// the shared state: Set fills the wallet there without redrawing the menu, and a purchase reads
// and updates the same keys. For look methods that take an argument, 0 buys and 1 wears, so tests
// buy a look, or store it as owned, before wearing it.
class Purchases : public testing::MenuFixture {
 protected:
  int32_t Get(std::string_view key) { return SafePrefs::GetInt(key, 0); }
  void Set(std::string_view key, int32_t v) { SafePrefs::SetInt(key, v); }
  // A look's status is 0 until it is bought, 1 when owned and 2 when worn; a key not stored yet
  // also reads as 0.
  int32_t LookStatus(int look) { return Get(kLooks[static_cast<size_t>(look)].statusKey); }
  tg::ClipPlayer& clips() { return *c().gameObject().GetComponent<tg::ClipPlayer>(); }
  bool Playing(const char* clip) { return clips().IsPlaying(clip); }
};

TEST_F(Purchases, UpgradeCostsGrowByAFifthRoundedHalfToEven) {
  // Each cost grows from the rounded one before it: 62 x 1.2 = 74.4 gives 74, then 74 x 1.2 = 88.8
  // gives 89. Carrying the unrounded value from 30 would reach 74.65 at the fifth step and give
  // 75.
  const int expected[] = {36, 43, 52, 62, 74, 89, 107, 128, 154, 185, 222};
  Set(keys::Balance, 1000000);
  for (int cost : expected) {
    c().TimeBoost();
    EXPECT_EQ(Get(keys::CostOfTime), cost);
  }
  EXPECT_EQ(Get(keys::Time), 30 + 11);
}

TEST_F(Purchases, FirstTimeUpgradeLeavesTheNextOneWithheld) {
  c().TimeBoost();
  EXPECT_EQ(Get(keys::Balance), 30);
  EXPECT_EQ(Get(keys::CostOfTime), 36);
  EXPECT_EQ(Get(keys::Time), 31);
  EXPECT_EQ(c().AmountOfTimeBonus->text, "31 C");
  // The next time upgrade costs 36 and only 30 coins are left, so the button has to go dead within
  // the same call.
  EXPECT_FALSE(c().MultiplyAndTimeBoostsPanels[1]->GetComponent<tg::Button>()->interactable);
}

TEST_F(Purchases, TenMultiplierUpgradesShowOneDecimalThenTwo) {
  Set(keys::Balance, 1000000);
  for (int step = 1; step <= 10; ++step) {
    c().MultiplyBoost();
    // The prefix is the Cyrillic letter, so a Latin x here would fail. The tenth step reaches 2,
    // written with no decimal part.
    const std::string expected = step < 10 ? "х1." + std::to_string(step) : "х2";
    EXPECT_EQ(c().AmountOfMultiplyBonus->text, expected) << step;
  }
}

TEST_F(Purchases, BuyingThenWearingALook) {
  c().Gromby(0);
  EXPECT_TRUE(Playing("NotEnoughMoneyAnim"));
  EXPECT_EQ(LookStatus(1), 0);
  EXPECT_EQ(Get(keys::Balance), 60);

  Set(keys::Balance, 500);
  c().Gromby(0);
  EXPECT_EQ(LookStatus(1), 1);
  EXPECT_EQ(Get(keys::Balance), 0);
  EXPECT_EQ(Get(keys::NumberOfPurchasedSkins), 1);
  EXPECT_EQ(LookStatus(0), 2) << "buying never wears";

  // Wearing keeps three things in step: the selected number, the statuses of the old and new look,
  // and the avatar that is active.
  c().Gromby(1);
  EXPECT_EQ(Get(keys::SelectedZorvan), 1);
  EXPECT_EQ(LookStatus(1), 2);
  EXPECT_EQ(LookStatus(0), 1);
  EXPECT_FALSE(c().zorvan[0]->activeSelf());
  EXPECT_TRUE(c().zorvan[1]->activeSelf());

  c().Gromby(7);  // neither buy nor wear
  EXPECT_EQ(LookStatus(1), 2);
}

TEST_F(Purchases, WearingDemotesOnlyTheFirstOtherWornLook) {
  // Two worn looks (as tampered progress could leave): the lower one steps back.
  Set(kLooks[3].statusKey, 2);
  Set(kLooks[5].statusKey, 2);
  Set(kLooks[6].statusKey, 1);
  // Look 0 is worn from the first run, so three looks hold status 2 here. The search goes up from
  // 0 and stops at the first one, which turns look 0 to 1 and leaves 3 and 5 as they were.
  c().Trinkeel(1);
  EXPECT_EQ(LookStatus(0), 1);
  EXPECT_EQ(LookStatus(3), 2);
  EXPECT_EQ(LookStatus(5), 2);
  EXPECT_EQ(LookStatus(6), 2);
}

TEST_F(Purchases, WearingTheWornLookChangesNoStatus) {
  c().Tumo();
  EXPECT_EQ(LookStatus(0), 2);
  for (int look = 1; look < kLookCount; ++look) EXPECT_EQ(LookStatus(look), 0);
  EXPECT_TRUE(c().zorvan[0]->activeSelf());
  // Wearing look 0 while the rare look is worn demotes the rare one, last in the search.
  Set(kLooks[0].statusKey, 1);
  Set(kLooks[7].statusKey, 2);
  c().Tumo();
  EXPECT_EQ(LookStatus(7), 1);
  EXPECT_EQ(LookStatus(0), 2);
}

TEST_F(Purchases, TheRareLookPlaysItsClipAndWaitsForTheNextRefresh) {
  // Set writes only the stored balance, so this text stays on the menu until something refreshes
  // it.
  const std::string before = c().MenuMoney->text;
  Set(keys::Balance, 10000);
  c().Rare(0);
  EXPECT_EQ(Get(keys::Balance), 0);
  EXPECT_EQ(LookStatus(7), 1);
  EXPECT_EQ(Get(keys::NumberOfPurchasedSkins), 1);
  EXPECT_TRUE(Playing("RareSkinPurchase"));
  EXPECT_EQ(c().MenuMoney->text, before) << "no refresh yet";
  engine->RunFrames(120, testing::kDt);  // the clip ends with one
  EXPECT_EQ(c().MenuMoney->text, "0");
}

TEST_F(Purchases, AnOwnedItemIsNotSoldAgain) {
  Set(keys::Balance, 100000);
  c().Gromby(0);
  c().Gromby(1);
  const int32_t balance = Get(keys::Balance);
  c().Gromby(0);
  EXPECT_EQ(Get(keys::Balance), balance);
  EXPECT_EQ(LookStatus(1), 2) << "the worn look stays worn";
  EXPECT_EQ(Get(keys::NumberOfPurchasedSkins), 1);
  c().Rector();
  c().Rector();
  EXPECT_EQ(Get(keys::Balance), balance - Get(keys::PriceOf_Rector));
}

TEST_F(Purchases, BonusesShowTheirObjects) {
  const struct {
    void (ButtonsScripts::*buy)();
    size_t card;
    std::function<bool(ButtonsScripts&)> shown;
  } cases[] = {
      {&ButtonsScripts::Rector, 0, [](ButtonsScripts& b) { return b.RectorsBonus[4]->activeSelf(); }},
      {&ButtonsScripts::Teacher, 1, [](ButtonsScripts& b) { return b.MastersBonus[2]->activeSelf(); }},
      {&ButtonsScripts::SulkaBonus, 2, [](ButtonsScripts& b) { return b.SulkaBonusObj->activeSelf(); }},
      {&ButtonsScripts::ZemblaxoBonus, 3, [](ButtonsScripts& b) { return b.ZemblaxoBonusObj->activeSelf(); }},
      {&ButtonsScripts::Kresh1, 4,
       [](ButtonsScripts& b) { return b.Kresh1obj->activeSelf() && b.Kresh1Bonus->activeSelf(); }},
  };
  for (const auto& k : cases) {
    // A refusal clip left playing by the case before would satisfy the next check by itself.
    clips().Stop();
    const BonusEntry& entry = kBonuses[k.card];
    Set(keys::Balance, Get(entry.priceKey) - 1);
    (c().*k.buy)();
    EXPECT_TRUE(Playing("NotEnoughMoneyAnim")) << entry.name;
    EXPECT_EQ(Get(entry.statusKey), 0) << entry.name;
    Set(keys::Balance, Get(entry.priceKey));
    (c().*k.buy)();
    EXPECT_EQ(Get(entry.statusKey), 1) << entry.name;
    EXPECT_EQ(Get(keys::Balance), 0) << "a wallet equal to the price buys";
    EXPECT_TRUE(k.shown(c())) << entry.name;
  }
}

TEST_F(Purchases, Kresh2PaysCoinsInAndIsDrawnWhenItsPanelCloses) {
  Set(keys::Balance, 24999);
  c().Kresh2();
  EXPECT_TRUE(Playing("NotEnoughMoneyAnim"));
  EXPECT_EQ(Get(keys::StatusOf_Kresh2), 0);
  Set(keys::Balance, 25000);
  c().Kresh2();
  // The purchase needs 25000 in the wallet but leaves it 1000 richer, so 24999 is refused and
  // 25000 becomes 26000.
  EXPECT_EQ(Get(keys::Balance), 26000);
  EXPECT_EQ(Get(keys::StatusOf_Kresh2), 1);
  EXPECT_TRUE(Playing("Kresh2Bonus"));
  engine->RunFrame(testing::kDt);
  EXPECT_TRUE(Shown(c().Kresh2BonusPanel));
  EXPECT_FALSE(c().Kresh2obj->activeSelf());
  c().CloseKresh2Bonus();
  EXPECT_FALSE(Shown(c().Kresh2BonusPanel));
  EXPECT_TRUE(c().Kresh2obj->activeSelf());
  EXPECT_EQ(c().MenuMoney->text, "26000");
  c().Kresh2();
  EXPECT_EQ(Get(keys::Balance), 26000) << "its coins come once";
}

TEST_F(Purchases, TheFourthLookUnlocksTheGrowMode) {
  Set(keys::Balance, 100000);
  // Three purchases bring the count to 3, one below the four that unlock the mode.
  for (auto buy : {&ButtonsScripts::Gromby, &ButtonsScripts::Sulka, &ButtonsScripts::Drobin}) (c().*buy)(0);
  EXPECT_FALSE(c().SecondModeButton->GetComponent<tg::Button>()->interactable);
  c().Bumbarello(0);
  EXPECT_TRUE(c().SecondModeButton->GetComponent<tg::Button>()->interactable);
}

}  // namespace
}  // namespace tagalong
