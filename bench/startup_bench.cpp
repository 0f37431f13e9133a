// The real program from its start to the consent panel of a first launch, headless, as a whole
// process: with the navigation mesh's file already in the data directory (a warm start, every
// start after the first), and without it (the first start, which builds the mesh).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/temp_dir.h"

namespace {

void BM_StartUp(benchmark::State& state) {
  const bool warm = state.range(0) != 0;
  tg::testing::TempDir dir;
  const std::filesystem::path data = dir / "data";
  // Headless with no presses: start-up settles on the consent panel (nothing was ever accepted), the
  // screen is printed, and the program exits.
  const std::vector<std::string> args{TAGALONG_BINARY, "--headless", "--seed", "7", "--data-dir", data.string()};
  if (!tagalong::bench::RunChild(args, false).ok) {
    state.SkipWithError("the game did not start");
    return;
  }
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      for (const auto& entry : std::filesystem::directory_iterator(data))
        if (entry.path().filename().string().rfind("navmesh-", 0) == 0) std::filesystem::remove(entry.path());
      state.ResumeTiming();
    }
    const tagalong::bench::ChildRun run = tagalong::bench::RunChild(args, false);
    if (!run.ok) {
      state.SkipWithError("the game did not start");
      return;
    }
    state.SetIterationTime(run.wallSeconds);
  }
}
BENCHMARK(BM_StartUp)->ArgName("warm")->Arg(1)->Arg(0)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
