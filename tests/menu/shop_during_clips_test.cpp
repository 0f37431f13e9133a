// The shop button brings the shop in whatever the controller's clip player is playing, the rare look's
// flash (1.6 s after its purchase) among them.
#include <gtest/gtest.h>

#include "menu/startup_fixture.h"

namespace tagalong {
namespace {

using testing::kDt;

class ShopDuringClips : public testing::MenuFixture {
 protected:
  void Press(const char* button) { ASSERT_TRUE(PressButton(*engine, button)) << button; }
  void OpenTheShop() {
    Press("ShopButton");
    engine->RunFrames(30, kDt);
  }
};

TEST_F(ShopDuringClips, TheShopOpensAgainRightAfterTheRareLookIsBought) {
  SafePrefs::SetInt(keys::Balance, 10000);
  c().UpdateBalance();
  OpenTheShop();
  Press("Canvas/ShopPanel/LooksTab/RareCardFrame/LookCard7/Buy");
  engine->RunFrames(6, kDt);
  ASSERT_EQ(SafePrefs::GetInt(kLooks[kRareLook].statusKey, 0), 1);
  Press("Canvas/ShopPanel/CloseButton");
  engine->RunFrames(6, kDt);
  ASSERT_FALSE(Shown(c().ShopPanel));
  OpenTheShop();  // well within the flash's 1.6 s
  EXPECT_TRUE(Shown(c().ShopPanel));
}

TEST_F(ShopDuringClips, NoOtherClipHoldsItShut) {
  tg::ClipPlayer& clips = *c().gameObject().GetComponent<tg::ClipPlayer>();
  for (const tg::Clip& clip : clips.clips()) {
    if (clip.name == "OpenShop") continue;
    SCOPED_TRACE(clip.name);
    c().CloseShop();
    clips.Play(clip.name);
    engine->RunFrames(3, kDt);
    c().OpenShop();
    engine->RunFrames(3, kDt);
    EXPECT_TRUE(Shown(c().ShopPanel));
    clips.Stop();
  }
}

}  // namespace
}  // namespace tagalong
