// The game's words in both languages: the table, the language a player gets, and every text the
// scene and the game's messages show.
#include "app/phrases.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ads_config.h"
#include "desktop/font_atlas.h"
#include "menu/save_notice.h"
#include "menu/startup_fixture.h"
#include "platform/core/utf8.h"
#include "support/language_check.h"
#include "support/ui_lint.h"

namespace tagalong {
namespace {

using testing::HasCyrillic;

// The search resumes two characters on, past the pair just found, so pairs aren't counted twice.
// "{} of {}" matches at 0 and 6 and gives 2.
size_t Slots(const std::string& form) {
  size_t n = 0;
  for (size_t at = form.find("{}"); at != std::string::npos; at = form.find("{}", at + 2)) ++n;
  return n;
}

// Restores Russian, the language every other test expects.
struct LanguageGuard {
  // Doing this in the destructor restores the language even when a failed ASSERT leaves the test
  // early.
  ~LanguageGuard() { SetLanguage(Language::Russian); }
};

TEST(Phrases, EachHasARussianAndAnEnglishFormTheFontDraws) {
  std::string why;
  auto font = tg::FontAtlas::Load(TAGALONG_ASSET_DIR "/fonts/DejaVuSans.ttf", &why);
  ASSERT_TRUE(font) << why;
  const std::u32string& own = tg::FontAtlas::OwnLetters();
  // Phrase::Count is the number of phrases, not a phrase itself, so an enumerator added without
  // its table entry fails here.
  ASSERT_EQ(AllPhrases().size(), static_cast<size_t>(Phrase::Count));
  for (const PhraseForms& p : AllPhrases()) {
    const std::string ru = p.russian, en = p.english;
    SCOPED_TRACE(ru + " / " + en);
    EXPECT_FALSE(ru.empty());
    EXPECT_FALSE(en.empty());
    EXPECT_FALSE(HasCyrillic(en));
    // The same values are filled into whichever form is chosen, so a differing number of slots
    // would lose a value or show a bare "{}" in one language.
    EXPECT_EQ(Slots(ru), Slots(en));
    for (const std::string& form : {ru, en})
      for (char32_t c : tg::DecodeUtf8(form)) {
        // A newline breaks the line and isn't drawn, so it needs no glyph.
        if (c == U'\n') continue;
        // Being in the font is not enough: the letter must also be in the atlas's own list. A
        // phrase that brings in a new character fails here until the list has it.
        EXPECT_NE(own.find(c), std::u32string::npos)
            << "U+" << std::hex << static_cast<uint32_t>(c) << " is not reserved";
        EXPECT_TRUE(font->HasGlyph(c)) << "U+" << std::hex << static_cast<uint32_t>(c);
      }
  }
}

TEST(Phrases, ComposedMessagesFillTheirNumbersInOrder) {
  EXPECT_EQ(SayIn(Language::Russian, Phrase::GrowLocked, {"3"}), "необходимо купить 4 образа (3/4)");
  EXPECT_EQ(SayIn(Language::English, Phrase::GrowLocked, {"3"}), "buy 4 looks to unlock it (3/4)");
  EXPECT_EQ(SayIn(Language::Russian, Phrase::MultiplierValue, {"1.5"}), "х1.5");
  EXPECT_EQ(SayIn(Language::English, Phrase::TimeBonusValue, {"30"}), "30 s");
  // Too few values leave the rest of the form as it is; too many are dropped.
  EXPECT_EQ(SayIn(Language::English, Phrase::AdRewardIn, {}), "Reward in {} s");
  EXPECT_EQ(SayIn(Language::English, Phrase::AdRewardIn, {"5", "6"}), "Reward in 5 s");
  // Count lies one past the last phrase and must give an empty text.
  EXPECT_EQ(std::string(PhraseIn(Language::English, Phrase::Count)), "");
}

TEST(Phrases, LanguageOfALocaleOrABrowser) {
  const struct {
    const char* locale;
    Language expected;
  } cases[] = {
      {"en_US.UTF-8", Language::English}, {"en_GB", Language::English},  {"en", Language::English},
      {"en-US", Language::English},       {"EN-gb", Language::English},  {"en@quot", Language::English},
      {"ru_RU.UTF-8", Language::Russian}, {"ru-RU", Language::Russian},  {"ru", Language::Russian},
      {"C.UTF-8", Language::Russian},     {"C", Language::Russian},      {"POSIX", Language::Russian},
      {"de_DE.UTF-8", Language::Russian}, {"eng", Language::Russian},    {"", Language::Russian},
      {"fr-en", Language::Russian},       {"enx_US", Language::Russian},
  };
  // The language code must be exactly "en" in either case, ending at the end of the text or at a
  // separator such as "_", "-" or "@". So "EN-gb" is English, while "eng", "enx_US" and "fr-en"
  // fall back to Russian, as any other locale here does.
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.expected) << c.locale;
  EXPECT_EQ(LanguageNamed("en"), Language::English);
  EXPECT_EQ(LanguageNamed("ru"), Language::Russian);
  // Unlike a locale, a language name must match exactly and has no fallback, so a caller can tell
  // a wrong name from a choice of Russian.
  EXPECT_EQ(LanguageNamed("EN"), std::nullopt);
  EXPECT_EQ(LanguageNamed(""), std::nullopt);
}

// LC_ALL, then LC_MESSAGES, then LANG: the first set and not empty decides.
TEST(Phrases, TheDesktopsLanguageFollowsTheLocaleVariablesInOrder) {
  const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // The values are copied because setenv may invalidate what getenv returned. The optional keeps
  // an unset variable apart from an empty one, so each can be put back as it was.
  std::vector<std::optional<std::string>> saved;
  for (const char* n : names)
    saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
  // A null pointer leaves the variable unset and "" sets it to nothing; both pass the decision on.
  // "C.UTF-8" in LC_ALL does decide, so the English LANG behind it is ignored and the result is
  // Russian.
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    Language expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, Language::Russian},
      {nullptr, nullptr, "en_US.UTF-8", Language::English},
      {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", Language::Russian},
      {"en_GB.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", Language::English},
      {"C.UTF-8", nullptr, "en_US.UTF-8", Language::Russian},
      {"", "", "en_US.UTF-8", Language::English},
  };
  for (const auto& c : cases) {
    const char* values[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    EXPECT_EQ(SystemLanguage(), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

TEST(Phrases, TheGamesOwnMessagesSpeakEitherLanguage) {
  LanguageGuard guard;
  for (Language language : {Language::Russian, Language::English}) {
    SetLanguage(language);
    GameSettings settings;
    // The language is set both globally and in the settings, so all the texts gathered below are
    // asked for in the same one.
    settings.language = language;
    const tg::AdsClientConfig ads = AdsConfigFor(settings);
    std::vector<std::string> texts = {ads.texts.badge, ads.texts.more, ads.texts.rewardEarned, ads.texts.rewardIn,
                                      ads.texts.closeIn};
    for (const tg::AdCreative& ad : ads.houseAds) texts.push_back(ad.body);
    for (tg::SaveTrouble t :
         {tg::SaveTrouble::NoSpace, tg::SaveTrouble::Busy, tg::SaveTrouble::Denied, tg::SaveTrouble::Failing})
      texts.push_back(SaveNotice::TextFor(t));
    for (const std::string& text : texts) {
      EXPECT_FALSE(text.empty());
      // The equality works both ways: a Russian text must contain Cyrillic and an English one must
      // not.
      EXPECT_EQ(HasCyrillic(text), language == Language::Russian) << text;
    }
  }
}

// The scene built in each language: every element whose Russian text has Russian words has an
// English text without them, shown or not; nothing of the English scene is left in Russian.
class BothLanguages : public testing::SceneFixture {
 protected:
  struct Element {
    std::string path, text;
  };
  // Builds the menu scene from the start in the given language and lists the text of every object
  // that has one. The elements own their strings, so the Russian list stays valid after the
  // English scene is built.
  std::vector<Element> Texts(Language language) {
    settings.language = language;
    MakeEngine(&http);
    WriteFirstRunDefaults();
    MenuLoad();
    std::vector<Element> out;
    for (const auto& o : engine->scene()->objects())
      if (const auto* text = o->GetComponent<tg::Text>()) out.push_back({tg::ObjectPath(*o), text->text});
    return out;
  }
  LanguageGuard guard;
};

TEST_F(BothLanguages, EveryTextElementHasBothForms) {
  const std::vector<Element> ru = Texts(Language::Russian);
  const std::vector<Element> en = Texts(Language::English);
  // The lists are compared by index, which makes sense only if both scenes have the same objects
  // in the same order. The path check in the loop stops at the first mismatch.
  ASSERT_EQ(ru.size(), en.size());
  int russian = 0;
  for (size_t i = 0; i < ru.size(); ++i) {
    ASSERT_EQ(ru[i].path, en[i].path);
    EXPECT_FALSE(HasCyrillic(en[i].text)) << en[i].path << ": " << en[i].text;
    // Texts without Cyrillic in the Russian scene, such as plain numbers, need no translation and
    // aren't counted.
    if (!HasCyrillic(ru[i].text)) continue;
    ++russian;
    // An empty string has no Cyrillic and would pass the check above, so a missing translation has
    // to be caught separately.
    EXPECT_NE(en[i].text, "") << ru[i].path;
  }
  EXPECT_GT(russian, 80);  // the scene is the real one, in Russian
}

}  // namespace
}  // namespace tagalong
