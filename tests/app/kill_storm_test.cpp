// The real game killed with SIGKILL at random moments of scripted play, again and again: after each
// kill the store is intact and every key reads as it was or as the game was setting it, through the
// game's own reads. Labelled "killstorm" (ctest -L killstorm runs it alone); it takes about a minute.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/services/sqlite_prefs_storage.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

extern char** environ;

namespace tagalong {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kKills = 120;
constexpr int kRounds = 30;  // far more play than any run lives to see

// Rounds of play that write to the store: each turns both switches over from where they stand (0
// on, 1 off), then plays a game.
std::string Rounds(int32_t music, int32_t vibration) {
  std::string script;
  for (int i = 0; i < kRounds; ++i) {
    script += std::string("press SettingsButton\nwait 1\npress Vibration") + (vibration ? "On" : "Off") +
              "\nframes 2\npress Music" + (music ? "On" : "Off") +
              "\nframes 2\npress CloseButton\nwait 0.5\n"
              "press PlayButton\nwait 0.5\npress FirstModeButton\nwait 4\nstick 0.7 0.7\nuntil LosePanel 60\n"
              "release\npress FinishButton\nsettle\n";
    music = !music;
    vibration = !vibration;
  }
  return script;
}

// Every key as the game reads it: its raw word when it passes its check, nothing when it is missing
// or fails it.
using Snapshot = std::map<std::string_view, std::optional<int32_t>>;

Snapshot Read(const fs::path& db) {
  tg::SqlitePrefsStorage store(db);
  EXPECT_TRUE(store.persistent()) << store.lastError();
  EXPECT_FALSE(store.movedAsideTo()) << store.lastError();
  const tg::Engine reader{tg::Services{&store}};
  Snapshot s;
  for (std::string_view key : keys::All)
    s[key] = SafePrefs::HasKey(key) ? std::optional<int32_t>(SafePrefs::GetInt(key, 0)) : std::nullopt;
  return s;
}

std::string IntegrityCheck(const fs::path& db) {
  sqlite3* conn = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(conn);
  return result;
}

// The values a run of the script may leave under a key that it changes; keys it never changes must
// read exactly as before.
bool MayBecome(std::string_view key, const std::optional<int32_t>& before, int32_t now) {
  if (key == keys::GDPR) return now == 1;
  if (key == keys::Music || key == keys::Vibration) return now == 0 || now == 1;
  if (key == keys::Balance) return before && now >= *before;  // nothing is bought: it only grows
  return key == keys::EarningsPerGame || key == keys::MoneyBonusFirst || key == keys::MoneyBonusSecond;
}

// Starts the game on a script; its output goes to files beside the data.
pid_t Launch(const fs::path& dir, const fs::path& script, const std::string& url, int seed) {
  const std::string binary = TAGALONG_BINARY;
  const std::string data = (dir / "data").string();
  const std::string scriptArg = script.string();
  const std::string seedArg = std::to_string(seed);
  std::vector<const char*> argv = {
      binary.c_str(),       "--headless", "--seed",   seedArg.c_str(),   "--data-dir", data.c_str(),
      "--connectivity-url", url.c_str(),  "--script", scriptArg.c_str(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, binary.c_str(), &files, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&files);
  return rc == 0 ? pid : -1;
}

TEST(KillStorm, EveryKillLeavesAnIntactStoreWithOldOrNewValues) {
  tg::testing::TempDir dir;
  fs::create_directories(dir / "data");
  tg::testing::LoopbackHttpServer server(200, "ok");

  const unsigned seed = static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed());
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(5, 900);
  const fs::path db = dir / "data" / "progress.db";
  Snapshot before;
  for (std::string_view key : keys::All) before[key] = std::nullopt;
  int kills = 0, finished = 0, changedRuns = 0;
  for (int run = 0; run < kKills; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + " (seed " + std::to_string(seed) + ")");
    const bool consented = before[keys::GDPR] == 1;
    std::ofstream(dir / "run.script") << (consented ? "settle\n" : "settle\npress AcceptButton\nsettle\n")
                                      << Rounds(before[keys::Music].value_or(0), before[keys::Vibration].value_or(0));
    const pid_t pid = Launch(dir.path(), dir / "run.script", server.url("/ping"), run);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      ++kills;
    else
      ++finished;
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "the run failed before the kill: " << std::ifstream(dir / "err").rdbuf();

    if (!fs::exists(db)) continue;  // killed before its first commit
    ASSERT_EQ(IntegrityCheck(db), "ok");
    const Snapshot after = Read(db);
    for (std::string_view key : keys::All) {
      const std::optional<int32_t>& was = before.at(key);
      const std::optional<int32_t>& now = after.at(key);
      if (was) {
        ASSERT_TRUE(now) << key << " was " << *was << " and no longer reads";
        EXPECT_TRUE(*now == *was || MayBecome(key, was, *now)) << key << ": " << *was << " became " << *now;
      } else if (now && FirstRunInt(key)) {
        // The first-run defaults land in one commit: all of them or none; a game of the same run
        // may have moved one on since.
        const int32_t first = *FirstRunInt(key);
        EXPECT_TRUE(*now == first || MayBecome(key, first, *now))
            << key << ": first-run " << first << " became " << *now;
      }
    }
    // First-run defaults: all or none.
    size_t written = 0, defaults = 0;
    for (std::string_view key : keys::All)
      if (FirstRunInt(key)) {
        ++defaults;
        written += after.at(key) ? 1 : 0;
      }
    EXPECT_TRUE(written == 0 || written == defaults) << written << " of " << defaults << " first-run values";
    if (after != before) ++changedRuns;
    before = after;
  }
  for (const auto& e : fs::directory_iterator(dir / "data"))
    EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
  EXPECT_EQ(before[keys::GDPR], 1);
  EXPECT_GE(kills, kKills * 9 / 10) << "most runs must die by the kill, not end on their own";
  EXPECT_GT(changedRuns, 1);
  // The balance tells how much play the runs lived to commit: followers run into on the way pay.
  std::printf("kill storm: %d kills, %d runs ended on their own, %d runs changed the store, balance %d (seed %u)\n",
              kills, finished, changedRuns, before[keys::Balance].value_or(0), seed);
}

}  // namespace
}  // namespace tagalong
