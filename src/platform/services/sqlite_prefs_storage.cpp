#include "platform/services/sqlite_prefs_storage.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/core/quote.h"
#include "platform/services/move_aside.h"

namespace tg {

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kOpenBusyMillis = 1000;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";
constexpr const char* kSetVersion = "PRAGMA user_version = 1";
static_assert(kSchemaVersion == 1, "kSetVersion must match kSchemaVersion");

// Errors that say the file itself is damaged, as opposed to the moment or the place (busy, locked,
// out of memory, disk full, no permission, a read-only directory): only these move the file aside,
// since a good store moved aside looks lost to the player.
bool MeansUnusable(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // at prepare: the tables are not ours
    case SQLITE_MISMATCH:
      return true;
    default:
      return false;
  }
}

// The system's error behind SQLite's last one, where SQLite keeps it (file work); 0 otherwise.
int SystemError(sqlite3* db) {
  switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
      return sqlite3_system_errno(db);
    default:
      return 0;
  }
}

// SQLite's message with the system's behind it: "disk I/O error" alone does not say a disk is full.
std::string ErrorText(sqlite3* db) {
  std::string text = sqlite3_errmsg(db);
  if (const int err = SystemError(db)) text += std::string(" (") + std::strerror(err) + ")";
  return text;
}

SaveTrouble TroubleOf(int rc, int err) {
  rc &= 0xff;
  if (rc == SQLITE_FULL || err == ENOSPC || err == EFBIG || err == EDQUOT) return SaveTrouble::NoSpace;
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return SaveTrouble::Busy;
  if (rc == SQLITE_READONLY || rc == SQLITE_PERM || err == EACCES || err == EPERM || err == EROFS)
    return SaveTrouble::Denied;
  return SaveTrouble::Failing;
}

// SQLite opens the files beside the store by name: a pipe there blocks the open (or a write, for
// ever), a directory or a link sends the journal somewhere else.
struct OddFile {
  std::string what;  // empty when all are plain files or absent
  bool onlyShm = false;
};

OddFile OddFileBeside(const std::filesystem::path& file) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::error_code ec;
    const std::filesystem::path beside = file.string() + suffix;
    const std::filesystem::file_status st = std::filesystem::symlink_status(beside, ec);
    if (!std::filesystem::exists(st) || std::filesystem::is_regular_file(st)) continue;
    const char* kind = std::filesystem::is_symlink(st)     ? "a link"
                       : std::filesystem::is_directory(st) ? "a directory"
                       : std::filesystem::is_fifo(st)      ? "a pipe"
                                                           : "not a regular file";
    // The shared-memory file comes last: odd alone, the log can still be read without it.
    return {tg::Quoted(beside.filename().string()) + " beside it is " + kind, std::string_view(suffix) == "-shm"};
  }
  return {};
}

// SQLite does not always keep the system's error for a failed write (a short write says only "full",
// a failed one "disk I/O error"): the two usual causes, looked for.
std::string LikelyWriteCause(const std::filesystem::path& file) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    for (const char* suffix : {"", "-wal", "-journal"}) {
      std::error_code ec;
      const auto size = std::filesystem::file_size(file.string() + suffix, ec);
      // A commit grows a file by a few pages at most.
      if (!ec && size + 64 * 1024 >= limit.rlim_cur) return std::strerror(EFBIG);
    }
  }
  struct statvfs fs {};
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  if (::statvfs(dir.c_str(), &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 64 * 1024)
    return std::strerror(ENOSPC);
  return {};
}

// Steps a statement to its end and resets it; the last step's result.
int Run(sqlite3_stmt* stmt) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_reset(stmt);
  return rc;
}

// A constant statement run once. SQLITE_OK or the error.
int RunOnce(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = Run(stmt);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

// A constant query with a single value in its first row; SQLITE_ROW when it had one.
int QueryInt(sqlite3* db, const char* sql, sqlite3_int64& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) out = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return rc;
}

int QuickCheck(sqlite3* db, bool& ok) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      ok = text && std::string_view(reinterpret_cast<const char*>(text)) == "ok";
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

enum class Header { Database, Other, Unreadable };

// Empty (a new database) or starting with SQLite's magic string.
Header ReadHeader(const std::filesystem::path& file) {
  static constexpr char kMagic[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
  std::ifstream in(file, std::ios::binary);
  if (!in) return Header::Unreadable;
  char head[sizeof kMagic] = {};
  in.read(head, sizeof head);
  if (in.bad()) return Header::Unreadable;
  if (in.gcount() == 0) return Header::Database;
  return in.gcount() == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0 ? Header::Database : Header::Other;
}

// A file: URI for a path, with the characters a URI gives meaning to percent-encoded.
std::string FileUri(const std::filesystem::path& file, const char* query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char ch : std::filesystem::absolute(file).string()) {
    const auto b = static_cast<unsigned char>(ch);
    if (std::isalnum(b) || std::strchr("/-._~", ch)) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 0xF];
    }
  }
  return uri + "?" + query;
}

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt*& out) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &out, nullptr) == SQLITE_OK;
}

