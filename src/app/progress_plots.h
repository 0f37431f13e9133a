#pragma once
// The progression report's pictures, drawn pixel by pixel: a chart of one value per game, and a
// timeline of when each item was bought. Texts use a small built-in capital font (digits, A-Z, a
// few signs); lower case is drawn as capitals.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace tagalong {

// One value per game (game 1 first) as bars, with the title above and the axes numbered.
tg::Picture PerGameChart(const std::string& title, const std::vector<double>& values);

// A row per item: its name, then a mark at the game it was bought in (none: not bought), over an
// axis of `games` games.
struct BoughtAt {
  std::string item;
  std::optional<int> game;
};
tg::Picture PurchaseTimeline(const std::string& title, const std::vector<BoughtAt>& items, int games);

}  // namespace tagalong
