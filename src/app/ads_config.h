#pragma once
// Where the game's ads come from, by its settings: the ad server, the house ads or none.
#include "app/settings.h"
#include "platform/services/ads_client.h"

namespace tagalong {

// The house ads promote the game's own links: the two other games and the social group.
tg::AdsClientConfig AdsConfigFor(const GameSettings& settings);

}  // namespace tagalong
