/*
 * Builds the ads client's configuration from the game settings: the source, the house ads, then
 * the texts. House ads and texts are filled in whatever the source is.
 */
#include "app/ads_config.h"

namespace tagalong {
namespace {

// How long a house video must be watched for its reward.
constexpr int kHouseAdSeconds = 10;

}  // namespace

tg::AdsClientConfig AdsConfigFor(const GameSettings& settings) {
  tg::AdsClientConfig config;
  // adsOff wins over a set adsUrl; with neither, source keeps the default of AdsClientConfig.
  if (settings.adsOff) {
    config.source = tg::AdsClientConfig::Source::Off;
  } else if (!settings.adsUrl.empty()) {
    config.source = tg::AdsClientConfig::Source::Server;
    config.serverUrl = settings.adsUrl;
  }
  const Language language = settings.language.value_or(Language::Russian);
  auto say = [language](Phrase p) { return std::string(PhraseIn(language, p)); };
  config.houseAds = {
      {"Pirrup", say(Phrase::HousePirrupBody), settings.ourGameFirstUrl, nullptr, kHouseAdSeconds},
      {"Tavreen", say(Phrase::HouseTavreenBody), settings.ourGameSecondUrl, nullptr, kHouseAdSeconds},
      {say(Phrase::OurGroup), say(Phrase::HouseGroupBody), settings.socialGroupUrl, nullptr, kHouseAdSeconds},
  };
  // Values go in by position. AdRewardIn and AdCloseIn are passed with their "{}" unfilled.
  config.texts = {say(Phrase::AdBadge), say(Phrase::AdMore), say(Phrase::AdRewardEarned), say(Phrase::AdRewardIn),
                  say(Phrase::AdCloseIn)};
  return config;
}

}  // namespace tagalong
