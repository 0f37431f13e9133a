// The real canvas, screen by screen, at a tall, a small and a wide window and at a phone's two
// aspects: no text out of its panel or the window, no text over text, no text half under another
// element, no button off its panel; and again with every number at the largest it can show. Every
// screen in Russian and in English, each showing only its own language.
#include "support/ui_lint.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "desktop/font_atlas.h"
#include "menu/startup_fixture.h"
#include "platform/anim/clip_player.h"
#include "support/language_check.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

using testing::HasCyrillic;
using testing::kDt;
using testing::KeptInRussian;

// The third size is the first turned on its side, and the fifth is the fourth turned, so both
// orientations of each are covered.
const tg::Vec2 kWindows[] = {{540, 960}, {360, 640}, {960, 540}, {412, 915}, {915, 412}};

// Small canvases, one clash each, at the reference size (one canvas unit a pixel).
class UiLintRules : public ::testing::Test {
 public:
  // A constructor cannot use ASSERT, so a font that fails to load stays null here and the test
  // checks it before the first Lint.
  UiLintRules() {
    engine.scenes().Register("Lint", [](tg::Scene&) {});
    engine.scenes().Load("Lint");
    engine.RunFrame(0.1f);
    std::string why;
    font = tg::FontAtlas::Load(TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf", &why);
  }
  // Public because the case lambdas reach it through a UiLintRules reference inside a derived test
  // class, where protected access would not compile.
  tg::GameObject& Node(const std::string& name, tg::GameObject* parent, tg::Vec2 centre, tg::Vec2 size) {
    tg::GameObject& o = engine.scene()->CreateObject(name, parent);
    auto& rt = o.AddComponent<tg::RectTransform>();
    // A child hangs from its parent's centre, so {0, 0} means centred. Only the parentless canvas
    // is placed from the window's corner, with its centre at {540, 960}.
    rt.anchorMin = rt.anchorMax = parent ? tg::Vec2{0.5f, 0.5f} : tg::Vec2{0, 0};
    rt.anchoredPosition = centre;
    rt.sizeDelta = size;
    return o;
  }
  tg::GameObject& Box(const std::string& name, tg::GameObject* parent, tg::Vec2 centre, tg::Vec2 size,
                      float alpha = 1) {
    tg::GameObject& o = Node(name, parent, centre, size);
    o.AddComponent<tg::Image>().color = {0.2f, 0.2f, 0.2f, alpha};
    return o;
  }
  tg::GameObject& Label(const std::string& name, tg::GameObject* parent, tg::Vec2 centre, tg::Vec2 size,
                        const std::string& text) {
    tg::GameObject& o = Node(name, parent, centre, size);
    auto& t = o.AddComponent<tg::Text>();
    t.text = text;
    t.fontSize = 40;
    return o;
  }
  // One line per finding, "path: what (other)", which is the form the expected strings are cut
  // from. It dereferences the font, so the font must have loaded.
  std::string Lint() {
    std::string out;
    for (const tg::UiFinding& f : tg::LintUi(*engine.scene(), {1080, 1920}, *font))
      out += f.path + ": " + f.what + (f.other.empty() ? "" : " (" + f.other + ")") + "\n";
    return out;
  }

  tg::Engine engine{tg::Services{}};
  std::unique_ptr<tg::FontAtlas> font;
};

// Each case builds its elements on a fresh canvas and gives the start or a part of the finding it
// should cause; measured distances are mostly left out so that the text can change a little.
TEST_F(UiLintRules, EachClashIsNamedWithItsElements) {
  struct Case {
    const char* name;
    std::function<void(UiLintRules&, tg::GameObject* canvas)> build;
    const char* expected;  // the findings, "" for none
  };
  const Case cases[] = {
      {"a label inside its button",
       [](UiLintRules& t, tg::GameObject* c) {
         t.Label("Text", &t.Box("Button", c, {0, 0}, {400, 100}), {0, 0}, {400, 100}, "Играть");
       },
       ""},
      {"a label wider than its button",
       [](UiLintRules& t, tg::GameObject* c) {
         // The label's own element is 600 wide, so the word fits its line and only the 120-wide
         // button is overrun.
         t.Label("Text", &t.Box("Button", c, {0, 0}, {120, 100}), {0, 0}, {600, 100}, "Политика");
       },
       "Canvas/Button/Text: text reaches"},
      {"a label past the window's edge",
       [](UiLintRules& t, tg::GameObject* c) {
         // The centre lands at 540 - 520 = 20 px, so the element spans -280 to 320 and crosses the
         // window's left edge.
         t.Label("Title", c, {-520, 0}, {600, 100}, "Заголовок");
       },
       "Canvas/Title: text reaches"},
      {"two labels on one spot",
       [](UiLintRules& t, tg::GameObject* c) {
         // The earlier label gets the finding, and the one drawn later is named as the other
         // element.
         t.Label("A", c, {0, 0}, {600, 100}, "Множитель");
         t.Label("B", c, {20, 10}, {600, 100}, "Время игры");
       },
       "Canvas/A: text drawn over by another text (Canvas/B)"},
      {"a label inside another label's element",
       [](UiLintRules& t, tg::GameObject* c) {
         // Both texts share one spot, yet this is no finding: a label nested in another is exempt
         // from the rule the case above breaks.
         t.Label("Inner", &t.Label("Outer", c, {0, 0}, {600, 100}, "Бонус"), {0, 0}, {600, 100}, "Бонус");
       },
       ""},
      {"a badge over half a title",
       [](UiLintRules& t, tg::GameObject* c) {
         t.Label("Title", c, {0, 0}, {600, 100}, "Множитель");
         t.Box("Badge", c, {100, 0}, {80, 80});
       },
       "Canvas/Title: text covered by a later element (Canvas/Badge)"},
      {"a faint overlay across a title",
       [](UiLintRules& t, tg::GameObject* c) {
         // The same place and size as the badge above; at alpha 0.1 the box does not count as
         // covering the text.
         t.Label("Title", c, {0, 0}, {600, 100}, "Множитель");
         t.Box("Glow", c, {100, 0}, {80, 80}, 0.1f);
       },
       ""},
      {"a button over the whole title",
       [](UiLintRules& t, tg::GameObject* c) {
         // Complete cover is still a finding when the cover is a button. The plain panel in the
         // next case hides the title just as fully and is accepted, along with its own label.
         t.Label("Title", c, {0, 0}, {600, 100}, "Множитель");
         t.Box("Button", c, {0, 0}, {800, 200}).AddComponent<tg::Button>();
       },
       "Canvas/Title: text hidden under a button (Canvas/Button)"},
      {"an opaque panel over the whole title",
       [](UiLintRules& t, tg::GameObject* c) {
         t.Label("Title", c, {0, 0}, {600, 100}, "Множитель");
         t.Label("Text", &t.Box("Cover", c, {0, 0}, {800, 200}), {0, 0}, {800, 200}, "Закрыто");
       },
       ""},
      {"a button half off its card",
       [](UiLintRules& t, tg::GameObject* c) {
         // The card's lower edge is at -200 and the button spans -260 to -140, so 60 px hang out.
         // The two are siblings, so the panel is not simply the button's parent.
         t.Box("Card", c, {0, 0}, {800, 400});
         t.Box("Button", c, {0, -200}, {400, 120}).AddComponent<tg::Button>();
       },
       "Canvas/Button: button reaches 60 px out of its panel (Canvas/Card)"},
      {"a word too wide for its line",
       [](UiLintRules& t, tg::GameObject* c) {
         // The element is 300 high, which leaves room for more lines, but only 100 wide, too
         // narrow for this single word at size 40.
         t.Label("Cue", c, {0, 0}, {100, 300}, "Вперёд!");
       },
       "Canvas/Cue: a word is split across lines"},
  };
  ASSERT_TRUE(font);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new scene for each case, so that the elements of the last one are not linted again with
    // this one's.
    engine.scenes().Load("Lint");
    engine.RunFrame(0.1f);
    tg::GameObject& canvas = Node("Canvas", nullptr, {540, 960}, {1080, 1920});
    canvas.AddComponent<tg::Canvas>();
    k.build(*this, &canvas);
    const std::string found = Lint();
    // The empty case needs its own comparison: find("") succeeds on any string, so the other
    // branch would pass whatever was found.
    if (std::string(k.expected).empty())
      EXPECT_EQ(found, "");
    else
      EXPECT_NE(found.find(k.expected), std::string::npos) << found;
  }
}

