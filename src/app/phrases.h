#pragma once
// Every text the game shows or composes, in Russian and in English, and the language it speaks.
// The scene is built in the language of the moment; composed messages read it when composed.
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tagalong {

enum class Language { Russian, English };

enum class Phrase {
  // Start-up
  Loading,
  NoInternetTitle,
  NoInternetBody,
  Retry,
  ConsentTitle,
  ConsentBody,
  Accept,
  PrivacyPolicy,
  // The card of settings, bonus and our games
  SwitchOn,
  SwitchOff,
  Options,
  Music,
  Vibration,
  MoneyBonusTitle,
  MoneyBonusBody,
  WatchVideo,
  MoneyBonusInfoBody,
  OurGamesTitle,
  OurGroup,
  Close,
  // Menu and mode panel
  Play,
  Multiplier,
  GameTime,
  Shop,
  Bonus,
  TakeBonus,
  NoVideo,
  ChooseMode,
  GatherTitle,
  GatherWhat,
  GrowTitle,
  GrowWhat,
  GrowLocked,
  Back,
  MultiplierValue,
  TimeBonusValue,
  // Shop
  LookTumo,
  LookGrombi,
  LookSulka,
  LookDrobin,
  LookBumbarello,
  LookZemblaxo,
  LookTrinkil,
  LookVabo,
  BonusRectors,
  BonusMasters,
  BonusConcert,
  BonusKiosk,
  BonusKresh,
  BonusKlyopa,
  EffectRectors,
  EffectMasters,
  EffectConcert,
  EffectKiosk,
  EffectKresh,
  EffectKlyopa,
  Free,
  Wear,
  Worn,
  Rare,
  RareOwned,
  Bought,
  LooksTab,
  BonusesTab,
  NotEnoughCoins,
  RareLookYours,
  BoughtNow,
  // The game and what follows it
  Go,
  TimeUp,
  Earned,
  TripleForVideo,
  Take,
  WheelCaption,
  SpinWheel,
  NoVideoTryLater,
  PrizeTaken,
  YourPrize,
  PrizeDouble,
  PrizeTriple,
  PrizeHundred,
  PrizePlus15,
  PrizePlus30,
  PrizeSeconds,
  KlyopaWithYou,
  ThousandCoins,
  Great,
  // Ads
  AdBadge,
  AdMore,
  AdRewardEarned,
  AdRewardIn,
  AdCloseIn,
  HousePirrupBody,
  HouseTavreenBody,
  HouseGroupBody,
  // Saving
  SaveNoSpace,
  SaveBusy,
  SaveDenied,
  SaveFailing,
  Count
};

struct PhraseForms {
  Phrase key;
  const char* russian;
  const char* english;
};

// The whole table, in the order of Phrase.
std::span<const PhraseForms> AllPhrases();

const char* PhraseIn(Language language, Phrase phrase);
// In the language of the moment.
const char* Say(Phrase phrase);
// With each "{}" replaced by the next value, in order.
std::string Say(Phrase phrase, std::initializer_list<std::string_view> values);
std::string SayIn(Language language, Phrase phrase, std::initializer_list<std::string_view> values);

Language CurrentLanguage();
void SetLanguage(Language language);

// "ru" or "en" (the option's and the settings file's words).
std::optional<Language> LanguageNamed(std::string_view name);
const char* LanguageCode(Language language);
// A locale or browser language ("en_US.UTF-8", "en-GB", "ru_RU", "C.UTF-8"): English for English,
// Russian for anything else.
Language LanguageOfLocale(std::string_view locale);
// The desktop's: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
Language SystemLanguage();

}  // namespace tagalong
