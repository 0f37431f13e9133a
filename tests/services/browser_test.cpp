/*
 * Checks which strings count as web addresses, that the recording browser sorts addresses into
 * opened and refused, and how the system browser starts, counts and reaps opener processes. The
 * process tests write small shell scripts into a temporary directory, hand their paths to the
 * browser and learn what happened from files the scripts leave there. Those scripts write under a
 * temporary name and rename at the end, so a waiting test can take the file's existence as proof
 * that it is complete. Openers are collected by polling, because reaping does not wait for them.
 */
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/services/browser.h"
#include "platform/services/recording_browser.h"
#include "platform/services/system_browser.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(IsWebAddress, AcceptsHttpAndHttpsWithAHostOnly) {
  struct Case {
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://example.com", true},
      {"http://example.com/", true},
      {"HTTPS://Example.COM/Path", true},
      {"hTtP://example.com", true},
      {"https://example.com:8443/a/b?q=1&r=%D1%85#top", true},
      {"https://user:pw@example.com/", true},
      {"http://127.0.0.1:8080/ping", true},
      {"http://[::1]:8080/", true},
      {"https://example.com/?q=$(id);`id`|x", true},  // harmless: no shell ever sees it
      {"https://e.x/" + std::string(2048 - 12, 'a'), true},

      {"https://e.x/" + std::string(2048 - 11, 'a'), false},  // 2049 characters
      {"", false},
      {"-x", false},
      {"--help https://example.com", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com/", false},
      {"mailto:a@example.com", false},
      {"example.com", false},
      {"//example.com", false},
      {"http:/example.com", false},
      {"https:example.com", false},
      {"http://", false},
      {"https:///path", false},
      {"http://?q", false},
      {"http://#frag", false},
      {"http://user@/", false},
      {"http://:80/", false},
      {"http://example.com:8o/", false},
      {"http://[::1/", false},
      {"http://[]/", false},
      {"https://example.com/a b", false},
      {" https://example.com", false},
      {"https://example.com\n", false},
      {"https://example.com/\r\nX: y", false},
      {"https://example.com/\t", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/\x7f", false},
      {"https://пример.рф/", false},  // non-ASCII must come percent-encoded
      {"https://example.com/х", false},
  };
  // The quotes in the message make a leading blank or a trailing line break visible when a case
  // fails.
  for (const Case& c : cases) EXPECT_EQ(tg::IsWebAddress(c.url), c.accepted) << '"' << c.url << '"';
}

TEST(RecordingBrowser, RecordsWhatItOpensAndRefusesWhatTheSystemBrowserWould) {
  tg::RecordingBrowser browser;
  EXPECT_TRUE(browser.Open("https://example.com/shop"));
  EXPECT_FALSE(browser.Open("file:///etc/passwd"));
  EXPECT_FALSE(browser.Open("-x"));
  EXPECT_EQ(browser.opened(), std::vector<std::string>{"https://example.com/shop"});
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(browser.refused(), (std::vector<std::string>{"file:///etc/passwd", "-x"}));
}

// A file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WaitForFile(const fs::path& p) {
  // Sleeps at most 5000 times for 1 ms, so it gives up after five seconds or a little more. The
  // check after the loop still counts a file that appears during the last sleep.
  for (int i = 0; i < 5000 && !fs::exists(p); ++i) std::this_thread::sleep_for(1ms);
  return fs::exists(p);
}

// Reaps until nothing is left; false if an opener is still running after a while.
bool ReapAll(tg::SystemBrowser& browser) {
  for (int i = 0; i < 5000 && browser.running() > 0; ++i) {
    // Reaping collects only openers that have already ended, so it has to be repeated. The count
    // is read again before sleeping to return at once when the last one is gone.
    browser.ReapFinished();
    if (browser.running() > 0) std::this_thread::sleep_for(1ms);
  }
  return browser.running() == 0;
}

