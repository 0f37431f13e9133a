// SafePrefs reads and writes of a name in use, against the two SHA-256 digests a name costs the first
// time it is used on a thread.
#include <benchmark/benchmark.h>

#include <string_view>

#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/core/sha256.h"
#include "platform/services/memory_prefs_storage.h"

namespace {

using tagalong::SafePrefs;

// A storage holding every game key, as after a few games.
class GameStore {
 public:
  GameStore() {
    int32_t value = 1;
    for (const std::string_view key : tagalong::keys::All) SafePrefs::SetInt(key, value++);
    storage_.ClearWriteLog();
  }
  tg::MemoryPrefsStorage& storage() { return storage_; }

 private:
  tg::MemoryPrefsStorage storage_;
  tg::Engine engine_{tg::Services{&storage_}};  // whose store the game's reads reach
};

void BM_SafePrefsGetInt(benchmark::State& state) {
  GameStore store;
  for (auto _ : state) benchmark::DoNotOptimize(SafePrefs::GetInt(tagalong::keys::CostOfMultiply, 0));
}
BENCHMARK(BM_SafePrefsGetInt);

void BM_SafePrefsSetInt(benchmark::State& state) {
  GameStore store;
  int32_t value = 0;
  for (auto _ : state) {
    SafePrefs::SetInt(tagalong::keys::CostOfMultiply, ++value);
    // The test double logs every write; keep the log from growing without end.
    if ((value & 0xFFF) == 0) store.storage().ClearWriteLog();
  }
}
BENCHMARK(BM_SafePrefsSetInt);

void BM_TwoSha256Digests(benchmark::State& state) {
  tg::Sha256& sha = tg::Sha256::ThreadDefault();
  const std::string_view key = tagalong::keys::CostOfMultiply;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sha.Digest(key));
    benchmark::DoNotOptimize(sha.Digest("_", key));
  }
}
BENCHMARK(BM_TwoSha256Digests);

}  // namespace
