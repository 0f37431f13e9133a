// Menu panels, the music and vibration settings and the outside links, on the real scene.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/startup_run.h"
#include "menu/startup_fixture.h"
#include "platform/anim/clip_player.h"

namespace tagalong {
namespace {

// Each test starts from MenuFixture's loaded menu with first-run progress, and the helpers below
// read the state that a press leaves behind.
class Panels : public testing::MenuFixture {
 protected:
  // Reads each part's own flag, not its visibility, so a switch can be checked while the settings
  // page around it is closed. The name hides the fixture's one-object Shown, which is why the
  // tests spell out SceneFixture::Shown for that one.
  std::vector<bool> Shown(const std::vector<tg::GameObject*>& parts) {
    std::vector<bool> shown;
    for (tg::GameObject* o : parts) shown.push_back(o->activeSelf());
    return shown;
  }
  tg::AudioSource& Music() { return *c().Cam->GetComponent<tg::AudioSource>(); }
  bool Listening() { return c().Cam->GetComponent<tg::AudioListener>()->enabled; }
  // Counts starts in the recorded audio log. The log keeps growing, so a test takes a count first
  // and compares against it.
  size_t MusicStarts() {
    size_t n = 0;
    for (const auto& e : audio.events())
      if (e.kind == tg::RecordingAudioBackend::Event::Kind::Play && e.source == "Main Camera") ++n;
    return n;
  }
};

TEST_F(Panels, MusicSwitchShowsWhatTheStoreHoldsAndTheMenuFollows) {
  const struct {
    int mode;
    std::vector<bool> parts;
    bool playing;
  } cases[] = {
      {1, {true, true, false, false, true}, false},
      {0, {true, false, true, true, false}, true},
      {2, {true, true, false, false, true}, false},  // any other value is off too
  };
  // The rows go off, on, off, so each press has to change what the one before it left. The
  // fallback of -1 is no row's mode, so a value that was never stored would fail.
  for (const auto& k : cases) {
    c().MusicSettingsButton(k.mode);
    EXPECT_EQ(SafePrefs::GetInt(keys::Music, -1), k.mode);
    EXPECT_EQ(Shown(c().MusicSettings), k.parts) << k.mode;
    EXPECT_EQ(Music().isPlaying(), k.playing) << k.mode;
    EXPECT_EQ(Listening(), k.playing) << k.mode;
  }
}

// The music already plays when the switch is set to on, so a second Play event proves a restart
// and not just that the sound goes on. Opening the settings page adds one more start.
TEST_F(Panels, MusicOnStartsTheMenuMusicAgainFromTheBeginning) {
  ASSERT_TRUE(Music().isPlaying());
  const size_t starts = MusicStarts();
  c().MusicSettingsButton(0);
  EXPECT_EQ(MusicStarts(), starts + 1);
  c().OpenSettingsPanel();
  EXPECT_EQ(MusicStarts(), starts + 2);
  EXPECT_EQ(SafePrefs::GetInt(keys::Music, -1), 0) << "opening the page stores nothing";
}

TEST_F(Panels, EveryPageLeavesExactlyOnePageShown) {
  // The loop begins from the last page, so its first step already has to hide another page. Every
  // later row also moves to a different page, and one left open behind it would fail the check.
  c().OpenOurGames();
  const struct {
    void (ButtonsScripts::*open)();
    size_t page;
  } cases[] = {{&ButtonsScripts::OpenSettingsPanel, 0},
               {&ButtonsScripts::OpenMoneyBonusPanel, 1},
               {&ButtonsScripts::OpenMoneyBonusInfoPanel, 2},
               {&ButtonsScripts::OpenOurGames, 3},
               {&ButtonsScripts::OpenSettingsPanel, 0}};
  for (const auto& k : cases) {
    (c().*k.open)();
    engine->RunFrame(testing::kDt);
    EXPECT_TRUE(SceneFixture::Shown(c().UniversalMenuPanel));
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c().UniversalPanelPanels[i]->activeSelf(), i == k.page) << k.page;
  }
}

TEST_F(Panels, MoneyBonusInformationCountsTheGamesLeft) {
  // The text is two minus the counter: 0 gives "2" and 1 gives "1". A counter of 2 is not tried
  // here, since that is the value at which a menu load makes the offer.
  for (const auto& [counter, text] : {std::pair{0, "2"}, std::pair{1, "1"}}) {
    ButtonsScripts::GameNumberForMenuMoneyBonus = counter;
    c().OpenMoneyBonusInfoPanel();
    EXPECT_EQ(c().MoneyBonusInfoText->text, text);
  }
}

TEST_F(Panels, ClosingAPanelHidesItAndRedrawsTheShopScreen) {
  const struct {
    void (ButtonsScripts::*open)();
    void (ButtonsScripts::*close)();
    tg::GameObject* ButtonsScripts::*panel;
  } cases[] = {{&ButtonsScripts::OpenModePanel, &ButtonsScripts::CloseModePanel, &ButtonsScripts::ModePanel},
               {&ButtonsScripts::OpenShop, &ButtonsScripts::CloseShop, &ButtonsScripts::ShopPanel},
               {&ButtonsScripts::OpenSettingsPanel, &ButtonsScripts::CloseUniversalMenuPanel,
                &ButtonsScripts::UniversalMenuPanel}};
  for (const auto& k : cases) {
    (c().*k.open)();
    engine->RunFrame(testing::kDt);
    ASSERT_TRUE(SceneFixture::Shown(c().*k.panel));
    // Written straight to the store, so the label stays stale until something redraws it. That
    // lets the test tell the redraw on closing from one on opening.
    SafePrefs::SetInt(keys::Balance, 1234);  // changed behind the menu's back
    EXPECT_NE(c().MenuMoney->text, "1234") << "opening redraws nothing";
    (c().*k.close)();
    EXPECT_FALSE(SceneFixture::Shown(c().*k.panel));
    EXPECT_EQ(c().MenuMoney->text, "1234");
    // Puts the label back to 60. Otherwise the next row would start with "1234" already on screen
    // and the check made before closing would fail.
    SafePrefs::SetInt(keys::Balance, 60);
    c().UpdateBalance();
  }
}

// A finger is quicker than a pop-in, and a slow phone's frames are long: what a press hides or
// switches while a panel is still growing stays as the press left it.
TEST_F(Panels, APressDuringThePopInIsNotUndoneByIt) {
  // These objects and those in the table are looked up once, before the loop, so no row may reload
  // the scene.
  tg::GameObject* looks = engine->scene()->Find("Canvas/ShopPanel/LooksTab");
  tg::GameObject* bonuses = engine->scene()->Find("Canvas/ShopPanel/BonusesTab");
  const struct {
    const char* what;
    void (ButtonsScripts::*open)();
    void (ButtonsScripts::*press)();
    std::vector<tg::GameObject*> shown, hidden;
  } cases[] = {
      {"mode panel closed", &ButtonsScripts::OpenModePanel, &ButtonsScripts::CloseModePanel, {}, {c().ModePanel}},
      {"shop closed", &ButtonsScripts::OpenShop, &ButtonsScripts::CloseShop, {}, {c().ShopPanel}},
      {"bonuses tab chosen",
       &ButtonsScripts::OpenShop,
       &ButtonsScripts::OpenBonuses,
       {c().ShopPanel, bonuses},
       {looks}},
      {"collect mode chosen",
       &ButtonsScripts::OpenModePanel,
       &ButtonsScripts::FirstMode,
       {c().GamePanel},
       {c().ModePanel, c().MenuPanel}},
  };
  // Each row opens a panel, lets a single frame of the pop-in run, presses, then runs 60 frames,
  // one second, so that whatever the pop-in still had to do has had its chance to overwrite the
  // press. The collect mode row comes last because it leaves the menu panel hidden.
  for (const auto& k : cases) {
    (c().*k.open)();
    engine->RunFrame(testing::kDt);
    (c().*k.press)();
    engine->RunFrames(60, testing::kDt);
    for (tg::GameObject* o : k.shown) EXPECT_TRUE(o->activeSelf()) << k.what << ": " << o->name();
    for (tg::GameObject* o : k.hidden) EXPECT_FALSE(o->activeSelf()) << k.what << ": " << o->name();
    // The bonuses row leaves the shop open, so it is closed before the next row starts.
    c().CloseShop();
  }
}

// As with music, 1 is off and 0 is on. The parts differ, though: the second one stays active in
// both states here, while the music switch hides it when on.
TEST_F(Panels, VibrationSwitchIsStoredAndRedrawn) {
  c().VibratoinSettingsButton(1);
  EXPECT_EQ(SafePrefs::GetInt(keys::Vibration, -1), 1);
  EXPECT_EQ(Shown(c().VibrationSetting), (std::vector<bool>{true, true, false, false, true}));
  c().VibratoinSettingsButton(0);
  EXPECT_EQ(Shown(c().VibrationSetting), (std::vector<bool>{true, true, true, true, false}));
}

// The words a player reads on a switch, its title aside.
std::vector<std::string> SwitchWords(const std::vector<tg::GameObject*>& parts) {
  std::vector<std::string> words;
  // A std::function, because the lambda calls itself by name to walk the children. A hidden object
  // ends the walk at once, so text beneath it is not collected.
  std::function<void(tg::GameObject&)> collect = [&](tg::GameObject& o) {
    if (!o.activeInHierarchy()) return;
    if (auto* t = o.GetComponent<tg::Text>()) words.push_back(t->text);
    for (size_t i = 0; i < o.transform().childCount(); ++i) collect(o.transform().GetChild(i).gameObject());
  };
  // Part 0 is the title, so reading starts at 1.
  for (size_t i = 1; i < parts.size(); ++i) collect(*parts[i]);
  return words;
}

TEST_F(Panels, EachSwitchReadsAsOneStateAndAPressOnItTurnsItOver) {
  // The words are collected only from objects active in the hierarchy, so the page has to be open
  // first. The 60 frames give its pop-in a second to finish before the buttons are pressed.
  c().OpenSettingsPanel();
  engine->RunFrames(60, testing::kDt);
  const struct {
    const char* name;
    std::vector<tg::GameObject*> ButtonsScripts::*parts;
    std::string_view key;
  } switches[] = {
      {"Music", &ButtonsScripts::MusicSettings, keys::Music},
      {"Vibration", &ButtonsScripts::VibrationSetting, keys::Vibration},
  };
  for (const auto& sw : switches) {
    SCOPED_TRACE(sw.name);
    // A fresh profile: on.
    EXPECT_EQ(SwitchWords(c().*sw.parts), std::vector<std::string>{"ВКЛ"});
    std::string why;
    // The name is put together from the row, for example "MusicOff". That is the button showing
    // while the switch is on, and pressing it stores 1.
    ASSERT_TRUE(PressButton(*engine, sw.name + std::string("Off"), &why)) << why;
    engine->RunFrames(2, testing::kDt);
    // The fallback is the opposite of the expected value, here and after the second press, so a
    // key that was never written cannot pass.
    EXPECT_EQ(SafePrefs::GetInt(sw.key, 0), 1);
    EXPECT_EQ(SwitchWords(c().*sw.parts), std::vector<std::string>{"ВЫКЛ"});
    ASSERT_TRUE(PressButton(*engine, sw.name + std::string("On"), &why)) << why;
    engine->RunFrames(2, testing::kDt);
    EXPECT_EQ(SafePrefs::GetInt(sw.key, 1), 0);
    EXPECT_EQ(SwitchWords(c().*sw.parts), std::vector<std::string>{"ВКЛ"});
  }
}

TEST_F(Panels, LinksOpenTheirSettings) {
  // The addresses are set before the engine is rebuilt, because MakeEngine hands the settings to
  // the scene's registration. The menu loaded by SetUp is dropped with the old engine.
  settings.ourGameFirstUrl = "https://one.test/";
  settings.ourGameSecondUrl = "https://two.test/";
  settings.socialGroupUrl = "https://group.test/";
  MakeEngine(&http);
  MenuLoad();
  c().OpenPirrup();
  c().OpenTavreen();
  c().OpenVkGroup();
  EXPECT_EQ(browser.opened(),
            (std::vector<std::string>{"https://one.test/", "https://two.test/", "https://group.test/"}));
}

}  // namespace
}  // namespace tagalong

