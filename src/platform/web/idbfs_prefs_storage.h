#pragma once
// Progress kept in the browser: the SQLite store on a file system backed by IndexedDB. SQLite
// commits each frame's writes to the in-memory file system; a frame that wrote anything is then
// copied to IndexedDB, as is everything when the page is hidden (a tab closed, an app switched
// away from), so closing the tab loses nothing that was saved.
//
// The folder must have been mounted and filled from IndexedDB before the store opens (the page
// does it before main starts: web/pre.js).
#include <filesystem>
#include <memory>

#include "platform/services/prefs_storage.h"
#include "platform/services/sqlite_prefs_storage.h"

namespace tg {

class IdbfsPrefsStorage final : public PrefsStorage {
 public:
  explicit IdbfsPrefsStorage(const std::filesystem::path& file);

  void SetInt(std::string_view key, int32_t value) override;
  int32_t GetInt(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  // Commits, then copies the file system to IndexedDB when this frame wrote anything.
  void Flush() override;
  SaveTrouble saveTrouble() const override { return store_.saveTrouble(); }

  // Copies taken so far (a frame without writes takes none).
  int syncs() const { return syncs_; }

 private:
  SqlitePrefsStorage store_;
  int syncs_ = 0;
};

// Copies the mounted file systems to IndexedDB now (one copy at a time; a request during a copy
// is run after it).
void SyncBrowserStorage();

}  // namespace tg
