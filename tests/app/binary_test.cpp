// The real program, run headless as a player would start it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/data_dir.h"
#include "support/language_check.h"
#include "support/loopback_http_server.h"

namespace {

namespace fs = std::filesystem;

// Holds the result of one run. The status of -1 stands when no normal exit was seen, so a crash
// can't be mistaken for one of the program's own exit codes.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Gives each test a scratch directory and a way to run the program through the shell. Runs within
// one test share the data directory, so what an earlier run stored is what the next one finds;
// several tests depend on that.
class Binary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's files.
    // Process ids get reused, so a directory left by an earlier process is removed before the new
    // one is made.
    dir_ = fs::temp_directory_path() / ("tagalong-bin-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file that can't be opened reads as an empty string, not as an error. Callers that compare
  // contents therefore check first that the saved copy isn't empty.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Arguments are the test's own; the data directory is always the test's. The game speaks Russian
  // unless the test chooses, whatever the machine's locale.
  Outcome Start(const std::string& args, const std::string& runner = "") {
    return Run(runner, "--headless " + Pinned(args));
  }
  // The check is a plain substring search, so a test that passes --language anywhere in its
  // arguments gets no default. For example, "--seed 7" becomes "--language ru --seed 7".
  static std::string Pinned(const std::string& args) {
    return args.find("--language") == std::string::npos ? "--language ru " + args : args;
  }
  // The program without --headless, under a time limit (status 124 when it ran out).
  Outcome StartWindowed(const std::string& environment, const std::string& args) {
    // env applies its -u removals before its assignments, so a test can put back a variable that
    // was just removed, such as SDL_VIDEODRIVER.
    return Run(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy " + environment + " timeout 60",
        Pinned(args));
  }
  // The runner goes in front of the program and may set variables, limits or another user. The
  // args are pasted into the shell line as they are, so callers must put single quotes around
  // paths and URLs themselves. The shell opens the redirections before the runner starts, and each
  // run overwrites out and err, which is why both are read back here at once.
  Outcome Run(const std::string& runner, const std::string& args) {
    const std::string cmd = runner + " '" + TAGALONG_BINARY + "' --data-dir '" + (dir_ / "data").string() + "' " +
                            args + " >'" + (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "' </dev/null";
    const int raw = std::system(cmd.c_str());
    Outcome r;
    // std::system returns a wait status, not an exit code: an exit with 2 arrives as 512 on Linux
    // and has to be unpacked.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir_ / "out");
    r.err = Slurp(dir_ / "err");
    return r;
  }
  // A loopback address makes the connectivity check fail without depending on the machine's real
  // network.
  std::string Offline() const { return "--connectivity-url '" + tg::testing::UnusedLoopbackUrl("/ping") + "'"; }

  // Only the data subdirectory is handed to the game. Scripts, settings and captured output sit
  // beside it, so a listing of data shows just what the game left there.
  fs::path dir_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Binary, HelpAndVersion) {
  Outcome help = Start("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Has(help.out, "--connectivity-url"));
  Outcome version = Start("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(Has(version.out, "tagalong " TAGALONG_VERSION));
}

TEST_F(Binary, MalformedOptionsStopWithOneLine) {
  for (const std::string args : {"--no-such-option", "--seed x", "--settings '/nonexistent/settings.json'",
                                 "--connectivity-url 'ftp://example.com/'"}) {
    Outcome r = Start(args);
    // In these tests status 2 means that the input was refused, 1 that the run itself failed, and
    // 3 that another process holds the data directory.
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_TRUE(r.out.empty()) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    // rfind with position 0 can match only at the start, so this is a prefix test that doesn't
    // scan the whole text.
    EXPECT_EQ(r.err.rfind("tagalong: ", 0), 0u) << args << ": " << r.err;
  }
}

TEST_F(Binary, HostileFilesStopWithOneShortLine) {
  // The doubled backslashes put JSON escapes in the file, not raw bytes. Once parsed, the value
  // holds a NUL, an escape character and a newline, and the message must print them in escaped
  // form to stay on one line and leave the terminal alone.
  std::ofstream(dir_ / "nul.json") << std::string("{\"social_group_url\": \"x\\u0000\\u001b[2J\\nno\"}");
  // 3 << 20 is 3145728 characters, three times the 1 MiB limit. The bound of 400 bytes below then
  // also shows that the message doesn't echo the content.
  std::ofstream(dir_ / "big.json") << "{\"rewarded_ad_unit_id\": \"" << std::string(3 << 20, 'x') << "\"}";
  const std::string d = "'" + dir_.string() + "'";
  const struct {
    std::string args;
    const char* says;
  } cases[] = {
      {"--settings " + d, "is a directory"},
      {"--script " + d, "is a directory"},
      {"--settings '" + (dir_ / "nul.json").string() + "'", "\"x\\x00\\x1b[2J\\nno\""},
      {"--settings '" + (dir_ / "big.json").string() + "'", "is larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    Outcome r = Start(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_TRUE(Has(r.err, c.says)) << c.args << ": " << r.err;
    EXPECT_LT(r.err.size(), 400u) << c.args;
    EXPECT_FALSE(Has(r.err, "\x1b")) << c.args;
  }
}

// The three runs build on each other through the data directory: the first only shows the consent
// panel, the second accepts it, and the third finds the consent stored and gets past it.
TEST_F(Binary, FirstLaunchThenConsentThenMenu) {
  Outcome first = Start(Offline());
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(Has(first.out, "GDPRPanel")) << first.out;
  EXPECT_TRUE(Has(first.out, "\"Принять\"")) << first.out;

  Outcome offline = Start(Offline() + " --press AcceptButton");
  EXPECT_EQ(offline.status, 0);
  EXPECT_FALSE(Has(offline.out, "GDPRPanel")) << offline.out;
  EXPECT_TRUE(Has(offline.out, "NoInternetConnectionPanel")) << offline.out;
  EXPECT_TRUE(Has(offline.out, "LoadingPanel")) << offline.out;

  tg::testing::LoopbackHttpServer server(200, "ok");
  Outcome online = Start("--connectivity-url '" + server.url("/ping") + "'");
  EXPECT_EQ(online.status, 0);
  EXPECT_FALSE(Has(online.out, "LoadingPanel")) << online.out;
  EXPECT_FALSE(Has(online.out, "NoInternetConnectionPanel")) << online.out;
  EXPECT_TRUE(Has(online.out, "PlayButton")) << online.out;
  // The two earlier runs used the unused address, so the single request belongs to the last run:
  // one successful check is enough to reach the menu.
  EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(Binary, CorruptProgressIsKeptAsideAndTheGameStartsFresh) {
  // A SQLite file begins with a fixed text header, so a block of one repeated byte can't be taken
  // for a database.
  const std::string garbage(4096, '\x5a');
  std::ofstream(dir_ / "data" / "progress.db", std::ios::binary) << garbage;
  Outcome r = Start(Offline());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Has(r.out, "GDPRPanel")) << r.out;
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "data"))
    if (Has(entry.path().filename().string(), "progress.db.corrupt-")) {
      ++kept;
      EXPECT_EQ(Slurp(entry.path()), garbage);
    }
  // Exactly one copy, equal byte for byte to the damaged file, shows that the data was moved aside
  // rather than overwritten or copied repeatedly.
  EXPECT_EQ(kept, 1);
}

TEST_F(Binary, HeadlessRunsEndWithTheScreenAndFailuresGoToStderr) {
  Outcome first = Start(Offline());
  EXPECT_TRUE(Has(first.out, "--press AcceptButton --connectivity-url")) << first.out;

  // Presses run in order and the first failure ends them, so AcceptButton is not reached and no
  // consent is stored. The two scripts below rely on that: they share the data directory and
  // expect GDPRPanel to be up still.
  Outcome badPress = Start(Offline() + " --press NoSuchButton --press AcceptButton");
  EXPECT_EQ(badPress.status, 1);
  EXPECT_TRUE(Has(badPress.err, "cannot press: no shown, enabled button \"NoSuchButton\"")) << badPress.err;
  EXPECT_FALSE(Has(badPress.out, "Pressed AcceptButton")) << badPress.out;
  EXPECT_TRUE(Has(badPress.out, "What the screen shows:")) << badPress.out;

  std::ofstream(dir_ / "ok.script") << "settle\nshown GDPRPanel\n";
  Outcome script = Start(Offline() + " --script '" + (dir_ / "ok.script").string() + "'");
  EXPECT_EQ(script.status, 0);
  // The newline inside the expected text ties the two together: the screen listing has to follow
  // the script's last answer directly.
  EXPECT_TRUE(Has(script.out, "shown GDPRPanel = yes\nWhat the screen shows:\n")) << script.out;
  EXPECT_TRUE(script.err.empty()) << script.err;

  std::ofstream(dir_ / "bad.script") << "settle\npress PlayButton\nshown GDPRPanel\n";
  Outcome failed = Start(Offline() + " --script '" + (dir_ / "bad.script").string() + "'");
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(Has(failed.err, "line 2: \"PlayButton\" is covered by Canvas/GDPRPanel")) << failed.err;
  EXPECT_FALSE(Has(failed.out, "line 2")) << failed.out;
  EXPECT_FALSE(Has(failed.out, "shown GDPRPanel")) << failed.out;
  EXPECT_TRUE(Has(failed.out, "What the screen shows:")) << failed.out;
}

// The scene loads at the first frame: a script may be over before it, and still ends as documented,
// with what it stored kept.
TEST_F(Binary, ScriptsThatEndBeforeTheFirstFrameEndWithTheirStatus) {
  const struct {
    const char* name;
    const char* script;
    int status;
    const char* says;  // on stderr; empty: nothing there
    int32_t balance;   // read back by the next run; -1: not looked at
  } cases[] = {
      {"empty", "", 0, "", -1},
      {"only comments", "# nothing to do\n\n   # still nothing\n", 0, "", -1},
      {"quit first", "quit\nshown GDPRPanel\n", 0, "", -1},
      {"failing first", "press PlayButton\nshown GDPRPanel\n", 1, "line 1: no scene is loaded", -1},
      {"failing after comments", "# first\ntext Title\n", 1, "line 2: no text element \"Title\"", -1},
      {"setpref, then quit", "setpref Balance 500\nquit\n", 0, "", 500},
      {"setpref, then the end", "setpref Balance 501\n", 0, "", 501},
      {"setpref, then a failure", "setpref Balance 502\npress PlayButton\n", 1, "line 2: ", 502},
      {"malformed after quit", "quit\nbogus\n", 2, ":2: unknown command \"bogus\"", -1},
  };
  // Every case rewrites this one file, so the command line can be built once and used for the
  // follow-up runs too.
  const fs::path script = dir_ / "case.script";
  const std::string run = Offline() + " --script '" + script.string() + "'";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh data directory keeps a balance stored by one case from being read in the next.
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    std::ofstream(script, std::ios::trunc) << c.script;
    Outcome r = Start(run);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.says) {
      EXPECT_TRUE(Has(r.err, c.says)) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    } else {
      EXPECT_TRUE(r.err.empty()) << r.err;
    }
    EXPECT_FALSE(Has(r.out, "shown GDPRPanel")) << "nothing after the end runs: " << r.out;
    // Only a script that can't be parsed ends without the screen listing. The malformed case has
    // its bad line after quit and still gets status 2, so the whole script is checked before its
    // first command runs.
    EXPECT_EQ(Has(r.out, "What the screen shows:"), c.status != 2) << r.out;
    if (c.balance >= 0) {
      std::ofstream(script, std::ios::trunc) << "pref Balance\n";
      Outcome next = Start(run);
      EXPECT_TRUE(Has(next.out, "pref Balance = " + std::to_string(c.balance) + "\n")) << next.out << next.err;
    }
  }
}

TEST_F(Binary, WithoutADisplayTheWindowedGameStopsAndSaysWhy) {
  Outcome r = StartWindowed("", Offline());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "tagalong: no display, the window cannot be seen; try --headless")) << r.err;

  // The offscreen driver chosen on purpose still runs.
  std::ofstream(dir_ / "quit.script") << "settle\nshown GDPRPanel\nquit\n";
  // The quit at the end of the script lets the run finish by itself; a run that hung would be
  // stopped after 60 seconds and report 124 instead of 0.
  Outcome offscreen =
      StartWindowed("SDL_VIDEODRIVER=offscreen", Offline() + " --script '" + (dir_ / "quit.script").string() + "'");
  EXPECT_EQ(offscreen.status, 0) << offscreen.err;
  EXPECT_TRUE(Has(offscreen.out, "shown GDPRPanel = yes")) << offscreen.out;
}

