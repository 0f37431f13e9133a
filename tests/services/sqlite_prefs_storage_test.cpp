/*
 * Exercises the SQLite-backed integer store on real files, looking at the results both through the
 * store and through a separate connection or the raw bytes. The store reads from memory and writes
 * its pending changes in one commit on Flush or on destruction, so many tests open it in an inner
 * block to force that last commit before they look at the file. Damage, crashes, full disks,
 * locks, odd neighbouring files and denied permissions are then staged around it. Unusable content
 * must be moved aside unchanged, whereas a good store that merely cannot be written must stay in
 * place. Crashes are played by forked children that leave without destroying their store, and
 * risky opens run in children with a time limit.
 */
#include "platform/services/sqlite_prefs_storage.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/data_dir.h"
#include "platform/services/move_aside.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tg::SqlitePrefsStorage;

// A file that cannot be opened gives an empty string, so tests that depend on its content check
// the size or existence separately.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Byte-for-byte equality, reported by size only: these files are binary and large.
::testing::AssertionResult HasBytes(const fs::path& p, const std::string& expected) {
  const std::string actual = Bytes(p);
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << p << " holds " << actual.size() << " bytes that differ from the "
                                       << expected.size() << " expected";
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  // The stream is a temporary and closes with this statement, so the bytes are in the file when
  // the function returns.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A connection of the test's own, beside the store's.
class Db {
 public:
  // sqlite3_open creates a database that does not exist yet, which the cases building foreign
  // databases rely on. A constructor cannot use the ASSERT macros, because they return from the
  // function.
  explicit Db(const fs::path& p) { EXPECT_EQ(sqlite3_open(p.c_str(), &db_), SQLITE_OK); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() { sqlite3_close(db_); }

  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  // Returns the committed rows as this connection sees them, in a map so that comparisons do not
  // depend on row order. Keys are read as C strings and would be cut at an embedded null, so it
  // suits only tests without such keys.
  std::map<std::string, sqlite3_int64> Rows() {
    std::map<std::string, sqlite3_int64> rows;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW)
      rows[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    return rows;
  }
  // Empties the write-ahead log (this connection must have read the file before).
  int TruncateWal() { return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// Frames appended to an emptied write-ahead log: every commit appends at least one.
size_t WalFrames(const fs::path& db) {
  // SQLite's log starts with a 32-byte header, and each frame is a 24-byte header plus one page,
  // here 4096 bytes. A log of 4152 bytes therefore holds (4152 - 32) / 4120 = 1 frame. Another
  // page size would make the count wrong.
  constexpr size_t kHeader = 32;
  constexpr size_t kFrame = 24 + 4096;
  std::error_code ec;
  // With an error code, a log that does not exist counts as zero frames instead of throwing.
  const size_t size = fs::file_size(db.string() + "-wal", ec);
  return ec || size < kHeader ? 0 : (size - kHeader) / kFrame;
}

class SqlitePrefsStorageTest : public ::testing::Test {
 protected:
  tg::testing::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in declaration
  // order.
  const fs::path file_ = dir_ / "prefs.db";

  // The store at file_ works: a value written survives a reopen.
  void ExpectUsable() {
    {
      SqlitePrefsStorage store(file_);
      EXPECT_TRUE(store.persistent()) << store.lastError();
      store.SetInt("probe", 7);
    }
    SqlitePrefsStorage again(file_);
    EXPECT_TRUE(again.persistent()) << again.lastError();
    // A store that was moved aside here would also open without trouble, but empty, so this is
    // checked apart from the value.
    EXPECT_FALSE(again.movedAsideTo());
    EXPECT_EQ(again.GetInt("probe"), 7);
  }
};

TEST_F(SqlitePrefsStorageTest, KeepsValuesAcrossCloseAndReopen) {
  {
    SqlitePrefsStorage store(file_);
    ASSERT_TRUE(store.persistent()) << store.lastError();
    EXPECT_FALSE(store.movedAsideTo());
    store.SetInt("Money", 150);
    store.SetInt("Level", 3);
    store.SetInt("Low", INT32_MIN);
    store.SetInt("High", INT32_MAX);
    store.Flush();
    store.SetInt("Level", 4);  // overwritten after a flush
    store.SetInt("Gone", 1);
    store.DeleteKey("Gone");  // written and deleted between flushes
    store.SetInt("Later", 9);
    store.DeleteKey("Money");  // deleted after it reached the file
    // No Flush: the destructor commits the rest.
  }
  SqlitePrefsStorage store(file_);
  ASSERT_TRUE(store.persistent());
  EXPECT_FALSE(store.HasKey("Money"));
  // An absent key reads as 0, which is why HasKey is asked as well.
  EXPECT_EQ(store.GetInt("Money"), 0);
  EXPECT_EQ(store.GetInt("Level"), 4);
  EXPECT_EQ(store.GetInt("Low"), INT32_MIN);
  EXPECT_EQ(store.GetInt("High"), INT32_MAX);
  EXPECT_FALSE(store.HasKey("Gone"));
  EXPECT_EQ(store.GetInt("Later"), 9);
  // Read through another connection to check the file itself and not what the store remembers.
  // Neither deleted key may leave a row.
  EXPECT_EQ(Db(file_).Rows(), (std::map<std::string, sqlite3_int64>{
                                  {"High", INT32_MAX}, {"Later", 9}, {"Level", 4}, {"Low", INT32_MIN}}));
}

TEST_F(SqlitePrefsStorageTest, KeysAreExactBytes) {
  // The explicit length keeps the null and the b. Without it the key would be just "a" and collide
  // with the next one.
  const std::string withNul("a\0b", 3);
  {
    SqlitePrefsStorage store(file_);
    store.SetInt(withNul, 1);
    store.SetInt("a", 2);
    store.SetInt("Ключ", 3);
    // Pasted into SQL text, this key would end its quotes early.
    store.SetInt("it's \"quoted\"; DROP TABLE prefs; --", 4);
  }
  SqlitePrefsStorage store(file_);
  EXPECT_EQ(store.GetInt(withNul), 1);
  EXPECT_EQ(store.GetInt("a"), 2);
  EXPECT_EQ(store.GetInt("Ключ"), 3);
  EXPECT_EQ(store.GetInt("it's \"quoted\"; DROP TABLE prefs; --"), 4);
}

TEST_F(SqlitePrefsStorageTest, WritesBetweenFlushesAreCommittedTogether) {
  SqlitePrefsStorage store(file_);
  ASSERT_TRUE(store.persistent());
  Db db(file_);
  EXPECT_TRUE(db.Rows().empty());
  // Drops the frames written while the table was created, so that the counts below cover only this
  // test's commits.
  ASSERT_EQ(db.TruncateWal(), SQLITE_OK);
  ASSERT_EQ(WalFrames(file_), 0u);

  store.SetInt("a", 1);
  store.SetInt("b", 2);
  store.SetInt("c", 3);
  store.SetInt("a", 4);
  // Four writes touch three keys: the second value for a replaces the first while it waits.
  EXPECT_EQ(store.pendingChanges(), 3u);
  EXPECT_TRUE(db.Rows().empty()) << "nothing reaches the file before Flush";

  store.Flush();
  EXPECT_EQ(store.pendingChanges(), 0u);
  EXPECT_EQ(db.Rows(), (std::map<std::string, sqlite3_int64>{{"a", 4}, {"b", 2}, {"c", 3}}));
  // Three separate commits would have written at least three frames; the table fits one page.
  EXPECT_EQ(WalFrames(file_), 1u);

  // Nothing pending, nothing written: flushing again, reading, or rewriting a value it already has.
  store.Flush();
  EXPECT_EQ(store.GetInt("b"), 2);
  // Neither setting the value a key already has nor deleting an absent key counts as a change, so
  // the next Flush has nothing to commit.
  store.SetInt("b", 2);
  store.DeleteKey("absent");
  EXPECT_EQ(store.pendingChanges(), 0u);
  store.Flush();
  EXPECT_EQ(WalFrames(file_), 1u);
}

TEST_F(SqlitePrefsStorageTest, FlushedWritesSurviveACrash) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit code, since a failed expectation there would not reach
    // the parent. _exit runs no destructors, so the second value is never committed.
    auto* store = new SqlitePrefsStorage(file_);  // never destroyed: the process dies with it open
    store->SetInt("flushed", 1);
    store->Flush();
    store->SetInt("unflushed", 2);
    ::_exit(store->pendingChanges() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells a child that ended as planned from one that died or found a wrong number of pending
  // changes.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(file_.string() + "-wal")) << "the commit should still be in the log only";

  SqlitePrefsStorage store(file_);
  EXPECT_TRUE(store.persistent());
  EXPECT_FALSE(store.movedAsideTo());
  EXPECT_EQ(store.GetInt("flushed"), 1);
  // This value existed only in the child's memory.
  EXPECT_FALSE(store.HasKey("unflushed"));
}

TEST_F(SqlitePrefsStorageTest, ReadsComeFromMemory) {
  SqlitePrefsStorage store(file_);
  store.SetInt("kept", 5);
  store.Flush();
  // Someone else changes the file behind the store's back: the store does not look.
  Db(file_).Exec("UPDATE prefs SET value = 99");
  // A read that went to the file would return 99.
  EXPECT_EQ(store.GetInt("kept"), 5);
}

TEST_F(SqlitePrefsStorageTest, LockedFileKeepsChangesForTheNextFlush) {
  SqlitePrefsStorage store(file_);
  store.SetInt("before", 1);
  store.Flush();

  Db other(file_);
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // another writer holds the lock
  store.SetInt("during", 2);
  store.DeleteKey("before");
  store.Flush();
  // The write and the deletion both stay pending, while reads through the store already reflect
  // them.
  EXPECT_EQ(store.pendingChanges(), 2u);
  EXPECT_FALSE(store.lastError().empty());
  EXPECT_EQ(store.GetInt("during"), 2);
  EXPECT_FALSE(store.HasKey("before"));
  ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
  // The refused commit left no trace in the file: the old key is still there and the new one is
  // not.
  EXPECT_EQ(other.Rows(), (std::map<std::string, sqlite3_int64>{{"before", 1}}));

  // Nothing is set again before this call; the kept changes alone must be enough.
  store.Flush();
  EXPECT_EQ(store.pendingChanges(), 0u);
  EXPECT_TRUE(store.lastError().empty());
  EXPECT_EQ(other.Rows(), (std::map<std::string, sqlite3_int64>{{"during", 2}}));
}

// The process may not grow any file past the limit while it lives: a full disk, as the store sees it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // The saved values include the hard limit. Only the soft one is lowered below, because an
    // unprivileged process may raise that again but not the hard limit.
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    // The limit is lifted before the signal handler returns. The other way round, a write in
    // between could kill the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(SqlitePrefsStorageTest, FullDiskMidCommitLeavesTheFileAsItWas) {
  SqlitePrefsStorage store(file_);
  store.SetInt("old", 1);
  store.Flush();
  const std::string padding(200, 'k');
  // 2000 keys of more than 200 bytes come to over 400,000 bytes, far past the 65,536 allowed
  // below, so the commit has to fail partway.
  for (int i = 0; i < 2000; ++i) store.SetInt(padding + std::to_string(i), i);  // some hundred pages
  {
    // The limit covers this one Flush only. The connections opened afterwards must be able to work
    // normally.
    const FileSizeLimit limit(64 * 1024);
    store.Flush();
  }
  // A commit succeeds or fails as a whole, so all 2000 changes are still pending, not only those
  // that did not fit.
  EXPECT_EQ(store.pendingChanges(), 2000u);
  EXPECT_FALSE(store.lastError().empty());
  EXPECT_EQ(Db(file_).Rows(), (std::map<std::string, sqlite3_int64>{{"old", 1}}));

  store.Flush();
  EXPECT_EQ(store.pendingChanges(), 0u) << store.lastError();
  // The one old row plus the 2000 new ones.
  EXPECT_EQ(Db(file_).Rows().size(), 2001u);
}

// A store whose writes stop working for a while: a full disk, or another program holding the lock.
TEST_F(SqlitePrefsStorageTest, FailingCommitsAreSaidOnceAndTheirRecoveryToo) {
  const struct {
    const char* name;
    tg::SaveTrouble trouble;
    const char* reason;                                                                // part of the first line
    // Calling it starts the trouble and returns a function that ends it, so the test body can be
    // the same for both kinds.
    std::function<std::function<void()>(SqlitePrefsStorage&, const fs::path&)> fault;  // returns its end
  } cases[] = {
      {"full disk", tg::SaveTrouble::NoSpace, "File too large",
       [](SqlitePrefsStorage&, const fs::path&) {
         // std::function needs a copyable callable and the limit cannot be copied, hence the
         // shared pointer. The optional allows the limit to be lifted at a chosen moment, not when
         // the last copy goes away.
         auto limit = std::make_shared<std::optional<FileSizeLimit>>();
         limit->emplace(64 * 1024);
         return [limit] { limit->reset(); };
       }},
      {"locked by another program", tg::SaveTrouble::Busy, "database is locked",
       [](SqlitePrefsStorage&, const fs::path& file) {
         // The returned function shares ownership of the connection, which keeps the transaction
         // and its lock alive until the rollback.
         auto other = std::make_shared<Db>(file);
         EXPECT_EQ(other->Exec("BEGIN IMMEDIATE"), SQLITE_OK);
         return [other] { EXPECT_EQ(other->Exec("ROLLBACK"), SQLITE_OK); };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    // Declared before the store, so it still exists if the store reports something while being
    // destroyed.
    std::vector<std::string> lines;
    SqlitePrefsStorage store(file_);
    store.SetReporter([&lines](const std::string& line) { lines.push_back(line); });
    store.SetInt("old", 1);
    store.Flush();
    EXPECT_EQ(store.saveTrouble(), tg::SaveTrouble::None);

    const std::string padding(200, 'k');
    for (int i = 0; i < 2000; ++i) store.SetInt(padding + std::to_string(i), i);  // some hundred pages
    std::function<void()> end = c.fault(store, file_);
    // Each pass adds a change and fails again. The key is the same every time, so only its last
    // value, 4, remains to be saved.
    for (int frame = 0; frame < 5; ++frame) {
      store.SetInt("frame", frame);
      store.Flush();
    }
    EXPECT_EQ(store.saveTrouble(), c.trouble);
    ASSERT_EQ(lines.size(), 1u) << "said once, however many frames fail";
    EXPECT_NE(lines[0].find("not being saved"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    EXPECT_EQ(store.GetInt("frame"), 4);
    end();

    store.Flush();
    EXPECT_EQ(store.saveTrouble(), tg::SaveTrouble::None);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("again"), std::string::npos) << lines[1];
    // One old row, 2000 padded keys and the frame key.
    EXPECT_EQ(Db(file_).Rows().size(), 2002u);
    // Success is reported only after a failure, so one more good flush adds no line.
    store.Flush();
    EXPECT_EQ(lines.size(), 2u);
  }
}

TEST_F(SqlitePrefsStorageTest, ChangesThatCannotBeSavedAtCloseAreSaid) {
  std::vector<std::string> lines;
  // Lives outside the store's block, so its lock is still held while the store's destructor tries
  // to commit.
  Db other(file_);
  {
    SqlitePrefsStorage store(file_);
    store.SetReporter([&lines](const std::string& line) { lines.push_back(line); });
    store.SetInt("kept", 1);
    store.Flush();
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // and never lets go while the store lives
    store.SetInt("lost", 2);
  }
  ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
  // The earlier flush succeeded and said nothing. Both lines come from the failing end, the second
  // stating that the changes are lost.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("were not saved"), std::string::npos) << lines[1];
  EXPECT_EQ(other.Rows(), (std::map<std::string, sqlite3_int64>{{"kept", 1}}));
}

TEST_F(SqlitePrefsStorageTest, SkipsRowsThatHoldNoInt32) {
  {
    SqlitePrefsStorage store(file_);
    store.SetInt("good", 5);
  }
  {
    Db db(file_);
    // 4294967296 is 2 to the power of 32 and would become 0 if cut to 32 bits; -2147483649 is one
    // below the smallest int32. The text, the fraction and the blob keep their types, because
    // SQLite's integer column converts only what it can without loss.
    ASSERT_EQ(db.Exec("INSERT INTO prefs VALUES('big', 4294967296), ('small', -2147483649), ('text', 'five'),"
                      " ('real', 1.5), ('blob', x'01')"),
              SQLITE_OK);
  }
  SqlitePrefsStorage store(file_);
  EXPECT_TRUE(store.persistent());
  EXPECT_FALSE(store.movedAsideTo());
  // Bad rows are counted and left out; they do not make the whole file count as corrupt.
  EXPECT_EQ(store.skippedRows(), 5u);
  EXPECT_EQ(store.GetInt("good"), 5);
  EXPECT_FALSE(store.HasKey("big"));
  EXPECT_FALSE(store.HasKey("text"));
  // Overwriting one replaces the bad row; the others stay in the file untouched.
  store.SetInt("text", 1);
  store.Flush();
  // The good row and five others: "text" was replaced in place, so the total does not grow.
  EXPECT_EQ(Db(file_).Rows().size(), 6u);
}

struct BadFile {
  const char* name;
  std::function<void(const fs::path&)> make;
};

// Builds a valid database of several pages through the store itself. The inner block closes it
// first, so the main file holds every row when its bytes are read.
std::string RealDatabaseBytes(const fs::path& scratch) {
  {
    SqlitePrefsStorage store(scratch);
    for (int i = 0; i < 3000; ++i) store.SetInt("key number " + std::to_string(i), i);
  }
  return Bytes(scratch);
}

TEST_F(SqlitePrefsStorageTest, UnusableFileIsMovedAsideByteForByteAndTheStoreStartsEmpty) {
  const std::vector<BadFile> cases = {
      {"garbage", [](const fs::path& p) { WriteBytes(p, std::string(5000, '\x5a') + "not a database"); }},
      {"garbage after a valid header",
       [](const fs::path& p) { WriteBytes(p, std::string("SQLite format 3\0", 16) + std::string(8000, '\xff')); }},
      {"truncated real database",
       [](const fs::path& p) {
         const std::string real = RealDatabaseBytes(p.string() + ".scratch");
         ASSERT_GT(real.size(), 3u * 4096);
         // Keeps the valid header but loses the later pages, so looking at the start of the file
         // is not enough to notice.
         WriteBytes(p, real.substr(0, real.size() / 2));
         fs::remove(p.string() + ".scratch");
       }},
      {"damaged page in a real database",
       [](const fs::path& p) {
         std::string real = RealDatabaseBytes(p.string() + ".scratch");
         // Overwrites bytes 8192 to 12287, the third page, and leaves the header page intact.
         for (size_t i = 2 * 4096; i < 3 * 4096; ++i) real[i] = '\x13';
         WriteBytes(p, real);
         fs::remove(p.string() + ".scratch");
       }},
      {"another program's database",
       [](const fs::path& p) {
         Db db(p);
         db.Exec("CREATE TABLE settings(name TEXT, value TEXT); INSERT INTO settings VALUES('a', 'b')");
       }},
      {"a newer schema version",
       [](const fs::path& p) {
         Db db(p);
         // The table is the expected one and only the version differs, so it is the version that
         // must keep the store from using the file.
         db.Exec(
             "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
             "PRAGMA user_version = 2");
       }},
      {"our version number on another table",
       [](const fs::path& p) {
         Db db(p);
         // The reverse case: the version fits but the columns do not, so the version alone must
         // not be trusted.
         db.Exec("CREATE TABLE prefs(name TEXT, amount INTEGER); PRAGMA user_version = 1");
       }},
  };
  // regex_match needs the whole name to fit, so a numbered suffix would fail. None is expected,
  // because every case starts with an emptied directory.
  const std::regex asideName(R"(prefs\.db\.corrupt-\d{8}-\d{6})");
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    c.make(file_);
    // Taken before the store opens the file, since the opening is what might alter it.
    const std::string original = Bytes(file_);
    ASSERT_FALSE(original.empty());
    {
      SqlitePrefsStorage store(file_);
      EXPECT_TRUE(store.persistent()) << store.lastError();
      ASSERT_TRUE(store.movedAsideTo());
      EXPECT_TRUE(std::regex_match(store.movedAsideTo()->filename().string(), asideName)) << *store.movedAsideTo();
      EXPECT_TRUE(HasBytes(*store.movedAsideTo(), original));
      // The truncated and damaged databases were built with this key. The new store must start
      // empty and not salvage parts of the old one.
      EXPECT_FALSE(store.HasKey("key number 1"));
      // The store works again, yet still says why the old file was given up.
      EXPECT_FALSE(store.lastError().empty());
    }
    ExpectUsable();
  }
}

TEST_F(SqlitePrefsStorageTest, JournalFilesGoAsideWithTheirDatabase) {
  WriteBytes(file_, std::string(4096, '\x01'));
  // SQLite finds these files by name beside the database. Left behind, they would be taken for
  // those of the new, empty one.
  WriteBytes(file_.string() + "-journal", "old journal");
  WriteBytes(file_.string() + "-wal", "old wal");
  WriteBytes(file_.string() + "-shm", "old shm");
  {
    SqlitePrefsStorage store(file_);
    ASSERT_TRUE(store.movedAsideTo());
    const std::string aside = store.movedAsideTo()->string();
    EXPECT_EQ(Bytes(aside + "-journal"), "old journal");
    EXPECT_EQ(Bytes(aside + "-wal"), "old wal");
    EXPECT_EQ(Bytes(aside + "-shm"), "old shm");
  }
  ExpectUsable();
}

TEST_F(SqlitePrefsStorageTest, DamagedDatabaseKeepsItsWriteAheadLogAside) {
  // The file holds most entries, the log the last commit before a crash; then the file gets damaged.
  {
    SqlitePrefsStorage store(file_);
    for (int i = 0; i < 3000; ++i) store.SetInt("key number " + std::to_string(i), i);
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* store = new SqlitePrefsStorage(file_);
    // Flushed but never closed, so this commit stays in the log while the main file keeps its
    // earlier state.
    store->SetInt("late", 1);
    store->Flush();
    ::_exit(0);
  }
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  {
    std::string damaged = Bytes(file_);
    ASSERT_GT(damaged.size(), 8u * 4096);
    // Overwrites pages three to six, bytes 8192 to 24575. The size check above makes sure the file
    // reaches beyond them.
    for (size_t i = 2 * 4096; i < 6 * 4096; ++i) damaged[i] = '\x13';
    WriteBytes(file_, damaged);
  }
  const std::string mainBytes = Bytes(file_);
  const std::string walBytes = Bytes(file_.string() + "-wal");
  // One frame already takes more than a page, so this proves that the log holds a commit.
  ASSERT_GT(walBytes.size(), 4096u);

  {
    SqlitePrefsStorage store(file_);
    ASSERT_TRUE(store.movedAsideTo());
    EXPECT_TRUE(HasBytes(*store.movedAsideTo(), mainBytes));
    // SQLite may fold a log into its database or remove it on closing. Equal bytes show that
    // neither happened before the move.
    EXPECT_TRUE(HasBytes(store.movedAsideTo()->string() + "-wal", walBytes));
  }
  ExpectUsable();
}

TEST_F(SqlitePrefsStorageTest, DirectoryInPlaceOfTheFileIsMovedAside) {
  fs::create_directories(file_);
  WriteBytes(file_ / "inside.txt", "keep me");
  {
    SqlitePrefsStorage store(file_);
    EXPECT_TRUE(store.persistent()) << store.lastError();
    ASSERT_TRUE(store.movedAsideTo());
    // The directory is moved as a whole, with its content.
    EXPECT_EQ(Bytes(*store.movedAsideTo() / "inside.txt"), "keep me");
  }
  EXPECT_TRUE(fs::is_regular_file(file_));
  ExpectUsable();
}

TEST_F(SqlitePrefsStorageTest, AnEarlierMovedAsideFileIsNeverReplaced) {
  // sys_days counts in UTC and so does the stamp in the name, so the expected 20240309-070502 does
  // not depend on the local time zone.
  const auto when = std::chrono::sys_days{std::chrono::year{2024} / 3 / 9} + std::chrono::hours{7} +
                    std::chrono::minutes{5} + std::chrono::seconds{2};
  const std::string stamp = file_.string() + ".corrupt-20240309-070502";
  WriteBytes(stamp, "first");
  WriteBytes(stamp + "-1", "second");
  WriteBytes(file_, "third");
  WriteBytes(file_.string() + "-wal", "third's wal");

  const auto moved = tg::MoveAside(file_, when);
  ASSERT_TRUE(moved);
  // The plain name and "-1" are taken, so the next free number is 2. The log gets the same base
  // and ends up as "-2-wal".
  EXPECT_EQ(moved->to, fs::path(stamp + "-2"));
  EXPECT_TRUE(moved->complete);
  EXPECT_EQ(Bytes(stamp), "first");
  EXPECT_EQ(Bytes(stamp + "-1"), "second");
  EXPECT_EQ(Bytes(stamp + "-2"), "third");
  EXPECT_EQ(Bytes(stamp + "-2-wal"), "third's wal");
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_FALSE(fs::exists(file_.string() + "-wal"));
}

// Denies writing the directory for the scope, even to root (who ignores permission bits) by
// acting as nobody for the time being. False from ok() when that cannot be arranged.
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(const fs::path& dir) : dir_(dir) {
    // Done before the switch of user, since only the owner or root may change the permissions.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() == 0) asNobody_ = ::seteuid(kNobody) == 0;
    // AT_EACCESS checks the effective user. The default would check the real one, which is still
    // root after seteuid.
    ok_ = ::faccessat(AT_FDCWD, dir_.c_str(), W_OK, AT_EACCESS) != 0;
  }
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;
  ~ReadOnlyDirectory() {
    // Root comes back first, because the other user does not own the directory and could not
    // restore its permissions.
    [[maybe_unused]] const int rc = asNobody_ ? ::seteuid(0) : 0;
    fs::permissions(dir_, fs::perms::owner_all);
  }
  bool ok() const { return ok_; }

 private:
  static constexpr uid_t kNobody = 65534;
  fs::path dir_;
  bool asNobody_ = false;
  bool ok_ = false;
};

TEST_F(SqlitePrefsStorageTest, ReadOnlyDirectoryFallsBackToMemory) {
  // The user switched to below needs search permission on the parent to reach anything inside it.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  const fs::path sub = dir_ / "data";
  fs::create_directories(sub);
  const fs::path corrupt = sub / "corrupt.db";
  WriteBytes(corrupt, "not a database at all, but it stays");
  fs::permissions(corrupt, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  {
    const ReadOnlyDirectory readOnly(sub);
    if (!readOnly.ok()) GTEST_SKIP() << "cannot make a directory read-only here";

    SqlitePrefsStorage missing(sub / "new.db");  // cannot be created
    EXPECT_FALSE(missing.persistent());
    // The content is corrupt, but renaming needs write permission on the directory, so the file
    // has to stay where it is.
    SqlitePrefsStorage bad(corrupt);  // cannot be moved aside
    EXPECT_FALSE(bad.persistent());
    EXPECT_FALSE(bad.movedAsideTo());
    for (SqlitePrefsStorage* store : {&missing, &bad}) {
      store->SetInt("x", 3);
      store->Flush();
      EXPECT_EQ(store->GetInt("x"), 3);
      // With no file to write to, Flush keeps nothing back for later; the values live on in memory
      // for this session only.
      EXPECT_EQ(store->pendingChanges(), 0u);
    }
  }
  EXPECT_FALSE(fs::exists(sub / "new.db"));
  EXPECT_EQ(Bytes(corrupt), "not a database at all, but it stays");
}

// Acts as an ordinary user for the scope: root ignores permission bits, so a test run as root acts
// as nobody, and Own() hands that user the files it should own.
class Unprivileged {
 public:
  Unprivileged() {
    // The group is switched first, because doing so needs the root identity that the second call
    // gives up.
    if (::geteuid() == 0) asNobody_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
  }
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;
  ~Unprivileged() {
    if (!asNobody_) return;
    [[maybe_unused]] const int rc = ::seteuid(0) + ::setegid(0);
  }
  // Whether permission bits now bind: not so for root that could not switch.
  bool ok() const { return ::geteuid() != 0; }

  // Has to be called while still root, before an Unprivileged object exists. Without root it does
  // nothing, as the test's user already owns the files it made.
  static void Own(const fs::path& p) {
    if (::geteuid() == 0) [[maybe_unused]]
      const int rc = ::chown(p.c_str(), kNobody, kNobody);
  }

 private:
  static constexpr uid_t kNobody = 65534;
  bool asNobody_ = false;
};

// An empty result means that nothing in the directory was moved aside.
std::vector<std::string> CorruptNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) names.push_back(e.path().filename());
  return names;
}

TEST_F(SqlitePrefsStorageTest, GoodStoreThatCannotBeWrittenIsLeftUntouched) {
  const struct {
    const char* name;
    fs::perms fileMode;
    fs::perms dirMode;
    bool readable;       // the session still sees the stored values
    const char* reason;  // part of unsavedReason()
  } cases[] = {
      {"file without permissions", fs::perms::none, fs::perms::all, false, "Permission denied"},
      {"read-only file", fs::perms::owner_read, fs::perms::all, true, "cannot open it for writing"},
      {"read-only directory", fs::perms::owner_read | fs::perms::owner_write,
       fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_exec, true, "directory is not writable"},
  };
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path sub = dir_ / "data";
    fs::remove_all(sub);
    fs::create_directories(sub);
    const fs::path file = sub / "progress.db";
    {
      SqlitePrefsStorage store(file);
      for (int i = 0; i < 300; ++i) store.SetInt("key number " + std::to_string(i), i);
    }
    // With no log left, the main file holds everything, so comparing its bytes covers the whole
    // store.
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    const std::string original = Bytes(file);
    Unprivileged::Own(sub);
    Unprivileged::Own(file);
    fs::permissions(file, c.fileMode);
    fs::permissions(sub, c.dirMode);
    {
      // Declared before the store, so the store is also destroyed, and makes its last attempt to
      // save, as this user.
      const Unprivileged user;
      if (!user.ok()) GTEST_SKIP() << "cannot act as an ordinary user here";
      SqlitePrefsStorage store(file);
      EXPECT_FALSE(store.persistent());
      EXPECT_FALSE(store.movedAsideTo());
      EXPECT_EQ(store.readOnly(), c.readable);
      // A readable store still serves its values; an unreadable one starts empty, and the key
      // reads as 0.
      EXPECT_EQ(store.GetInt("key number 299"), c.readable ? 299 : 0);
      EXPECT_NE(store.unsavedReason().find(c.reason), std::string::npos) << store.unsavedReason();
      // Visible in this session only. The reopened store below must still find 1 for this key.
      store.SetInt("key number 1", -1);
      store.SetInt("new", 5);
      store.Flush();
      EXPECT_EQ(store.GetInt("new"), 5);
    }
    // Access returns before the checks, which list the directory, read the file and need to open
    // it for writing.
    fs::permissions(sub, fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(CorruptNames(sub).empty());
    EXPECT_TRUE(HasBytes(file, original));
    SqlitePrefsStorage again(file);
    EXPECT_TRUE(again.persistent()) << again.lastError();
    EXPECT_EQ(again.GetInt("key number 1"), 1);
    EXPECT_FALSE(again.HasKey("new"));
  }
}

// Runs body in a child process and returns what it wrote, or nothing when it did not finish in time
// (the child is then killed): a store that blocks must fail its test, not hang the suite.
std::optional<std::string> RunBounded(const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const std::string result = body();
    [[maybe_unused]] const ssize_t n = ::write(out[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string result;
  bool done = false;
  // The parent has closed its writing end, so read returns 0 once the child is gone. Reaching that
  // end is the only way to count as done.
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    // The ten seconds apply to each wait and start anew after every piece of output. Running out
    // leaves done false.
    if (::poll(&p, 1, 10'000) <= 0) break;
    char buf[512];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) {
      done = n == 0;
      break;
    }
    result.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  // The kill must come before waitpid, which would otherwise wait forever for a blocked child.
  if (!done) ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return done ? std::optional<std::string>(result) : std::nullopt;
}

// What a session on the store at file would see and say, one line per fact.
std::string Session(const fs::path& file) {
  SqlitePrefsStorage store(file);
  // The facts are collected before anything is changed, so they describe the store as it was
  // opened.
  std::string seen = std::string(store.persistent() ? "saving" : "not saving") + "\n" +
                     (store.readOnly() ? "read" : "unread") + "\n" + std::to_string(store.GetInt("late")) + "\n" +
                     (store.saveTrouble() == tg::SaveTrouble::None ? "no trouble" : "trouble") + "\n" +
                     store.unsavedReason() + "\n";
  // Tries a write that a store unable to save must keep out of the file. The callers compare the
  // file's bytes afterwards.
  store.SetInt("late", -1);
  store.Flush();
  return seen;
}

// Builds the text Session returns, so the two must change together. For a store that is read but
// not saved, with late at 1, the lines are "not saving", "read", "1", "trouble" and the reason.
std::string Expected(bool saving, bool read, int late, const std::string& reason) {
  return std::string(saving ? "saving" : "not saving") + "\n" + (read ? "read" : "unread") + "\n" +
         std::to_string(late) + "\n" + (saving ? "no trouble" : "trouble") + "\n" + reason + "\n";
}

// A good store whose last commit is still in its write-ahead log, as a killed game leaves it.
void GoodStoreWithALog(const fs::path& file) {
  {
    SqlitePrefsStorage store(file);
    for (int i = 0; i < 300; ++i) store.SetInt("key number " + std::to_string(i), i);
    // The main file ends up with 1 and the log with 2, so the value read later tells whether the
    // log was taken into account.
    store.SetInt("late", 1);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    auto* store = new SqlitePrefsStorage(file);  // never closed: the log stays
    store->SetInt("late", 2);
    store->Flush();
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
}

TEST_F(SqlitePrefsStorageTest, OddFilesBesideAGoodStoreAreRefusedAndTheStoreIsRead) {
  const struct {
    const char* suffix;
    const char* kind;
    std::function<void(const fs::path&)> make;
    int late;  // what can be read: the log's commit is lost with the log, and not read past a journal
  } cases[] = {
      {"-journal", "a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 1},
      {"-wal", "a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 1},
      {"-shm", "a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 2},
      {"-journal", "a directory", [](const fs::path& p) { fs::create_directory(p); }, 1},
      {"-wal", "a link", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "elsewhere", p); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.suffix) + " is " + c.kind);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    GoodStoreWithALog(file_);
    // For "-wal" this removes the real log and with it the commit that set 2, so 1 is expected.
    // With "-shm" replaced the log survives, and 2 can still be read.
    fs::remove(file_.string() + c.suffix);
    c.make(file_.string() + c.suffix);
    const std::string original = Bytes(file_);

    // Opening a pipe can block until someone opens its other end, so the session runs in a child
    // with a time limit.
    const std::optional<std::string> seen = RunBounded([&] { return Session(file_); });
    ASSERT_TRUE(seen) << "the store blocked on the file beside it";
    EXPECT_EQ(*seen, Expected(false, true, c.late, "\"prefs.db" + std::string(c.suffix) + "\" beside it is " + c.kind));
    EXPECT_TRUE(HasBytes(file_, original));
    EXPECT_TRUE(CorruptNames(dir_.path()).empty());
    // The odd file must still be in its place, not replaced by a regular one. symlink_status looks
    // at the link itself and does not follow it.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file_.string() + c.suffix)));
  }
}

TEST_F(SqlitePrefsStorageTest, IntactStoreIsReadWhenTheDiskIsFullAtStart) {
  const struct {
    const char* name;
    bool withLog;  // the last commit still in the write-ahead log
  } cases[] = {{"closed cleanly", false}, {"killed with a log", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    GoodStoreWithALog(file_);
    if (!c.withLog) SqlitePrefsStorage{file_};  // a clean close folds the log in and removes it
    ASSERT_EQ(fs::exists(file_.string() + "-wal"), c.withLog);
    const std::string original = Bytes(file_);

    const std::optional<std::string> seen = RunBounded([&] {
      // Set inside the child, so the parent's own files are not limited. The pipe that carries the
      // result is no regular file and is not affected.
      const FileSizeLimit full(0);  // no file may grow: not even the shared-memory file
      return Session(file_);
    });
    ASSERT_TRUE(seen);
    // Both cases must read 2, once from the main file and once from the log. Only the beginning is
    // compared, since the reason follows it.
    EXPECT_TRUE(seen->starts_with("not saving\nread\n2\ntrouble\n")) << *seen;
    EXPECT_NE(seen->find("File too large"), std::string::npos) << *seen;
    EXPECT_TRUE(HasBytes(file_, original));
    EXPECT_TRUE(CorruptNames(dir_.path()).empty());
    SqlitePrefsStorage again(file_);
    EXPECT_TRUE(again.persistent());
    // The session's attempt to write -1 left nothing behind, so the last good value is still
    // there.
    EXPECT_EQ(again.GetInt("late"), 2);
    EXPECT_EQ(again.GetInt("key number 299"), 299);
  }
}

TEST_F(SqlitePrefsStorageTest, LinkToAFileThatDoesNotExistIsRefused) {
  const fs::path target = dir_ / "elsewhere" / "target.db";
  // The target's directory exists and only the file does not, so opening through the link would be
  // able to create it.
  fs::create_directories(target.parent_path());
  fs::create_symlink(target, file_);
  SqlitePrefsStorage store(file_);
  EXPECT_FALSE(store.persistent());
  EXPECT_FALSE(store.movedAsideTo());
  EXPECT_NE(store.saveTrouble(), tg::SaveTrouble::None);
  EXPECT_NE(store.unsavedReason().find("link"), std::string::npos) << store.unsavedReason();
  store.SetInt("x", 1);
  store.Flush();
  EXPECT_EQ(store.GetInt("x"), 1);
  // Neither opening nor flushing may create a file at the far end of the link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  EXPECT_TRUE(fs::is_symlink(file_));
}

TEST(DataDirLock, OneHolderAtATimeAndAKilledHolderLetsGo) {
  tg::testing::TempDir dir;
  {
    const tg::DataDirLock first(dir.path());
    ASSERT_EQ(first.state(), tg::DataDirLock::State::Held) << first.error();
    // Must be refused although the same process already holds the lock, and the reported holder is
    // then this process.
    const tg::DataDirLock second(dir.path());
    EXPECT_EQ(second.state(), tg::DataDirLock::State::HeldByOther);
    EXPECT_EQ(second.holder(), ::getpid());
  }
  // A holder killed outright: the next one gets the lock at once.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // Both locks above are gone by now, so the child has to take its own and does not inherit one.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const tg::DataDirLock held(dir.path());
    // Tells the parent that the lock was taken, so the check below cannot run too early. The child
    // then pauses and keeps it until killed.
    [[maybe_unused]] const ssize_t n = ::write(ready[1], held.state() == tg::DataDirLock::State::Held ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  char got = 0;
  ASSERT_EQ(::read(ready[0], &got, 1), 1);
  ASSERT_EQ(got, 'y');
  {
    const tg::DataDirLock meanwhile(dir.path());
    EXPECT_EQ(meanwhile.state(), tg::DataDirLock::State::HeldByOther);
    EXPECT_EQ(meanwhile.holder(), child);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL runs no destructor, so the system must have released the lock. waitpid has returned,
  // so the holder is certainly gone.
  const tg::DataDirLock after(dir.path());
  EXPECT_EQ(after.state(), tg::DataDirLock::State::Held);
}

// The counterpart to the refusals above: an ordinary new store reports no reason and no trouble.
TEST_F(SqlitePrefsStorageTest, WritableStoreSaysNothing) {
  SqlitePrefsStorage store(file_);
  EXPECT_TRUE(store.persistent());
  EXPECT_FALSE(store.readOnly());
  EXPECT_TRUE(store.unsavedReason().empty());
  EXPECT_EQ(store.saveTrouble(), tg::SaveTrouble::None);
}

}  // namespace
