// A scripted press is a player's press: it lands at the button's centre, so what covers the button
// takes it, and a shared name means the one button a player could see.
#include <string>

#include <gtest/gtest.h>

#include "menu/startup_fixture.h"

namespace tagalong {
namespace {

class ScriptedPress : public testing::SceneFixture {
 protected:
  // The reason of a refused press; "" when it was pressed.
  std::string Refusal(const std::string& name) {
    std::string why;
    return PressButton(*engine, name, &why) ? "" : why;
  }
};

TEST_F(ScriptedPress, AButtonUnderAPanelIsNotPressed) {
  Load();  // first launch: the consent panel covers the menu
  const int32_t balance = SafePrefs::GetInt(keys::Balance, 0);
  const int32_t time = SafePrefs::GetInt(keys::Time, 0);
  EXPECT_EQ(Refusal("UpgradePanel1").rfind("\"UpgradePanel1\" is covered by Canvas/GDPRPanel", 0), 0u)
      << Refusal("UpgradePanel1");
  EXPECT_EQ(SafePrefs::GetInt(keys::Balance, 0), balance);
  EXPECT_EQ(SafePrefs::GetInt(keys::Time, 0), time);
  EXPECT_EQ(Refusal("Canvas/GDPRPanel/AcceptButton"), "");

  LoadWithConsent();
  FailNetwork();
  EXPECT_EQ(Refusal("PlayButton").rfind("\"PlayButton\" is covered by Canvas/NoInternetConnectionPanel", 0), 0u)
      << Refusal("PlayButton");
  engine->RunFrames(2, testing::kDt);
  EXPECT_FALSE(Shown(controller().ModePanel));
}

TEST_F(ScriptedPress, ASharedNamePressesTheOneShownButton) {
  MenuLoad();
  ASSERT_EQ(Refusal("PlayButton"), "");
  engine->RunFrames(180, testing::kDt);  // the panel's opening clip has played
  ASSERT_TRUE(Shown(controller().ModePanel));
  // Four objects are called CloseButton; only the mode panel's is shown.
  EXPECT_EQ(Refusal("CloseButton"), "");
  engine->RunFrames(2, testing::kDt);
  EXPECT_FALSE(Shown(controller().ModePanel));
}

TEST_F(ScriptedPress, ANameSharedByShownButtonsIsAmbiguous) {
  MenuLoad();
  Obj("Canvas/ModePanel").SetActive(true);
  Obj("Canvas/ShopPanel").SetActive(true);
  const std::string why = Refusal("CloseButton");
  EXPECT_NE(why.find("\"CloseButton\" names 2 shown buttons"), std::string::npos) << why;
  EXPECT_NE(why.find("Canvas/ModePanel/CloseButton"), std::string::npos) << why;
  EXPECT_NE(why.find("Canvas/ShopPanel/CloseButton"), std::string::npos) << why;
  // A path says which one.
  EXPECT_EQ(Refusal("Canvas/ShopPanel/CloseButton"), "");
}

TEST_F(ScriptedPress, HiddenOrMissingButtonsAreRefused) {
  MenuLoad();
  EXPECT_EQ(Refusal("NoSuchButton"), "no shown, enabled button \"NoSuchButton\"");
  EXPECT_EQ(Refusal("AcceptButton"), "no shown, enabled button \"AcceptButton\"");
  EXPECT_EQ(Refusal("Canvas/MenuPanel"), "no shown, enabled button \"Canvas/MenuPanel\"");
}

}  // namespace
}  // namespace tagalong
