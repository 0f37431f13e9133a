// The shop screen refresh: what the menu and the shop show for stored progress.
#include <gtest/gtest.h>

#include "menu/startup_fixture.h"
#include "world/camera/camera_follow.h"
#include "world/companions/kresh_bonus_script.h"

namespace tagalong {
namespace {

// Checks that one refresh turns stored progress into what the menu and the shop show. The first
// test reads the screen as the fixture leaves it; the others write preferences, call UpdateBalance
// and compare texts, sizes, colours, clips and active objects. The refresh has to follow the
// writes, since it is what carries them to the screen. Some displays keep their previous state
// when no rule matches, which makes the order of rows in a table matter.
class ShopRefresh : public testing::MenuFixture {
 protected:
  tg::Vec2 WalletSize() { return c().MenuBalance->gameObject().GetComponent<tg::RectTransform>()->sizeDelta; }
  // Index 0 is the multiplier upgrade and 1 the time upgrade. Arrow and button are separate
  // objects, and both must be on for an upgrade to count as offered.
  bool Offered(size_t i) {
    return c().UParrows[i]->activeSelf() &&
           c().MultiplyAndTimeBoostsPanels[i]->GetComponent<tg::Button>()->interactable;
  }
  tg::ClipPlayer& clips() { return *c().gameObject().GetComponent<tg::ClipPlayer>(); }
  // Child 1 marks an owned card and child 2 a worn look; child 0 is the one that goes away once
  // the item is bought.
  static bool Child(tg::GameObject* o, size_t i) { return o->transform().GetChild(i).gameObject().activeSelf(); }
};

TEST_F(ShopRefresh, FirstRunAfterConsent) {
  EXPECT_EQ(c().MenuMoney->text, "60");
  EXPECT_EQ(c().ShopMoney->text, "60");
  EXPECT_EQ(WalletSize(), tg::Vec2(476.86f, 170.0f));
  EXPECT_EQ(c().CostOfTime->text, "30");
  EXPECT_EQ(c().CostOfMultiply->text, "30");
  EXPECT_EQ(c().AmountOfTimeBonus->text, "30 C");
  EXPECT_EQ(c().AmountOfMultiplyBonus->text, "х1");
  EXPECT_TRUE(clips().IsPlaying("UPanimationALL"));
  EXPECT_TRUE(Offered(0));
  EXPECT_TRUE(Offered(1));
  tg::GameObject* tumo = c().ShopOfPerformancesButtons[0];
  EXPECT_FALSE(Child(tumo, 0));
  EXPECT_FALSE(Child(tumo, 1));
  EXPECT_TRUE(Child(tumo, 2)) << "look 0 is worn";
  for (tg::GameObject* card : c().ShopOfBonusesButtons) EXPECT_TRUE(Child(card, 0));
  EXPECT_EQ(c().CautionText->text, "необходимо купить 4 образа (0/4)");
  EXPECT_TRUE(c().zorvan[0]->activeSelf());
  EXPECT_FALSE(c().zorvan[1]->activeSelf());
}

TEST_F(ShopRefresh, UpgradesOfferedByWhatTheWalletPays) {
  // A wallet equal to the cost is enough: 30 pays for 30, 29 does not. The second and third rows
  // leave just one upgrade within reach, to tell the two single clips apart.
  const struct {
    int balance, costOfMultiply, costOfTime;
    bool multiply, time;
    const char* clip;  // playing afterwards, or none of the three
  } cases[] = {
      {30, 30, 30, true, true, "UPanimationALL"},
      {30, 36, 30, false, true, "UPanimationSecond"},
      {36, 36, 40, true, false, "UPanimation"},
      {29, 36, 30, false, false, nullptr},
  };
  for (const auto& k : cases) {
    clips().Stop();
    // Started for the last row, where neither upgrade can be paid and the refresh itself has to
    // stop the clips.
    clips().Play("UPanimationALL");
    clips().Play("UPanimation");
    clips().Play("UPanimationSecond");
    SafePrefs::SetInt(keys::Balance, k.balance);
    SafePrefs::SetInt(keys::CostOfMultiply, k.costOfMultiply);
    SafePrefs::SetInt(keys::CostOfTime, k.costOfTime);
    if (k.clip) clips().Stop();  // the three cases that play a clip stop no other one
    c().UpdateBalance();
    EXPECT_EQ(Offered(0), k.multiply) << k.balance;
    EXPECT_EQ(Offered(1), k.time) << k.balance;
    EXPECT_EQ(c().CoinAndClock[0]->color, k.multiply ? tg::Vec4(1.0f) : tg::Vec4(111, 111, 111, 255) / 255.0f);
    // In the row without a clip the null pointer ends the && before it can be compared with a
    // string, and all three clips are expected to be silent.
    for (const char* clip : {"UPanimationALL", "UPanimation", "UPanimationSecond"})
      EXPECT_EQ(clips().IsPlaying(clip), k.clip && std::string(clip) == k.clip) << k.balance << " " << clip;
  }
}

TEST_F(ShopRefresh, WalletWidthFollowsTheDigitsWithinItsBands) {
  const struct {
    int balance;
    float width;  // 0: the width before stays
  } cases[] = {{12, 476.86f},
               {7, 0},
               {999, 562.86f},
               {1000, 648.86f},
               {-5, 0},
               {99999, 734.86f},
               {100000, 820.86f},
               {9999999, 906.86f},
               {10000000, 992.86f},
               {99999999, 992.86f},
               {100000000, 0}};
  // Widths grow by 86 per digit, from 476.86 for two digits to 992.86 for eight. One digit, nine
  // digits and negative numbers match no band, so the width carries over: -5 comes after 1000 and
  // keeps 648.86.
  float width = WalletSize().x;
  for (const auto& k : cases) {
    SafePrefs::SetInt(keys::Balance, k.balance);
    c().UpdateBalance();
    if (k.width > 0) width = k.width;
    EXPECT_EQ(WalletSize(), tg::Vec2(width, 170.0f)) << k.balance;
    EXPECT_EQ(c().MenuMoney->text, std::to_string(k.balance));
  }
}

TEST_F(ShopRefresh, MultiplierReadsAsAShortNumber) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{1.0f, "х1"}, {1.0f + 0.1f, "х1.1"}, {0.0f, "х0"}, {2.5f, "х2.5"}, {1.0f / 3.0f, "х0.3333333"}};
  // The text drops trailing zeros and stops at seven significant digits, so 1.0f + 0.1f, stored as
  // about 1.10000002, reads 1.1.
  for (const auto& k : cases) {
    SafePrefs::SetFloat(keys::Multiplier, k.value);
    c().UpdateBalance();
    EXPECT_EQ(c().AmountOfMultiplyBonus->text, k.text);
  }
}

