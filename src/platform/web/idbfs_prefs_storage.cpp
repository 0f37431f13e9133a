#include "platform/web/idbfs_prefs_storage.h"

#include <emscripten.h>

namespace tg {

namespace {
// tagalongSync lives in web/pre.js: it also runs on pagehide and visibilitychange.
// JavaScript inside, which clang-format would break.
// clang-format off
EM_JS(void, tg_sync_storage, (), {
  if (typeof Module.tagalongSync === 'function') Module.tagalongSync();
});
// clang-format on
}  // namespace

void SyncBrowserStorage() { tg_sync_storage(); }

IdbfsPrefsStorage::IdbfsPrefsStorage(const std::filesystem::path& file) : store_(file) {}

void IdbfsPrefsStorage::SetInt(std::string_view key, int32_t value) { store_.SetInt(key, value); }

int32_t IdbfsPrefsStorage::GetInt(std::string_view key) const { return store_.GetInt(key); }
bool IdbfsPrefsStorage::HasKey(std::string_view key) const { return store_.HasKey(key); }

void IdbfsPrefsStorage::DeleteKey(std::string_view key) { store_.DeleteKey(key); }

void IdbfsPrefsStorage::Flush() {
  const bool wrote = store_.pendingChanges() > 0;
  store_.Flush();
  if (!wrote) return;
  ++syncs_;
  SyncBrowserStorage();
}

}  // namespace tg
