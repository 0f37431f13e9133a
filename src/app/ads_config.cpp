#include "app/ads_config.h"

namespace tagalong {
namespace {

// How long a house video must be watched for its reward.
constexpr int kHouseAdSeconds = 10;

}  // namespace

tg::AdsClientConfig AdsConfigFor(const GameSettings& settings) {
  tg::AdsClientConfig config;
  if (settings.adsOff) {
    config.source = tg::AdsClientConfig::Source::Off;
  } else if (!settings.adsUrl.empty()) {
    config.source = tg::AdsClientConfig::Source::Server;
    config.serverUrl = settings.adsUrl;
  }
  config.houseAds = {
      {"Pirrup", "Наша новая игра: прыгай по облакам и собирай звёзды!", settings.ourGameFirstUrl, nullptr,
       kHouseAdSeconds},
      {"Tavreen", "Строй свою таверну и корми героев со всего королевства.", settings.ourGameSecondUrl, nullptr,
       kHouseAdSeconds},
      {"Наша группа", "Новости, конкурсы и подарки для игроков: заходи к нам!", settings.socialGroupUrl, nullptr,
       kHouseAdSeconds},
  };
  return config;
}

}  // namespace tagalong
