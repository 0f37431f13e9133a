// The synthesized sounds: the cost of making them, and what each scene load pays after that.
#include <benchmark/benchmark.h>

#include "scene/sounds.h"

namespace {

// Every clip made afresh, the music's samples included, apart from the process-wide clips: the
// same work whatever ran before it in this binary.
void BM_SoundsFirstSynthesis(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tagalong::MakeAllSounds());
}
BENCHMARK(BM_SoundsFirstSynthesis)->Unit(benchmark::kMillisecond);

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