// Permission bits do not bind root: as root, the game runs as nobody and owns its data directory.
std::string AsOrdinaryUser(const fs::path& dataDir) {
  // An empty runner leaves the command as it is, since an ordinary user is already bound by the
  // permission bits.
  if (::geteuid() != 0) return "";
  // The change covers the directory alone, not its contents, so it must come before the first run,
  // while the directory is empty. Files created later belong to the user the game runs as.
  [[maybe_unused]] const int rc = ::chown(dataDir.c_str(), 65534, 65534);
  return "setpriv --reuid=65534 --regid=65534 --clear-groups";
}

TEST_F(Binary, GoodProgressThatCannotBeWrittenIsKeptAndSaidSo) {
  const fs::path data = dir_ / "data";
  const std::string user = AsOrdinaryUser(data);
  ASSERT_EQ(Start(Offline() + " --press AcceptButton", user).status, 0);
  const fs::path db = data / "progress.db";
  const std::string saved = Slurp(db);
  ASSERT_FALSE(saved.empty());
  // Directory iteration has no defined order, so the names are sorted to let two listings be
  // compared directly.
  auto files = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files();

  // A read-only data directory: consent is remembered, nothing is written.
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
  Outcome readOnly = Start(Offline(), user);
  // Write access comes back before the checks, so the next steps and the removal in TearDown work
  // whatever the checks find. During the run the execute bit had to stay, because without it
  // progress.db couldn't be opened inside the directory at all.
  fs::permissions(data, fs::perms::owner_all);
  EXPECT_EQ(readOnly.status, 0);
  EXPECT_FALSE(Has(readOnly.out, "GDPRPanel")) << readOnly.out;
  EXPECT_TRUE(Has(readOnly.out, "NoInternetConnectionPanel")) << readOnly.out;
  EXPECT_TRUE(Has(readOnly.err, "progress will not be saved")) << readOnly.err;
  EXPECT_EQ(std::count(readOnly.err.begin(), readOnly.err.end(), '\n'), 1) << readOnly.err;

  // A file its owner may not even read: left where it is, the session runs from memory.
  fs::permissions(db, fs::perms::none);
  Outcome unreadable = Start(Offline(), user);
  // The test reads the file itself below. Without this, an ordinary user would get an empty string
  // there and the comparison would fail for the wrong reason.
  fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(unreadable.status, 0);
  EXPECT_TRUE(Has(unreadable.err, "progress will not be saved")) << unreadable.err;
  EXPECT_TRUE(Has(unreadable.err, "Permission denied")) << unreadable.err;
  // An identical list of names means that the unreadable file was not treated as corrupt: no copy
  // was set aside and no replacement was created.
  EXPECT_EQ(files(), before);
  EXPECT_EQ(Slurp(db), saved);

  // Once it may be written again, the progress is all there.
  Outcome again = Start(Offline(), user);
  EXPECT_FALSE(Has(again.out, "GDPRPanel")) << again.out;
  EXPECT_TRUE(again.err.empty()) << again.err;
}