TEST_F(ShopRefresh, OwnedLooksBonusesAndTheRareCard) {
  SafePrefs::SetInt(keys::StatusOf_Gromby, 1);
  SafePrefs::SetInt(keys::StatusOf_Rare, 1);
  SafePrefs::SetInt(keys::StatusOf_Rector, 1);
  SafePrefs::SetInt(keys::StatusOf_Kresh1, 1);
  SafePrefs::SetInt(keys::StatusOf_Teacher, 2);  // only exactly 1 counts for a bonus
  c().UpdateBalance();
  tg::GameObject* gromby = c().ShopOfPerformancesButtons[1];
  EXPECT_FALSE(Child(gromby, 0));
  EXPECT_TRUE(Child(gromby, 1));
  EXPECT_FALSE(Child(gromby, 2));
  // The rare card is nested differently: its frame is the button's parent, and the owned mark sits
  // under the frame's child 1 instead of under the button. Reordering those children in the scene
  // would break these lookups.
  tg::GameObject& frame = c().ShopOfPerformancesButtons[7]->transform().parent()->gameObject();
  EXPECT_EQ(frame.GetComponent<tg::Image>()->color, tg::Vec4(79, 95, 155, 255) / 255.0f);
  tg::GameObject& band = frame.transform().GetChild(1).gameObject();
  EXPECT_EQ(band.GetComponent<tg::Image>()->color, tg::Vec4(41, 51, 89, 255) / 255.0f);
  EXPECT_FALSE(Child(&band, 0));
  EXPECT_TRUE(Child(&band, 1));
  EXPECT_FALSE(Child(&frame, 3));

  for (tg::GameObject* r : c().RectorsBonus) EXPECT_TRUE(r->activeSelf());
  for (tg::GameObject* m : c().MastersBonus) EXPECT_FALSE(m->activeSelf());
  EXPECT_TRUE(c().Kresh1obj->activeSelf());
  EXPECT_TRUE(c().Kresh1Bonus->activeSelf());
  EXPECT_FALSE(c().Kresh2obj->activeSelf());
  EXPECT_FALSE(Child(c().ShopOfBonusesButtons[0], 0));
  EXPECT_TRUE(Child(c().ShopOfBonusesButtons[0], 1));
  EXPECT_TRUE(Child(c().ShopOfBonusesButtons[1], 0));
}

