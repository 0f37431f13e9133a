// Peak resident memory (VmHWM, as the kernel counts it for a finished child) of the real program
// playing part of a collect-mode game: headless, and in a window on SDL's offscreen video driver with
// the dummy sound driver, so that the window's music is made and played as on a desktop.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kScript = R"(settle
press AcceptButton
settle
press PlayButton
wait 0.5
press FirstModeButton
wait 4
stick 0.7 0.7
wait 6
stick -0.7 0.4
wait 6
release
quit
)";

void BM_PeakMemory(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  tg::testing::LoopbackHttpServer connectivity;
  tg::testing::TempDir dir;
  std::ofstream(dir / "game.script") << kScript;
  std::vector<std::string> args{TAGALONG_BINARY,
                                "--seed",
                                "7",
                                "--data-dir",
                                (dir / "data").string(),
                                "--script",
                                (dir / "game.script").string(),
                                "--connectivity-url",
                                connectivity.url()};
  if (!window) args.insert(args.begin() + 1, "--headless");
  long peak = -1;
  for (auto _ : state) {
    const tagalong::bench::ChildRun run = tagalong::bench::RunChild(args, window);
    peak = run.ok ? run.peakKb : -1;
  }
  if (peak < 0) {
    state.SkipWithError("the game did not run to the end of its script");
    return;
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_PeakMemory)->ArgName("window")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