TEST_F(Binary, ASecondCopyOnTheSameDataDirectoryStopsAndSaysSo) {
  ASSERT_EQ(Start(Offline() + " --press AcceptButton").status, 0);
  const std::string saved = Slurp(dir_ / "data" / "progress.db");
  {
    // The lock is taken only after the first run has ended, and its scope ends before the last one
    // starts. Held any longer, it would turn that run away too.
    const tg::DataDirLock running(dir_ / "data");  // as a running copy holds it
    ASSERT_EQ(running.state(), tg::DataDirLock::State::Held);
    Outcome second = Start(Offline());
    EXPECT_EQ(second.status, 3);
    // The test process itself holds the lock, so the message has to name the test's own process
    // id.
    EXPECT_TRUE(Has(second.err, "another copy of the game (process " + std::to_string(::getpid()) + ")")) << second.err;
    EXPECT_TRUE(second.out.empty()) << second.out;
    EXPECT_EQ(Slurp(dir_ / "data" / "progress.db"), saved);
  }
  Outcome after = Start(Offline());
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(after.err.empty()) << after.err;
}

// A file size limit reached in play: the game says so once, keeps playing and ends normally.
TEST_F(Binary, AFileSizeLimitReachedInPlayIsSaidAndTheGameGoesOn) {
  ASSERT_EQ(Start(Offline() + " --press AcceptButton").status, 0);
  std::ofstream script(dir_ / "fill.script");
  // Each value gets a frame of its own, so the writes are spread over play instead of arriving
  // together. For i = 3 the lines are "setpref Filler3 3" and "frames 1".
  for (int i = 0; i < 40; ++i) script << "setpref Filler" << i << " " << i << "\nframes 1\n";
  // Closing flushes the stream; otherwise the game could read a script whose end is still in the
  // buffer.
  script.close();
  // Room for the store and its shared-memory file, not for forty commits' worth of log.
  Outcome r = Start(Offline() + " --script '" + (dir_ / "fill.script").string() + "'", "prlimit --fsize=49152");
  // The limit applies to each file. With SQLite's default pages of 4096 bytes, a log has a 32-byte
  // header and 4120 bytes per page written: 11 pages take 45352 bytes and fit in 49152, while 12
  // take 49472 and don't. Passing the limit raises SIGXFSZ, which ends a process by default, so
  // status 0 also shows that the game survives the signal.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;  // the failure, and what was lost at exit
  EXPECT_TRUE(Has(r.err, "progress is not being saved")) << r.err;
  EXPECT_TRUE(Has(r.err, "File too large")) << r.err;
  EXPECT_TRUE(Has(r.out, "Прогресс не сохраняется: нет места на диске")) << r.out;
}

