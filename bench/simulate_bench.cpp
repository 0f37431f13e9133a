// The progression simulation as a whole process: `tagalong simulate` playing a few games from a
// first launch. How many times faster than real play it runs (minutes of play, menus and ads in the
// table over the wall time of the process; the goal is 200 or more) and its peak resident memory.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/temp_dir.h"

namespace {

// The minutes column of the table's last row.
double MinutesPlayed(const std::filesystem::path& csv) {
  std::ifstream in(csv);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  const size_t comma = last.rfind(',');
  return comma == std::string::npos ? 0.0 : std::atof(last.c_str() + comma + 1);
}

void BM_Simulate(benchmark::State& state) {
  const int games = static_cast<int>(state.range(0));
  double seconds = 0.0, minutes = 0.0;
  long peak = -1;
  for (auto _ : state) {
    tg::testing::TempDir dir;
    const tagalong::bench::ChildRun run = tagalong::bench::RunChild(
        {TAGALONG_BINARY, "simulate", "--games", std::to_string(games), "--out", (dir / "report").string()}, false);
    if (!run.ok) break;
    seconds = run.wallSeconds;
    minutes = MinutesPlayed(dir / "report" / "games.csv");
    peak = run.peakKb;
  }
  if (peak < 0 || minutes <= 0.0) {
    state.SkipWithError("the simulation did not play its games");
    return;
  }
  state.counters["seconds_per_game"] = seconds / games;
  state.counters["times_real_play"] = minutes * 60.0 / seconds;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_Simulate)->ArgName("games")->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
