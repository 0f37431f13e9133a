#pragma once
// Preferences in an SQLite file, with every entry kept in memory.
//
// Reads are served from memory. Writes and deletes change memory at once and are committed to the
// file by Flush, all of them in one transaction: a crash loses at most the writes since the last
// Flush and never leaves a half-written file. A commit that fails (disk full, file locked) is rolled
// back and retried at the next Flush, with nothing lost from memory.
//
// A file that SQLite reports as damaged (or that is no database, holds another schema or is a
// directory) is renamed to "<file>.corrupt-<UTC yyyymmdd-hhmmss>[-N]", never deleted, and the store
// starts empty in a fresh file. A good file that cannot be opened for writing (its permissions, a
// read-only directory) is left untouched: the store reads what it can from it and keeps every change
// in memory only; unsavedReason() says why.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/services/memory_prefs_storage.h"
#include "platform/services/prefs_storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tg {

class SqlitePrefsStorage final : public PrefsStorage {
 public:
  // Opens or creates the store at file; the directory must exist (see EnsureDirectory).
  explicit SqlitePrefsStorage(std::filesystem::path file);
  SqlitePrefsStorage(const SqlitePrefsStorage&) = delete;
  SqlitePrefsStorage& operator=(const SqlitePrefsStorage&) = delete;
  // Flushes, then closes the file.
  ~SqlitePrefsStorage() override;

  void SetInt(std::string_view key, int32_t value) override;
  int32_t GetInt(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  // Commits every pending change in one transaction; no disk work when nothing is pending.
  void Flush() override;

  const std::filesystem::path& file() const { return file_; }
  // False when entries live in memory only (no usable file).
  bool persistent() const { return db_ != nullptr; }
  // When not persistent: why changes will not be saved, in a few words.
  const std::string& unsavedReason() const { return unsavedReason_; }
  // Not persistent, but the entries were read from the file.
  bool readOnly() const { return readOnly_; }
  // Where an unusable file found at open was moved to.
  const std::optional<std::filesystem::path>& movedAsideTo() const { return movedAsideTo_; }
  // Keys changed in memory and not yet committed.
  size_t pendingChanges() const { return pending_.size(); }
  // Rows at open that held no 32-bit integer (left in the file, not loaded).
  size_t skippedRows() const { return skippedRows_; }
  // The last open or commit problem, for diagnostics; empty when there was none.
  const std::string& lastError() const { return lastError_; }

 private:
  enum class OpenResult { Ok, Unusable, Unavailable };
  using KeySet = std::unordered_set<std::string, StringHashTransparent, std::equal_to<>>;

  void Open();
  OpenResult TryOpen();
  void LoadReadOnly();
  std::string WhyNotWritable() const;
  OpenResult CheckAndLoad();
  OpenResult CreateSchema();
  OpenResult LoadRows();
  bool PrepareStatements();
  bool Commit();
  bool WritePending();
  void Close();
  void MarkPending(std::string_view key);
  OpenResult Fail(OpenResult result, const char* what);

  std::filesystem::path file_;
  std::optional<std::filesystem::path> movedAsideTo_;
  PrefsMap entries_;
  KeySet pending_;
  size_t skippedRows_ = 0;
  std::string lastError_;
  std::string unsavedReason_;
  bool readOnly_ = false;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
};

}  // namespace tg