// Runs each screen test once per language. Clashes are collected over the whole test and compared
// once in TearDown, so one run lists the clashes of every screen it reached, not just the first.
class UiLint : public testing::SceneFixture, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    PlayerJoystick::ResetStatics();
    // Set before the base SetUp, so that the fixture is already prepared with the language under
    // test.
    settings.language = GetParam();
    SceneFixture::SetUp();
    std::string why;
    font = tg::FontAtlas::Load(TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf", &why);
    ASSERT_TRUE(font) << why;
  }
  void TearDown() override {
    // EXPECT and not ASSERT: a fatal failure would return here and skip both the base clean-up and
    // the reset to Russian, and the language would leak into later tests.
    EXPECT_EQ(findings.str(), "") << findingCount << " findings";
    SceneFixture::TearDown();
    SetLanguage(Language::Russian);
  }

  // Lets opening animations finish, then checks the screen at every window size.
  void Check(const std::string& screen, double settleSeconds = 1.0) {
    // The seconds are cut down to whole frames. A settle time of 0 runs none, which checks the
    // scene exactly as the test left it.
    engine->RunFrames(static_cast<int>(settleSeconds / kDt), kDt);
    ++screens;
    // Once per screen, since the texts do not change with the window. The layout is linted at all
    // five sizes with no frame in between, so one clash can be listed up to five times.
    CheckLanguage(screen);
    for (tg::Vec2 window : kWindows)
      for (const tg::UiFinding& f : tg::LintUi(*engine->scene(), window, *font)) {
        ++findingCount;
        findings << screen << " at " << window.x << "x" << window.y << ": " << f.path << ": " << f.what
                 << (f.other.empty() ? "" : " (" + f.other + ")") << "\n";
      }
  }
  // Every text shown is in the screen's language.
  void CheckLanguage(const std::string& screen) {
    for (const auto& o : engine->scene()->objects()) {
      const auto* text = o->GetComponent<tg::Text>();
      if (!text || !text->enabled || text->text.empty() || !o->activeInHierarchy()) continue;
      // English only forbids Cyrillic, so "50%" passes by itself. Russian asks for Cyrillic, so
      // such a text passes only if KeptInRussian accepts it.
      const bool right = GetParam() == Language::English ? !HasCyrillic(text->text)
                                                         : HasCyrillic(text->text) || KeptInRussian(text->text);
      if (!right) {
        ++findingCount;
        findings << screen << ": " << tg::ObjectPath(*o) << ": \"" << text->text << "\" is not in "
                 << LanguageCode(GetParam()) << "\n";
      }
    }
  }
  void Play(const char* clip) { engine->scene()->Find("Canvas")->GetComponent<tg::ClipPlayer>()->Play(clip); }
  void Show(const char* path, bool shown = true) { Obj(path).SetActive(shown); }
  ButtonsScripts& c() { return controller(); }
  // The preferences go in before the load, so the menu comes up on first-run values and not on
  // what the test stored earlier.
  void ToMenu() {
    WriteFirstRunDefaults();
    MenuLoad();
  }
  void PlayToTheEnd() {
    c().FirstMode();
    // The limit is 216000 frames. If the result never shows, ASSERT leaves only this helper, and
    // the calling test carries on with its next line.
    ASSERT_GT(engine->RunUntil([&] { return Shown(c().LosePanel); }, kDt, 60 * 3600), 0);
  }

  std::unique_ptr<tg::FontAtlas> font;
  std::ostringstream findings;
  int findingCount = 0, screens = 0;
};

