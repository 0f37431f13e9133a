// SafePrefs reads over arbitrary store contents: entries decoded from the input (keys drawn from the
// real value and check keys of the catalogue, or raw bytes), or the input as the database file
// itself. Reads never fail, what was just written reads back, and a deleted key is gone.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/services/memory_prefs_storage.h"
#include "platform/services/sqlite_prefs_storage.h"

namespace {

using namespace tagalong;

// The platform keys SafePrefs uses: each catalogue key's value key and check key.
const std::vector<std::string>& StoreKeys() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> k;
    for (std::string_view key : keys::All) {
      k.push_back(SafePrefs::StringHash(key));
      k.push_back(SafePrefs::StringHash("_" + std::string(key)));
    }
    return k;
  }();
  return all;
}

struct Reader {
  const uint8_t* p;
  size_t left;
  bool Take(void* out, size_t n) {
    if (left < n) return false;
    std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
};

void FillStore(tg::PrefsStorage& store, Reader in) {
  uint8_t pick = 0;
  int32_t value = 0;
  while (in.Take(&pick, 1) && in.Take(&value, 4)) {
    std::string key;
    if (pick < 0xF0) {
      key = StoreKeys()[pick % StoreKeys().size()];
    } else {
      const size_t n = std::min<size_t>(pick - 0xF0, in.left);
      key.assign(reinterpret_cast<const char*>(in.p), n);
      in.p += n;
      in.left -= n;
    }
    store.SetInt(key, value);
  }
}

void ExerciseReads(tg::PrefsStorage& store) {
  const tg::Engine reader{tg::Services{&store}};  // the game's reads reach its store
  for (std::string_view key : keys::All) {
    const bool has = SafePrefs::HasKey(key);
    const int32_t i = SafePrefs::GetInt(key, 7);
    const float f = SafePrefs::GetFloat(key, 0.5f);
    if (!has && (i != 7 || f != 0.5f)) std::abort();  // a failed check reads as the caller's default
  }
  // Writes over whatever was there read back, and deletes take.
  for (std::string_view key : {keys::Balance, keys::GDPR, keys::Multiplier}) {
    SafePrefs::SetInt(key, -123456);
    if (!SafePrefs::HasKey(key) || SafePrefs::GetInt(key, 0) != -123456) std::abort();
    SafePrefs::SetFloat(key, 2.5f);
    if (SafePrefs::GetFloat(key, 0.0f) != 2.5f) std::abort();
    SafePrefs::DeleteKey(key);
    if (SafePrefs::HasKey(key)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    tg::MemoryPrefsStorage store;
    FillStore(store, {data + 1, size - 1});
    ExerciseReads(store);
    return 0;
  }
  // The bytes as the database file, in a directory of this process's own.
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tagalong-fuzz-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "progress.db", std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  {
    tg::SqlitePrefsStorage store(dir / "progress.db");
    ExerciseReads(store);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