class SystemBrowserTest : public ::testing::Test {
 protected:
  // An opener that writes its argument count and arguments, one per line, then exits.
  fs::path MakeOpener() {
    const fs::path opener = dir_ / "opener";
    // printf reuses its format for each argument, so the count and every argument get their own
    // line: one address gives "1", then the address. The mv stays within one directory and is
    // therefore a rename, which makes args appear whole or not at all.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << (dir_ / "args.tmp").string() << "'\n"
                          << "mv '" << (dir_ / "args.tmp").string() << "' '" << args().string() << "'\n";
    // The temporary stream above is closed by now. A script still open for writing could not be
    // executed.
    fs::permissions(opener, fs::perms::owner_all);
    return opener;
  }
  fs::path args() const { return dir_ / "args"; }

  tg::testing::TempDir dir_;
};

TEST_F(SystemBrowserTest, StartsTheOpenerWithTheAddressAsItsOnlyArgument) {
  tg::SystemBrowser browser(MakeOpener().string());
  // ${IFS} stands for a blank, which IsWebAddress would reject. A shell that evaluated this string
  // would run touch in up to three ways and leave a file named pwned.
  const std::string url = "https://example.com/?q=$(touch${IFS}pwned)&x=`touch${IFS}pwned`;touch${IFS}pwned";
  ASSERT_TRUE(tg::IsWebAddress(url));
  ASSERT_TRUE(browser.Open(url));
  ASSERT_TRUE(WaitForFile(args()));
  EXPECT_EQ(Slurp(args()), "1\n" + url + "\n");
  // A command run by a shell would create the file in its working directory, hence the relative
  // path.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
  EXPECT_TRUE(ReapAll(browser));
}

TEST_F(SystemBrowserTest, RefusesAnythingButAWebAddressWithoutStartingAnything) {
  tg::SystemBrowser browser(MakeOpener().string());
  for (const char* url : {"-x", "--version", "javascript:alert(1)", "file:///etc/passwd", "https://a b", ""})
    EXPECT_FALSE(browser.Open(url)) << url;
  EXPECT_EQ(browser.running(), 0u);
  // There is no event to wait for when nothing should happen, so a wrongly started opener gets 50
  // ms to leave its file.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(fs::exists(args()));
}

TEST_F(SystemBrowserTest, MissingOpenerIsReportedAsNotStarted) {
  // One opener is given as a path, the other as a bare name that has to be looked up in PATH. In
  // both cases Open itself must notice the failed start, since it returns false and counts nothing
  // as running.
  tg::SystemBrowser missing((dir_ / "no-such-opener").string());
  EXPECT_FALSE(missing.Open("https://example.com"));
  tg::SystemBrowser notInPath("tagalong-no-such-opener-anywhere");
  EXPECT_FALSE(notInPath.Open("https://example.com"));
  EXPECT_EQ(missing.running() + notInPath.running(), 0u);
}

TEST_F(SystemBrowserTest, FinishedOpenersAreReapedAndRunningOnesNeverWaitedFor) {
  {
    tg::SystemBrowser browser("true");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(browser.Open("https://example.com/" + std::to_string(i)));
    EXPECT_TRUE(ReapAll(browser));
  }

  // An opener that lingers, like a browser started in the foreground.
  const fs::path lingering = dir_ / "lingering";
  const fs::path pidFile = dir_ / "pid";
  // exec replaces the shell with sleep under the same process id, so the id written to the file is
  // that of the lingering process itself.
  std::ofstream(lingering) << "#!/bin/sh\necho $$ > '" << pidFile.string() << ".tmp'\nmv '" << pidFile.string()
                           << ".tmp' '" << pidFile.string() << "'\nexec sleep 30\n";
  fs::permissions(lingering, fs::perms::owner_all);
  {
    tg::SystemBrowser browser(lingering.string());
    ASSERT_TRUE(browser.Open("https://example.com/"));
    ASSERT_TRUE(WaitForFile(pidFile));
    // Must return although the opener still runs, and must keep counting it.
    browser.ReapFinished();
    EXPECT_EQ(browser.running(), 1u);
  }
  // The destructor returned with the opener still alive.
  const pid_t pid = std::stoi(Slurp(pidFile));
  // Signal 0 delivers nothing and only tests whether the process exists.
  EXPECT_EQ(::kill(pid, 0), 0);
  ::kill(pid, SIGTERM);
  // waitpid succeeds only for a child nobody has reaped yet, so this also shows that the
  // destructor left it alone.
  EXPECT_EQ(::waitpid(pid, nullptr, 0), pid);
}

}  // namespace