TEST_P(UiLint, StartUpScreens) {
  WriteFirstRunDefaults();
  Load();
  Check("consent");
  c().AcceptPolicy();
  Check("loading", 0.2);
  FailNetwork();
  Check("no internet");
  // Guards against a Check being dropped from the sequence above without notice.
  EXPECT_EQ(screens, 3);
}

TEST_P(UiLint, MenuShopAndPanels) {
  ToMenu();
  Check("menu");
  for (int state = 0; state < 3; ++state) {
    c().ShowMoneyBonusButton(state);
    Check("menu, money bonus state " + std::to_string(state), 0.1);
  }
  // The pages follow one another without being closed in between; the single close after the last
  // one clears the way for the shop.
  c().OpenSettingsPanel();
  Check("settings page");
  c().OpenMoneyBonusPanel();
  Check("money bonus page");
  c().OpenMoneyBonusInfoPanel();
  Check("money bonus information page");
  c().OpenOurGames();
  Check("our games page");
  c().CloseUniversalMenuPanel();

  c().OpenShop();
  Check("shop, looks");
  c().OpenBonuses();
  Check("shop, bonuses");
  c().Kresh2();  // too dear on a first run
  Check("shop, not enough money", 0.3);
  // The same call that was refused above now opens the panel, because the balance covers the
  // price.
  SafePrefs::SetInt(keys::Balance, 1000000);
  c().Kresh2();
  Check("Kresh2 panel");
  c().CloseKresh2Bonus();
  c().OpenPerformances();
  Check("shop, looks again");
  c().CloseShop();

  c().OpenModePanel();
  Check("mode panel, grow mode locked");
  c().CloseModePanel();
  SafePrefs::SetInt(keys::NumberOfPurchasedSkins, 4);
  c().OpenShop();
  c().CloseShop();
  c().OpenModePanel();
  Check("mode panel, grow mode open");
}

