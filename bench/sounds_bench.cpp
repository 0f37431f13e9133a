// The synthesized sounds: the one-time cost of making them, and what each scene load pays after that.
#include <benchmark/benchmark.h>

#include "scene/sounds.h"

namespace {

// Only the first call in the process synthesizes, so this runs once; it must stay the first user
// of the sounds in this binary to measure anything.
void BM_SoundsFirstSynthesis(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tagalong::CoverTracks());
    benchmark::DoNotOptimize(tagalong::MenuMusic());
    benchmark::DoNotOptimize(tagalong::EncounterSound());
    benchmark::DoNotOptimize(tagalong::PlatinumCdSound());
  }
}
BENCHMARK(BM_SoundsFirstSynthesis)->Iterations(1)->Unit(benchmark::kMillisecond);

// A scene load after the first: the clips come from the process-wide cache.
void BM_SoundsAtReload(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tagalong::CoverTracks());
    benchmark::DoNotOptimize(tagalong::MenuMusic());
    benchmark::DoNotOptimize(tagalong::EncounterSound());
    benchmark::DoNotOptimize(tagalong::PlatinumCdSound());
  }
}
BENCHMARK(BM_SoundsAtReload)->Unit(benchmark::kMicrosecond);

}  // namespace