namespace tagalong {
namespace {

// What a press that changes nothing, and a purchase that went through, show the player.
class Feedback : public testing::MenuFixture {
 protected:
  tg::ClipPlayer& Clips() { return *engine->scene()->Find("Canvas")->GetComponent<tg::ClipPlayer>(); }
  // Counts exact names over the whole history, so the numbers add up through a test.
  size_t Played(const std::string& clip) {
    const auto& h = Clips().history();
    return static_cast<size_t>(std::count(h.begin(), h.end(), clip));
  }
  void Press(const char* button) {
    ASSERT_TRUE(PressButton(*engine, button)) << button;
    engine->RunFrames(3, testing::kDt);
  }
};

// The play button brings up the mode panel. Pressing the tape there plays one shake and leaves
// that panel open with the game panel hidden.
TEST_F(Feedback, TheLockedModeShakesAndStartsNothing) {
  Press("PlayButton");
  Press("CautionTape");
  EXPECT_EQ(Played("CautionTapeShake"), 1u);
  EXPECT_FALSE(Shown(c().GamePanel));
  EXPECT_TRUE(Shown(c().ModePanel));
}

TEST_F(Feedback, APurchaseThatTookMoneyIsToldAndAFailedOneIsNot) {
  Press("ShopButton");
  // The full path picks one card's button, since the other cards have a Buy of their own.
  Press("Canvas/ShopPanel/LooksTab/LookCard1/Buy");  // dearer than the first-run wallet
  EXPECT_EQ(Played("Purchased"), 0u);
  EXPECT_EQ(Played("NotEnoughMoneyAnim"), 1u);
  // Only the store is changed, without UpdateBalance, and the purchase still goes through, so
  // buying goes by the stored balance and not by the label.
  SafePrefs::SetInt(keys::Balance, 100000);
  Press("Canvas/ShopPanel/LooksTab/LookCard1/Buy");
  EXPECT_EQ(Played("Purchased"), 1u);
  EXPECT_TRUE(Shown(engine->scene()->Find("Canvas/ShopPanel/Purchased")));
  // The notice is up 3 frames after the purchase and has to be gone 70 frames later, about 1.2
  // seconds in all.
  engine->RunFrames(70, testing::kDt);
  EXPECT_FALSE(Shown(engine->scene()->Find("Canvas/ShopPanel/Purchased")));
  Press("Canvas/ShopPanel/BonusesTabButton");
  Press("Canvas/ShopPanel/BonusesTab/BonusCard_Rector/Buy");
  // The count is 2 because the look bought earlier is still in the history.
  EXPECT_EQ(Played("Purchased"), 2u);
}

}  // namespace
}  // namespace tagalong