TEST_P(UiLint, GameAndWhatFollows) {
  ToMenu();
  c().FirstMode();
  // The waits add up, since linting runs no frames: these three checks fall about 0.4, 3.1 and 6.1
  // seconds after the mode was started.
  Check("countdown", 0.4);
  Check("start cue", 2.7);
  Check("game", 3.0);
  ASSERT_GT(engine->RunUntil([&] { return Shown(c().LosePanel); }, kDt, 60 * 3600), 0);
  Check("result");
  // The result panel is put away by hand so that it is not linted together with the wheel's clips
  // and prizes.
  Show("Canvas/LosePanel", false);
  // The bound must match the number of names in the array below when an outcome is added.
  for (int outcome = 0; outcome < 5; ++outcome) {
    static const char* const kOutcomes[] = {"LuckyWheel_X2", "LuckyWheel_X3", "LuckyWheel_100Coins",
                                            "LuckyWheel_Plus15", "LuckyWheel_Plus30"};
    Play(kOutcomes[outcome]);
    Check(std::string("wheel spinning to ") + kOutcomes[outcome], 1.0);
    // About 4.5 seconds into the clip, counting the second already run by the check before. The
    // prize panel is then hidden so the next outcome starts without it.
    Check(std::string("prize of ") + kOutcomes[outcome], 3.5);
    Show("Canvas/GetWinningPanel", false);
  }
}