// The gallery's screens, each as the texts it shows: the gallery script with a `screen` after every
// screenshot (skipped headless), run against a server that answers the connectivity check.
std::vector<std::vector<std::string>> GalleryScreens(const std::string& out) {
  std::vector<std::vector<std::string>> screens;
  std::istringstream lines(out);
  bool reading = false;
  for (std::string line; std::getline(lines, line);) {
    // Each screenshot line opens a new group, and quoted texts are collected into it until the
    // next one. Whatever comes before the first screenshot is ignored.
    if (line.rfind("screenshot ", 0) == 0) {
      screens.emplace_back();
      reading = true;
    } else if (reading && line.find('"') != std::string::npos) {
      // The text runs from the first quote to the last, so quotes inside it are kept: a line
      // ending in "say "hi"" gives say "hi". A line with a single quote has both positions equal
      // and is skipped.
      const size_t from = line.find('"'), to = line.rfind('"');
      if (to > from) screens.back().push_back(line.substr(from + 1, to - from - 1));
    }
  }
  return screens;
}

TEST_F(Binary, EveryGalleryScreenSpeaksTheChosenLanguage) {
  using tagalong::testing::HasCyrillic, tagalong::testing::KeptInRussian;
  std::ifstream in(TAGALONG_ASSET_DIR "/../examples/gallery.script");
  ASSERT_TRUE(in);
  std::ofstream script(dir_ / "gallery.script");
  int shots = 0;
  for (std::string line; std::getline(in, line);) {
    script << line << "\n";
    if (line.rfind("screenshot ", 0) == 0) script << "screen\n", ++shots;
  }
  script.close();
  // Guards against a gallery script that has lost its screenshots, with which the loops below
  // would check next to nothing.
  ASSERT_GT(shots, 15);
  std::ofstream(dir_ / "english.json") << R"({"language": "en"})";
  tg::testing::LoopbackHttpServer server(200, "ok");

  // Together the cases fix the precedence: the option beats the settings file, and the file beats
  // the locale. Where the option is tested, the locale names the other language, so it can't pass
  // by luck. The empty LC_ALL and LC_MESSAGES cancel values inherited from the machine.
  struct Case {
    const char* how;
    std::string environment, args;
    bool english;
  } const cases[] = {
      {"--language en", "LC_ALL=ru_RU.UTF-8", "--language en", true},
      {"--language ru", "LC_ALL=en_US.UTF-8", "--language ru", false},
      {"an English desktop", "LC_ALL= LC_MESSAGES= LANG=en_GB.UTF-8", "", true},
      {"LC_ALL over LANG", "LC_ALL=ru_RU.UTF-8 LANG=en_US.UTF-8", "", false},
      {"a German desktop", "LC_ALL=de_DE.UTF-8", "", false},
      {"the C locale", "LC_ALL=C.UTF-8", "", false},
      {"the settings file", "LC_ALL=C.UTF-8", "--settings '" + (dir_ / "english.json").string() + "'", true},
      {"the option over the file", "LC_ALL=C.UTF-8",
       "--settings '" + (dir_ / "english.json").string() + "' --language ru", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    // This calls Run directly because Start would add "--language ru" and hide what the locale and
    // the settings file decide.
    Outcome r = Run("env " + c.environment, "--headless --seed 7 --connectivity-url '" + server.url("/") + "' " +
                                                c.args + " --script '" + (dir_ / "gallery.script").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto screens = GalleryScreens(r.out);
    ASSERT_EQ(screens.size(), static_cast<size_t>(shots)) << r.out;
    // Every screen but the countdown's and the game's own (numbers only) has words to read.
    size_t worded = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
      int words = 0;
      for (const std::string& text : screens[i]) {
        if (c.english)
          EXPECT_FALSE(HasCyrillic(text)) << "screen " << i + 1 << ": " << text;
        else
          EXPECT_TRUE(HasCyrillic(text) || KeptInRussian(text)) << "screen " << i + 1 << ": " << text;
        // The two languages need different tests for a word. Cyrillic marks one in a Russian run;
        // in an English run it is any text that KeptInRussian doesn't accept, so texts allowed to
        // stay without Cyrillic don't count.
        words += c.english ? !KeptInRussian(text) : HasCyrillic(text);
      }
      worded += words > 0;
    }
    // Exactly two screens may be without words, so 20 screenshots need 18 worded ones. An equality
    // also catches words turning up on a screen that should have none.
    EXPECT_EQ(worded, screens.size() - 2);
  }
}

}  // namespace