TEST_F(ShopRefresh, GrowModeUnlocksAtFourLooks) {
  auto* second = c().SecondModeButton->GetComponent<tg::Button>();
  SafePrefs::SetInt(keys::NumberOfPurchasedSkins, 3);
  c().UpdateBalance();
  EXPECT_EQ(c().CautionText->text, "необходимо купить 4 образа (3/4)");
  EXPECT_FALSE(second->interactable);
  EXPECT_TRUE(c().CautionTape->activeSelf());
  // Going from 3 to 5 steps over the limit, so the unlock has to accept four or more, not exactly
  // four.
  SafePrefs::SetInt(keys::NumberOfPurchasedSkins, 5);
  c().UpdateBalance();
  EXPECT_TRUE(second->interactable);
  EXPECT_FALSE(c().CautionTape->activeSelf());
  EXPECT_EQ(c().CautionText->text, "необходимо купить 4 образа (3/4)") << "never rewritten once unlocked";
}

TEST_F(ShopRefresh, WornAvatarIsShownAndTheCameraTakesItsOffset) {
  // Only the selection is stored; look 3 keeps status 0, so the refresh follows the number without
  // asking whether the look is owned.
  SafePrefs::SetInt(keys::SelectedZorvan, 3);
  c().UpdateBalance();
  EXPECT_TRUE(c().zorvan[3]->activeSelf());
  auto* follow = c().Cam->GetComponent<CameraFollow>();
  EXPECT_EQ(follow->zorvanNumber, 3);
  // The offset is a fixed camera point minus the avatar's position: an avatar at x = 1 would give
  // an x offset of 2.3.
  const tg::Vec3 expected = tg::Vec3(3.3f, 15.0f, -19.0f) - c().zorvan[3]->transform().position();
  EXPECT_LT(glm::length(follow->cameraOffset - expected), 1e-4f);
}

TEST_F(ShopRefresh, BothCompanionsTurnToTheWornLookOwnedOrNot) {
  SafePrefs::SetInt(keys::StatusOf_Kresh2, 1);
  SafePrefs::SetInt(keys::SelectedZorvan, 5);
  c().UpdateBalance();
  EXPECT_FALSE(c().Kresh1obj->activeSelf());
  EXPECT_TRUE(c().Kresh2obj->activeSelf());
  // Kresh1 is not owned and stays inactive, yet its script has to take the number as well.
  for (tg::GameObject* k : {c().Kresh1obj, c().Kresh2obj})
    EXPECT_EQ(k->GetComponent<KreshBonusScript>()->zorvanNumber, 5) << k->name();
}

}  // namespace
}  // namespace tagalong