TEST_P(UiLint, ResultPanelWithTheWheelOffer) {
  ToMenu();
  ButtonsScripts::GameNumberForWheel = 3;
  PlayToTheEnd();
  Check("result, wheel without a video");
  // No video is loaded here, so the ready state is put together by switching the objects: the two
  // covers off, the video button on.
  Show("Canvas/LosePanel/Wheel/WheelNoInternetConnection", false);
  Show("Canvas/LosePanel/Wheel/WheelBlockPanel", false);
  Show("Canvas/LosePanel/Wheel/VideoButtonForWheel");
  Check("result, wheel ready");
  Show("Canvas/LosePanel/Wheel/VideoButtonForWheel", false);
  Show("Canvas/LosePanel/Wheel/WheelBlockPanel");
  Show("Canvas/LosePanel/Wheel/WheelPercentage");
  c().WheelBlockPanel->SetFillAmount(0.5f);
  c().WheelPercentage->text = "50%";
  // No frames are run, so nothing in the game can replace the fill and the percentage just written
  // before they are linted.
  Check("result, wheel half open", 0.0);
}

// The largest each number can show: a stored integer at 2147483647 (the wallet, both upgrade costs,
// the base game length), the multiplier at the longest text its float makes, the game's earnings at
// 2147483647 (they are a float, rounded to an integer for the texts).
class UiLintLargest : public UiLint {
 protected:
  static constexpr int32_t kLargest = 2147483647;
  // Hides the base ToMenu and does not override it: tests of this class get this one, while a call
  // made inside UiLint would get the other. The large values come after the defaults, which could
  // otherwise replace them, and before the load.
  void ToMenu() {
    WriteFirstRunDefaults();
    for (std::string_view key : {keys::Balance, keys::CostOfTime, keys::CostOfMultiply, keys::Time})
      SafePrefs::SetInt(key, kLargest);
    SafePrefs::SetFloat(keys::Multiplier, 3.4028235e38f);
    MenuLoad();
  }
};

TEST_P(UiLintLargest, MenuAndShop) {
  ToMenu();
  Check("menu");
  c().ShowMoneyBonusButton(1);
  // Written straight into the label after the button is shown, so that showing it cannot replace
  // the number.
  c().AmountOfMoneyBonusInfoText->text = std::to_string(kLargest);
  Check("menu, money bonus ready", 0.1);
  c().OpenMoneyBonusInfoPanel();
  c().MoneyBonusInfoText->text = "2";  // games to play: at most two
  Check("money bonus information page");
  c().CloseUniversalMenuPanel();
  c().OpenShop();
  Check("shop, looks");
  c().OpenBonuses();
  Check("shop, bonuses");
  c().Kresh2();
  Check("Kresh2 panel");
}

TEST_P(UiLintLargest, GameAndResult) {
  ToMenu();
  // A static outlives the test that set it; zeroing it keeps an earlier test's value out of this
  // game's timer.
  ButtonsScripts::AdditionalTime = 0;
  c().FirstMode();
  Check("game, longest timer", 4.0);
  // A float holds 24 significant bits, so 2147483647 becomes 2147483648 here, one above the
  // largest int32_t.
  SafePrefs::SetFloat(keys::EarningsPerGame, static_cast<float>(kLargest));
  c().UpdateCounter();
  Check("game, largest earnings");  // once its gain has been shown
  // Cuts the longest game short once its timer has been checked, so the result panel comes within
  // the 600 frames allowed below.
  c().TimeForGame = 1.0f;
  ASSERT_GT(engine->RunUntil([&] { return Shown(c().LosePanel); }, kDt, 600), 0);
  Check("result, largest earnings");
}

// Becomes the suffix of each test's name. GoogleTest accepts only letters, digits and underscores
// there, and the names must differ.
std::string LanguageName(const ::testing::TestParamInfo<Language>& info) { return LanguageCode(info.param); }
INSTANTIATE_TEST_SUITE_P(Languages, UiLint, ::testing::Values(Language::Russian, Language::English), LanguageName);
// Deriving from UiLint does not bring its parameters along: each fixture with TEST_P cases needs
// its own instantiation, or its tests do not run.
INSTANTIATE_TEST_SUITE_P(Languages, UiLintLargest, ::testing::Values(Language::Russian, Language::English),
                         LanguageName);

}  // namespace
}  // namespace tagalong