bool BindKey(sqlite3_stmt* stmt, std::string_view key) {
  if (key.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  // The key outlives the step: the statement is reset before the key can change.
  return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) == SQLITE_OK;
}

}  // namespace

SqlitePrefsStorage::SqlitePrefsStorage(std::filesystem::path file) : file_(std::move(file)) { Open(); }

SqlitePrefsStorage::~SqlitePrefsStorage() {
  if (db_ && !pending_.empty()) {
    // Nothing retries after this one: a lock another program holds is worth a moment's wait.
    sqlite3_busy_timeout(db_, kOpenBusyMillis);
    Flush();
    if (!pending_.empty())
      Report("the last changes of this session were not saved to " + tg::Quoted(file_.string()) + ": " + lastError_);
  }
  Close();
}

void SqlitePrefsStorage::SetInt(std::string_view key, int32_t value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    entries_.emplace(std::string(key), value);
  } else {
    if (it->second == value) return;  // the file already has it, or will at the next Flush
    it->second = value;
  }
  MarkPending(key);
}

int32_t SqlitePrefsStorage::GetInt(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? 0 : it->second;
}

bool SqlitePrefsStorage::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void SqlitePrefsStorage::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  entries_.erase(it);
  MarkPending(key);
}

void SqlitePrefsStorage::Flush() {
  if (pending_.empty()) return;
  const bool wasFailing = trouble_ != SaveTrouble::None;
  if (Commit()) {
    pending_.clear();
    lastError_.clear();
    trouble_ = SaveTrouble::None;
    if (wasFailing) Report("progress is saved to " + tg::Quoted(file_.string()) + " again");
  } else if (!wasFailing) {
    Report("progress is not being saved to " + tg::Quoted(file_.string()) + ": " + lastError_ +
           "; trying again every frame");
  }
}

void SqlitePrefsStorage::Report(const std::string& line) const {
  if (reporter_) reporter_(line);
}

void SqlitePrefsStorage::MarkPending(std::string_view key) {
  if (!db_) return;  // memory only: nothing will ever be written
  if (pending_.find(key) == pending_.end()) pending_.emplace(key);
}

bool SqlitePrefsStorage::Commit() {
  if (Run(begin_) != SQLITE_DONE) {
    NoteCommitFailure("cannot begin a commit");
    return false;
  }
  if (WritePending() && Run(commit_) == SQLITE_DONE) return true;
  NoteCommitFailure("commit failed");
  // SQLite may already have rolled back on its own (disk full, I/O error); then there is nothing to do.
  if (!sqlite3_get_autocommit(db_)) Run(rollback_);
  return false;
}

void SqlitePrefsStorage::NoteCommitFailure(const char* what) {
  const int rc = sqlite3_errcode(db_) & 0xff;
  lastError_ = std::string(what) + ": " + ErrorText(db_);
  trouble_ = TroubleOf(rc, SystemError(db_));
  if ((rc == SQLITE_IOERR || rc == SQLITE_FULL) && SystemError(db_) == 0) {
    if (const std::string cause = LikelyWriteCause(file_); !cause.empty()) {
      lastError_ += " (" + cause + ")";
      trouble_ = SaveTrouble::NoSpace;
    }
  }
}

bool SqlitePrefsStorage::WritePending() {
  for (const std::string& key : pending_) {
    auto it = entries_.find(key);
    sqlite3_stmt* stmt = it == entries_.end() ? delete_ : upsert_;
    if (!BindKey(stmt, key)) return false;
    if (it != entries_.end() && sqlite3_bind_int(stmt, 2, it->second) != SQLITE_OK) return false;
    if (Run(stmt) != SQLITE_DONE) return false;
  }
  return true;
}

void SqlitePrefsStorage::Open() {
  OpenResult result = TryOpen();
  if (result == OpenResult::Ok) return;
  Close();
  entries_.clear();
  skippedRows_ = 0;
  if (result == OpenResult::Unavailable || result == OpenResult::Refused) {
    bool denied = result == OpenResult::Refused;
    if (result == OpenResult::Unavailable) unsavedReason_ = WhyNotWritable(denied);
    trouble_ = denied ? SaveTrouble::Denied : TroubleOf(failRc_, failErrno_);
    LoadReadOnly();
    return;
  }

  const std::optional<MovedAside> moved = MoveAside(file_);
  if (!moved) {
    lastError_ += " (could not move the file aside; keeping preferences in memory only)";
    unsavedReason_ = "it is damaged and cannot be moved aside";
    trouble_ = SaveTrouble::Denied;
    return;
  }
  movedAsideTo_ = moved->to;
  if (!moved->complete) {
    lastError_ += " (a journal of the old file is left beside it; keeping preferences in memory only)";
    unsavedReason_ = "a journal of the damaged file is left beside it";
    trouble_ = SaveTrouble::Failing;
    return;
  }
  if (TryOpen() != OpenResult::Ok) {
    Close();
    entries_.clear();
    skippedRows_ = 0;
    bool denied = false;
    unsavedReason_ = WhyNotWritable(denied);
    trouble_ = denied ? SaveTrouble::Denied : TroubleOf(failRc_, failErrno_);
  }
}

