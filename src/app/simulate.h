#pragma once
// `tagalong simulate`: many whole games in one process, as fast as the processor runs them, played
// by a bot through the real scene, menu, shop and ads, over a progress store of the run's own; then a
// table, pictures and a summary of how the wallet and the purchases went.
//
// What the simulated player does, in this order, every game:
//   1. opens the mode panel and plays the grow mode once it is open, else the collect mode, steering
//      with the player-like bot (or the autopilot);
//   2. on the result panel watches every ad offered: the interstitial when one comes, the wheel when
//      it is offered, else the triple-earnings video; then takes the money;
//   3. back in the menu takes the money bonus when it is offered (its video);
//   4. spends: of what it can afford, the cheapest useful thing first (an upgrade, a look not owned,
//      a bonus not owned), again until nothing is affordable; wears each look it buys.
// The bot reads only what the screen shows: texts, prices and which buttons are on.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tagalong {

struct SimulateOptions {
  int games = 100;
  bool playerBot = true;  // false: the autopilot
  uint64_t seed = 1;
  std::filesystem::path out = "simulation";
};

// A simulate command line that cannot be used; what() is the one line shown.
struct SimulateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments after "simulate". Throws SimulateError.
SimulateOptions ParseSimulateArgs(const std::vector<std::string>& args);
std::string SimulateUsage();

// One row of the table: a game and the menu visit after it.
struct GameRow {
  int game = 0;
  bool growMode = false;
  int followers = 0;
  int64_t earnings = 0;    // what the game paid, before any video
  int64_t adRewards = 0;   // the triple, the wheel's coins, the menu money bonus
  int64_t shopCredit = 0;  // coins a purchase put in (the bonus that pays instead of costing)
  int64_t spent = 0;
  std::vector<std::string> bought;
  int64_t walletAfter = 0;    // as the menu shows it once the spending is done
  double minutesAfter = 0.0;  // of play, menus and ads since the first start
};

struct SimulationResult {
  std::vector<GameRow> rows;
  int64_t walletAtStart = 0;
  double seconds = 0.0;  // of the processor's clock for the whole run
  std::string failure;   // why the run stopped early; empty when every game was played
};

// Plays the games; the store lives in out/progress. Writes out/games.csv, out/summary.txt and the
// pictures as it ends, also after a failure (with the games played so far). Throws SimulateError
// when the output directory cannot be made or is in use by another run.
SimulationResult RunSimulation(const SimulateOptions& options, std::ostream& log);

// The parts of the report, from the rows.
std::string GamesCsv(const SimulationResult& result);
std::string SummaryText(const SimulationResult& result, const SimulateOptions& options);

// The whole command: parses, runs, prints where the report went. The process's exit status.
int SimulateMain(const std::vector<std::string>& args);

}  // namespace tagalong
