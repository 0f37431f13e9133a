#pragma once
// Preferences in an SQLite file, with every entry kept in memory.
//
// Reads are served from memory. Writes and deletes change memory at once and are committed to the
// file by Flush, all of them in one transaction: a crash loses at most the writes since the last
// Flush and never leaves a half-written file. A commit that fails (disk full, file locked) is rolled
// back and retried at the next Flush, with nothing lost from memory; the reporter hears once when
// commits start failing and once when they work again, and saveTrouble() says why meanwhile.
//
// A file that SQLite reports as damaged (or that is no database, holds another schema or is a
// directory) is renamed to "<file>.corrupt-<UTC yyyymmdd-hhmmss>[-N]", never deleted, and the store
// starts empty in a fresh file. A good file that cannot be opened for writing (its permissions, a
// read-only directory) is left untouched: the store reads what it can from it and keeps every change
// in memory only; unsavedReason() says why. So is a good file with something other than a plain
// file beside it as its journal, log or shared memory (a pipe there would block the open), and a
// link to a file that does not exist (SQLite would create it wherever the link points).
#include <cstddef>
#include <filesystem>
#include <functional>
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
  // Flushes (waiting a moment for a lock another program holds), then closes the file.
  ~SqlitePrefsStorage() override;

  void SetInt(std::string_view key, int32_t value) override;
  int32_t GetInt(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  // Commits every pending change in one transaction; no disk work when nothing is pending.
  void Flush() override;
  SaveTrouble saveTrouble() const override { return trouble_; }

  // Hears one line when commits start failing, when they work again, and at close when changes were
  // never saved. Nothing is said without one.
  using Reporter = std::function<void(const std::string& line)>;
  void SetReporter(Reporter reporter) { reporter_ = std::move(reporter); }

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
  // Unusable: damaged, moved aside. Unavailable: cannot be written now. Refused: not safe to open.
  enum class OpenResult { Ok, Unusable, Unavailable, Refused };
  using KeySet = std::unordered_set<std::string, StringHashTransparent, std::equal_to<>>;

  void Open();
  OpenResult TryOpen();
  void LoadReadOnly();
  std::string WhyNotWritable(bool& denied) const;
  OpenResult CheckAndLoad();
  OpenResult CreateSchema();
  OpenResult LoadRows();
  bool PrepareStatements();
  bool Commit();
  void NoteCommitFailure(const char* what);
  void Report(const std::string& line) const;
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
  SaveTrouble trouble_ = SaveTrouble::None;
  int failRc_ = 0;     // SQLite's code for the last open failure
  int failErrno_ = 0;  // the system's error behind the last failure, 0 when none was known
  Reporter reporter_;
  size_t firstReadWay_ = 0;  // how LoadReadOnly may open the file: later ways touch less beside it

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
};

}  // namespace tg