std::string SqlitePrefsStorage::WhyNotWritable(bool& denied) const {
  std::error_code ec;
  const bool exists = std::filesystem::exists(file_, ec);
  const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : ".";
  const std::filesystem::path& checked = exists ? file_ : dir;
  denied = true;
  if (::faccessat(AT_FDCWD, checked.c_str(), exists ? R_OK | W_OK : W_OK | X_OK, AT_EACCESS) != 0)
    return (exists ? "cannot open it for writing: " : "cannot create it: ") + std::string(std::strerror(errno));
  // The file may be writable while its directory is not: SQLite needs files beside it.
  if (exists && ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return "its directory is not writable: " + std::string(std::strerror(errno));
  denied = false;
  return "cannot open it for writing (" + lastError_ + ")";
}

// Reads what an intact file holds without writing anything beside it, for a session that cannot save.
// Read-only first; then with the log's index in memory (exclusive locking needs a writable handle,
// but nothing is written: queries only, no checkpoint at close), for when the shared-memory file
// cannot be made or grown (a full disk) or is no file; last as an immutable file, which opens nothing
// beside it (but misses a log's commits not yet folded in), for when the journal or log is no file.
void SqlitePrefsStorage::LoadReadOnly() {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_, ec) || ReadHeader(file_) != Header::Database) return;
  struct Way {
    const char* query;
    bool exclusive;
  };
  static constexpr Way kWays[] = {{"mode=ro", false}, {"mode=rw", true}, {"mode=ro&immutable=1", false}};
  for (size_t i = firstReadWay_; i < std::size(kWays); ++i) {
    const std::string uri = FileUri(file_, kWays[i].query);
    const int flags = (kWays[i].exclusive ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(uri.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      Close();
      continue;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db_, kOpenBusyMillis);
    if (kWays[i].exclusive) {
      RunOnce(db_, "PRAGMA query_only=1");
      RunOnce(db_, "PRAGMA locking_mode=EXCLUSIVE");
    }
    bool intact = false;
    sqlite3_int64 version = 0;
    const bool ok = QuickCheck(db_, intact) == SQLITE_ROW && intact &&
                    QueryInt(db_, "PRAGMA user_version", version) == SQLITE_ROW && version == kSchemaVersion &&
                    LoadRows() == OpenResult::Ok;
    // The place or the moment, not the file: another way may still read it.
    const int rc = sqlite3_errcode(db_) & 0xff;
    const bool tryAnother =
        rc == SQLITE_CANTOPEN || rc == SQLITE_READONLY || rc == SQLITE_IOERR || rc == SQLITE_FULL || rc == SQLITE_BUSY;
    Close();
    if (ok) {
      readOnly_ = true;
      return;
    }
    entries_.clear();
    skippedRows_ = 0;
    if (!tryAnother) return;
  }
}

SqlitePrefsStorage::OpenResult SqlitePrefsStorage::TryOpen() {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file_, ec);
  const bool existed = std::filesystem::exists(status);
  if (!existed && std::filesystem::is_symlink(std::filesystem::symlink_status(file_, ec))) {
    unsavedReason_ = "it is a link to a file that does not exist";
    return Fail(OpenResult::Refused, "a link to a file that does not exist");
  }
  // A directory, a pipe or a device can never be our store (and a pipe would block the open).
  if (existed && !std::filesystem::is_regular_file(status)) return Fail(OpenResult::Unusable, "not a regular file");

  // SQLite would "recover" a journal beside a file that is no database at all, deleting the journal.
  if (existed) {
    const Header header = ReadHeader(file_);
    if (header == Header::Unreadable) return Fail(OpenResult::Unavailable, "cannot read");
    if (header == Header::Other) return Fail(OpenResult::Unusable, "not a database");
  }

  if (OddFile odd = OddFileBeside(file_); !odd.what.empty()) {
    unsavedReason_ = std::move(odd.what);
    firstReadWay_ = odd.onlyShm ? 1 : 2;
    return Fail(OpenResult::Refused, unsavedReason_.c_str());
  }

  const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Permissions or the directory: nothing says the file is damaged.
  if (rc != SQLITE_OK) return Fail(OpenResult::Unavailable, "cannot open");
  // Until the file proves good, closing must not fold its write-ahead log into it (nor delete the log).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The file may come from anywhere: its triggers and views must not run functions with side effects.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // Start-up may wait a moment for another instance's commit; a frame never waits (Flush retries).
  sqlite3_busy_timeout(db_, kOpenBusyMillis);
  const OpenResult result = CheckAndLoad();
  sqlite3_busy_timeout(db_, 0);
  if (result == OpenResult::Ok) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return result;
}

