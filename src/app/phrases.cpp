/*
 * Keeps the game's texts in one compile-time table and finds them by using the Phrase value as the
 * row index, which two static_asserts keep valid. Lookups end in PhraseIn: Say passes it the
 * shared gLanguage, SayIn a language of the caller's, and the forms with values then go through
 * Filled, which puts the values in place of the "{}" marks. gLanguage starts as Russian and
 * changes only through SetLanguage; LanguageNamed, LanguageOfLocale and SystemLanguage merely work
 * out a language and leave setting it to the caller.
 */
#include "app/phrases.h"

#include <array>
#include <cstdlib>

namespace tagalong {
namespace {

using P = Phrase;

// The Russian forms are the game's own words; the English ones say the same in the same voice.
// "{}" marks where a composed message puts its number.
constexpr PhraseForms kPhrases[] = {
    {P::Loading, "Загрузка...", "Loading..."},
    {P::NoInternetTitle, "Нет подключения\nк интернету", "No internet\nconnection"},
    {P::NoInternetBody, "Проверь соединение и попробуй снова", "Check your connection and try again"},
    {P::Retry, "Повторить", "Try again"},
    {P::ConsentTitle, "Твои данные", "Your data"},
    {P::ConsentBody,
     "Мы используем данные об устройстве и игре, чтобы показывать рекламу и делать игру лучше. "
     "Нажимая «Принять», ты соглашаешься с политикой конфиденциальности.",
     "We use data about your device and the game to show ads and make the game better. "
     "By tapping \"Accept\", you agree to our privacy policy."},
    {P::Accept, "Принять", "Accept"},
    {P::PrivacyPolicy, "Политика конфиденциальности", "Privacy policy"},

    {P::SwitchOn, "ВКЛ", "ON"},
    {P::SwitchOff, "ВЫКЛ", "OFF"},
    {P::Options, "Опции", "Options"},
    {P::Music, "Музыка", "Music"},
    {P::Vibration, "Вибрация", "Vibration"},
    {P::MoneyBonusTitle, "Бонус за игры", "Bonus for playing"},
    {P::MoneyBonusBody, "Посмотри видео и получи в полтора раза больше, чем заработал за две последние игры",
     "Watch a video and get one and a half times what you earned in your last two games"},
    {P::WatchVideo, "Смотреть видео", "Watch video"},
    {P::MoneyBonusInfoBody,
     "Сыграй ещё, и бонус твой. Осталось игр:", "Play a bit more and the bonus is yours. Games left:"},
    {P::OurGamesTitle, "Наши игры", "Our games"},
    {P::OurGroup, "Наша группа", "Our group"},
    {P::Close, "Закрыть", "Close"},

    {P::Play, "ИГРАТЬ", "PLAY"},
    {P::Multiplier, "Множитель", "Multiplier"},
    {P::GameTime, "Время игры", "Game time"},
    {P::Shop, "МАГАЗИН", "SHOP"},
    {P::Bonus, "Бонус", "Bonus"},
    {P::TakeBonus, "Забрать бонус", "Get bonus"},
    {P::NoVideo, "Нет видео", "No video"},
    {P::ChooseMode, "Выбери режим", "Pick a mode"},
    {P::GatherTitle, "Собери толпу", "Gather a crowd"},
    {P::GatherWhat, "Веди за собой толпу прохожих", "Lead a crowd of passers-by"},
    {P::GrowTitle, "Стань великаном", "Become a giant"},
    {P::GrowWhat, "Поглощай прохожих и расти", "Swallow passers-by and grow"},
    {P::GrowLocked, "необходимо купить 4 образа ({}/4)", "buy 4 looks to unlock it ({}/4)"},
    {P::Back, "Назад", "Back"},
    // The multiplier's sign is a Cyrillic "х", and the seconds a Latin capital C, as these labels always were.
    {P::MultiplierValue, "х{}", "x{}"},
    {P::TimeBonusValue, "{} C", "{} s"},

    {P::LookTumo, "Тумо", "Tumo"},
    {P::LookGrombi, "Громби", "Grombi"},
    {P::LookSulka, "Сулька", "Sulka"},
    {P::LookDrobin, "Дробин", "Drobin"},
    {P::LookBumbarello, "Бумбарелло", "Bumbarello"},
    {P::LookZemblaxo, "Земблаксо", "Zemblaxo"},
    {P::LookTrinkil, "Тринкил", "Trinkil"},
    {P::LookVabo, "Вабо", "Vabo"},
    {P::BonusRectors, "Ректоры", "Rectors"},
    {P::BonusMasters, "Мастера", "Masters"},
    {P::BonusConcert, "Концерт", "Concert"},
    {P::BonusKiosk, "Киоск", "Kiosk"},
    {P::BonusKresh, "Креш", "Kresh"},
    {P::BonusKlyopa, "Клёпа", "Klyopa"},
    {P::EffectRectors, "×20 монет за встречу", "×20 coins a meeting"},
    {P::EffectMasters, "ускоряют на 10 с", "speed you up for 10 s"},
    {P::EffectConcert, "+1 монета в секунду", "+1 coin a second"},
    {P::EffectKiosk, "+2 монеты в секунду", "+2 coins a second"},
    {P::EffectKresh, "17 фанатов за игру:\n+22 с ко времени", "17 fans in a game:\n+22 s on the clock"},
    {P::EffectKlyopa, "+1000 монет сразу", "+1000 coins right away"},
    {P::Free, "Бесплатно", "Free"},
    {P::Wear, "Надеть", "Put on"},
    {P::Worn, "Надето", "Wearing"},
    {P::Rare, "РЕДКИЙ", "RARE"},
    {P::RareOwned, "ТВОЙ РЕДКИЙ", "YOUR RARE"},
    {P::Bought, "Куплено", "Bought"},
    {P::LooksTab, "Образы", "Looks"},
    {P::BonusesTab, "Бонусы", "Bonuses"},
    {P::NotEnoughCoins, "Не хватает монет", "Not enough coins"},
    {P::RareLookYours, "Редкий образ твой!", "The rare look is yours!"},
    {P::BoughtNow, "Куплено!", "Bought!"},

    {P::Go, "Вперёд!", "Go!"},
    {P::TimeUp, "Время вышло!", "Time's up!"},
    {P::Earned, "Заработано", "Earned"},
    {P::TripleForVideo, "×3 за видео:", "×3 for a video:"},
    {P::Take, "Забрать", "Collect"},
    {P::WheelCaption, "Каждая игра открывает четверть колеса", "Every game opens a quarter of the wheel"},
    {P::SpinWheel, "Крутить колесо", "Spin the wheel"},
    {P::NoVideoTryLater, "Нет видео, попробуй позже", "No video, try again later"},
    {P::PrizeTaken, "Приз твой! Новое колесо через 4 игры", "The prize is yours! A new wheel in 4 games"},
    {P::YourPrize, "Твой приз!", "Your prize!"},
    {P::PrizeDouble, "Весь доход ×2 в следующей игре", "All earnings ×2 in your next game"},
    {P::PrizeTriple, "Весь доход ×3 в следующей игре", "All earnings ×3 in your next game"},
    {P::PrizeHundred, "+100 монет к этой игре", "+100 coins for this game"},
    {P::PrizePlus15, "+15 секунд к следующей игре", "+15 seconds in your next game"},
    {P::PrizePlus30, "+30 секунд к следующей игре", "+30 seconds in your next game"},
    {P::PrizeSeconds, "+{} с", "+{} s"},
    {P::KlyopaWithYou, "Клёпа с тобой!", "Klyopa is with you!"},
    {P::ThousandCoins, "+1000 монет", "+1000 coins"},
    {P::Great, "Отлично", "Great"},

    {P::AdBadge, "Реклама", "Ad"},
    {P::AdMore, "Подробнее", "Learn more"},
    {P::AdRewardEarned, "Награда получена", "Reward earned"},
    {P::AdRewardIn, "Награда через {} с", "Reward in {} s"},
    {P::AdCloseIn, "Закрыть через {} с", "Close in {} s"},
    {P::HousePirrupBody, "Наша новая игра: прыгай по облакам и собирай звёзды!",
     "Our new game: hop across the clouds and collect the stars!"},
    {P::HouseTavreenBody, "Строй свою таверну и корми героев со всего королевства.",
     "Build your own tavern and feed heroes from all over the kingdom."},
    {P::HouseGroupBody, "Новости, конкурсы и подарки для игроков: заходи к нам!",
     "News, contests and gifts for players: come and join us!"},

    {P::SaveNoSpace, "Прогресс не сохраняется: нет места на диске", "Progress isn't being saved: the disk is full"},
    {P::SaveBusy, "Прогресс не сохраняется: файл занят другой программой",
     "Progress isn't being saved: another program is using the file"},
    {P::SaveDenied, "Прогресс не сохраняется: нет доступа к файлу",
     "Progress isn't being saved: no access to the file"},
    {P::SaveFailing, "Прогресс не сохраняется: ошибка записи", "Progress isn't being saved: the file can't be written"},
};
// kPhrases takes its size from its rows, so a missing row makes it shorter than Phrase::Count and
// stops the build here.
static_assert(std::size(kPhrases) == static_cast<size_t>(Phrase::Count), "one row a phrase");

// Compares each row's key with its index. Two swapped rows, or one row repeated in place of
// another, leave the count right but fail here; otherwise PhraseIn would return the text of
// another phrase.
constexpr bool InOrder() {
  for (size_t i = 0; i < std::size(kPhrases); ++i)
    if (static_cast<size_t>(kPhrases[i].key) != i) return false;
  return true;
}
// A new phrase needs its enum value before Count and its row at the same position, both in one
// change, or one of the two asserts fails.
static_assert(InOrder(), "rows in the order of Phrase");

// Read at each Say call, so a change affects later calls only; text already handed out keeps its
// language.
Language gLanguage = Language::Russian;

// Copies the form piece by piece, with a value after each piece: "({}/4)" with "2" gives "(2/4)".
// Surplus values are ignored, and marks left without a value stay as "{}".
std::string Filled(const char* form, std::initializer_list<std::string_view> values) {
  std::string out;
  std::string_view rest = form;
  auto next = values.begin();
  for (size_t at = rest.find("{}"); at != std::string_view::npos && next != values.end(); at = rest.find("{}")) {
    out.append(rest.substr(0, at)).append(*next++);
    // Steps over the two characters of "{}". The search goes on in rest, not in out, so a value
    // that itself contains "{}" is copied as it is and not filled again.
    rest.remove_prefix(at + 2);
  }
  // Adds the tail after the last filled mark, or the whole form when it has no mark or no values
  // came.
  return out.append(rest);
}

}  // namespace

std::span<const PhraseForms> AllPhrases() { return kPhrases; }

const char* PhraseIn(Language language, Phrase phrase) {
  const size_t i = static_cast<size_t>(phrase);
  // Phrase::Count ends up here, as does a negative value, which becomes a huge size_t. The result
  // is therefore never null.
  if (i >= std::size(kPhrases)) return "";
  // The pointers lead to string literals, so callers may keep them for the whole run and must not
  // free them.
  return language == Language::English ? kPhrases[i].english : kPhrases[i].russian;
}

// Marks come back unfilled: PrizeSeconds gives "+{} s" in English. Phrases with a number need the
// overload with values.
const char* Say(Phrase phrase) { return PhraseIn(gLanguage, phrase); }

std::string Say(Phrase phrase, std::initializer_list<std::string_view> values) {
  return SayIn(gLanguage, phrase, values);
}

std::string SayIn(Language language, Phrase phrase, std::initializer_list<std::string_view> values) {
  return Filled(PhraseIn(language, phrase), values);
}

Language CurrentLanguage() { return gLanguage; }
void SetLanguage(Language language) { gLanguage = language; }

// Matches exactly and in lower case: "EN" or "en_US" gives nullopt, so the caller can tell an
// unknown word from a choice of Russian.
std::optional<Language> LanguageNamed(std::string_view name) {
  if (name == "ru") return Language::Russian;
  if (name == "en") return Language::English;
  return std::nullopt;
}

// The inverse of LanguageNamed: the code it returns is read back as the same language.
const char* LanguageCode(Language language) { return language == Language::English ? "en" : "ru"; }

Language LanguageOfLocale(std::string_view locale) {
  // The language is what comes before the territory, the encoding or the modifier.
  const std::string_view code = locale.substr(0, locale.find_first_of("_-.@"));
  // "en_US.UTF-8" and "EN-gb" are cut to two letters and match, while "eng" has three and falls to
  // Russian. Without a separator find_first_of gives npos, and substr keeps the whole string.
  if (code.size() == 2 && (code[0] == 'e' || code[0] == 'E') && (code[1] == 'n' || code[1] == 'N'))
    return Language::English;
  return Language::Russian;
}

Language SystemLanguage() {
  // The first variable with a value decides even when it does not name English: LC_ALL "C" with
  // LANG "en_US.UTF-8" gives Russian. The null test must come before *value, since getenv returns
  // null for an unset name.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return LanguageOfLocale(value);
  return Language::Russian;
}

}  // namespace tagalong