SqlitePrefsStorage::OpenResult SqlitePrefsStorage::CheckAndLoad() {
  bool intact = false;
  int rc = QuickCheck(db_, intact);
  if (rc != SQLITE_ROW) return Fail(MeansUnusable(rc) ? OpenResult::Unusable : OpenResult::Unavailable, "cannot check");
  if (!intact) return Fail(OpenResult::Unusable, "damaged (quick_check)");

  sqlite3_int64 version = 0;
  sqlite3_int64 objects = 0;
  rc = QueryInt(db_, "PRAGMA user_version", version);
  if (rc == SQLITE_ROW) rc = QueryInt(db_, "SELECT count(*) FROM sqlite_schema", objects);
  if (rc != SQLITE_ROW) return Fail(MeansUnusable(rc) ? OpenResult::Unusable : OpenResult::Unavailable, "cannot read");

  if (version == 0 && objects == 0) {
    if (sqlite3_db_readonly(db_, "main") == 1) return Fail(OpenResult::Unavailable, "read-only");
    return CreateSchema();
  }
  if (version != kSchemaVersion) return Fail(OpenResult::Unusable, "another schema version");
  if (!PrepareStatements()) return Fail(OpenResult::Unusable, "another schema");
  const OpenResult loaded = LoadRows();
  if (loaded != OpenResult::Ok) return loaded;
  if (sqlite3_db_readonly(db_, "main") == 1) return Fail(OpenResult::Unavailable, "read-only");

  // WAL with synchronous=NORMAL: a commit costs no fsync, and a crash still never leaves a torn file.
  RunOnce(db_, "PRAGMA journal_mode=WAL");
  RunOnce(db_, "PRAGMA synchronous=NORMAL");
  return OpenResult::Ok;
}

SqlitePrefsStorage::OpenResult SqlitePrefsStorage::CreateSchema() {
  RunOnce(db_, "PRAGMA journal_mode=WAL");
  RunOnce(db_, "PRAGMA synchronous=NORMAL");
  int rc = RunOnce(db_, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) rc = RunOnce(db_, kCreateTable);
  if (rc == SQLITE_OK) rc = RunOnce(db_, kSetVersion);
  if (rc == SQLITE_OK) rc = RunOnce(db_, "COMMIT");
  if (rc != SQLITE_OK) {
    if (!sqlite3_get_autocommit(db_)) RunOnce(db_, "ROLLBACK");
    return Fail(OpenResult::Unavailable, "cannot create the table");
  }
  return PrepareStatements() ? OpenResult::Ok : Fail(OpenResult::Unavailable, "cannot prepare");
}

bool SqlitePrefsStorage::PrepareStatements() {
  return Prepare(db_, "BEGIN IMMEDIATE", begin_) && Prepare(db_, "COMMIT", commit_) &&
         Prepare(db_, "ROLLBACK", rollback_) &&
         Prepare(db_,
                 "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 upsert_) &&
         Prepare(db_, "DELETE FROM prefs WHERE key = ?1", delete_);
}

SqlitePrefsStorage::OpenResult SqlitePrefsStorage::LoadRows() {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    // Types first: reading a column as another type converts it.
    const bool typed = sqlite3_column_type(stmt, 0) == SQLITE_TEXT && sqlite3_column_type(stmt, 1) == SQLITE_INTEGER;
    const sqlite3_int64 value = typed ? sqlite3_column_int64(stmt, 1) : 0;
    const bool usable =
        typed && value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
    if (!usable) {
      ++skippedRows_;
      rc = SQLITE_OK;
      continue;
    }
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    entries_.insert_or_assign(std::string(key, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))),
                              static_cast<int32_t>(value));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE)
    return Fail(MeansUnusable(rc) ? OpenResult::Unusable : OpenResult::Unavailable, "unreadable rows");
  return OpenResult::Ok;
}

void SqlitePrefsStorage::Close() {
  for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &upsert_, &delete_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
  pending_.clear();
}

SqlitePrefsStorage::OpenResult SqlitePrefsStorage::Fail(OpenResult result, const char* what) {
  lastError_ = file_.string() + ": " + what;
  failRc_ = db_ ? sqlite3_errcode(db_) : SQLITE_OK;
  failErrno_ = db_ ? SystemError(db_) : 0;
  if (db_ && failRc_ != SQLITE_OK) lastError_ += ": " + ErrorText(db_);
  return result;
}

}  // namespace tg
