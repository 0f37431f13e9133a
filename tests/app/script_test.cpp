// The automation language: what it accepts, what it refuses, and how a run goes over frames.
#include "app/script.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/input_file.h"
#include "menu/startup_fixture.h"
#include "platform/core/quote.h"
#include "support/temp_dir.h"

namespace tagalong {
namespace {

// Checks the two stages of a script separately. Text is first parsed into a list of commands or
// refused with a ScriptError, and these tests need no engine. The list is then run against the
// city scene by ScriptRun, which lets the runner advance and then runs one frame, again and again
// until the runner stops. A bad line therefore throws before the first frame, while a step that
// fails during the run ends it and leaves its reason in the error stream.
TEST(ScriptParse, ReadsEveryCommand) {
  const auto commands = ParseScript(
      "# a comment line\n"
      "press AcceptButton   # trailing comment\n"
      "stick -1 0.5\n"
      "release\n"
      "wait 2.5\n"
      "frames 3\n"
      "until Canvas/MenuPanel 12\n"
      "until MenuPanel\n"
      "settle\n"
      "text TimerText\n"
      "shown LosePanel\n"
      "pref Multiplier float\n"
      "pref Balance\n"
      "screen\n"
      "screenshot out/menu.png\n"
      "autopilot on\n"
      "autopilot off\n"
      "\n"
      "ad watch 12\n"
      "ad watch\n"
      "ad close\n"
      "quit\n"
      "setpref Balance -30000\n");
  using K = ScriptCommand::Kind;
  // The text has 23 lines; the comment line and the blank one give no command, which leaves 21.
  // The indices below count commands, not lines.
  ASSERT_EQ(commands.size(), 21u);
  EXPECT_EQ(commands[0].kind, K::Press);
  EXPECT_EQ(commands[0].target, "AcceptButton");
  EXPECT_EQ(commands[0].line, 2);
  EXPECT_EQ(commands[1].x, -1.0f);
  EXPECT_EQ(commands[1].y, 0.5f);
  // There is no separate kind for release: it parses as a stick command with the stick at zero.
  EXPECT_EQ(commands[2].kind, K::Stick);
  EXPECT_EQ(commands[2].x, 0.0f);
  EXPECT_EQ(commands[3].seconds, 2.5);
  EXPECT_EQ(commands[4].frames, 3);
  EXPECT_EQ(commands[5].seconds, 12.0);
  // Without a number, until gets a limit of 30 seconds, and so does ad watch at index 17.
  EXPECT_EQ(commands[6].seconds, 30.0);
  EXPECT_TRUE(commands[10].asFloat);
  EXPECT_FALSE(commands[11].asFloat);
  EXPECT_EQ(commands[13].target, "out/menu.png");
  EXPECT_EQ(commands[14].kind, K::Autopilot);
  EXPECT_TRUE(commands[14].on);
  EXPECT_FALSE(commands[15].on);
  EXPECT_EQ(commands[16].kind, K::AdWatch);
  EXPECT_EQ(commands[16].seconds, 12.0);
  EXPECT_EQ(commands[17].seconds, 30.0);
  EXPECT_EQ(commands[18].kind, K::AdClose);
  EXPECT_EQ(commands[19].kind, K::Quit);
  // A stored value may be below zero; it is no count of frames.
  EXPECT_EQ(commands[20].kind, K::SetPref);
  EXPECT_EQ(commands[20].value, -30000);
  EXPECT_EQ(commands[20].frames, 0);
}

TEST(ScriptParse, RefusesBadLinesNamingFileAndLine) {
  // Each bad line is paired with a part of the message it must give. The number cases differ in
  // kind: 2 is out of the stick's range, nan is read as no number at all, and 1.5 is a number but
  // not a whole one.
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"jump", "unknown command \"jump\""},
      {"press", "wrong number of arguments to press"},
      {"press a b", "wrong number of arguments to press"},
      {"stick 2 0", "stick needs a number"},
      {"stick x 0", "stick needs a number"},
      {"wait -1", "wait needs a number"},
      {"wait nan", "wait needs a number"},
      {"frames 1.5", "frames needs a whole number"},
      {"pref Balance text", "pref reads int or float"},
      {"screen now", "wrong number of arguments to screen"},
      {"setpref Balance", "wrong number of arguments to setpref"},
      {"setpref Balance 1.5", "setpref stores a whole number"},
      {"clip", "wrong number of arguments to clip"},
      {"ad", "wrong number of arguments to ad"},
      {"ad skip", "ad takes watch [SECONDS] or close"},
      {"ad close now", "ad takes watch [SECONDS] or close"},
      {"ad watch soon", "ad needs a number"},
      {"autopilot", "wrong number of arguments to autopilot"},
      {"autopilot 1", "autopilot is on, player or off"},
  };
  for (const auto& c : cases) {
    try {
      ParseScript(std::string("settle\n") + c.line + "\n", "demo.script");
      ADD_FAILURE() << c.line << " was accepted";
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this tests a prefix.
      EXPECT_EQ(what.rfind("demo.script:2: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST(ScriptParse, SkipsAByteOrderMark) {
  // The mark is three bytes ahead of the first word; left in place they would become part of
  // "settle" and make it an unknown command. A hex escape in C++ takes in every hex digit that
  // follows, so the word after \xBF must not begin with one; the s ends it here.
  const auto commands = ParseScript("\xEF\xBB\xBFsettle\nquit\n");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::Settle);
}

TEST(ScriptParse, QuotesHostileLinesOnOneShortLine) {
  using namespace std::string_literals;
  // The line is a std::string because one case holds a NUL, and a plain C string would end there.
  // Control and invalid bytes must come back as visible escapes, and the line of 500,000 letters
  // must be cut down to an extract with its byte count.
  const struct {
    std::string line;
    const char* says;
  } cases[] = {
      {"jump\x1b[2J", "unknown command \"jump\\x1b[2J\""},
      {"cut\0here"s, "unknown command \"cut\\x00here\""},
      {"wait \xff\xfe", "got \"\\xff\\xfe\""},
      {std::string(500'000, 'z'), "(500000 bytes)"},
  };
  for (const auto& c : cases) {
    try {
      ParseScript(c.line + "\n", "demo.script");
      ADD_FAILURE() << tg::Quoted(c.line) << " was accepted";
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      // Holds for the 500,000-byte line too, so the message can't contain the whole of its input.
      EXPECT_LT(what.size(), 300u);
    }
  }
}

TEST(ScriptLoad, RefusesADirectoryAndAnOversizeFile) {
  tg::testing::TempDir dir;
  EXPECT_THROW(LoadScript(dir.path()), ScriptError);
  // One byte over the limit, and nothing but a comment if it were parsed, so only the size can get
  // it refused. The unnamed stream closes at the end of the statement, which puts the bytes on
  // disk before LoadScript opens the file.
  std::ofstream(dir / "big.script") << std::string(kMaxInputFileBytes + 1, '#');
  try {
    LoadScript(dir / "big.script");
    ADD_FAILURE() << "an oversize script was read";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("is larger than 1 MiB"), std::string::npos) << e.what();
  }
}

class ScriptRun : public testing::SceneFixture {
 protected:
  // Runs the script to its end, one frame between calls, like the game's loop.
  bool Run(const std::string& text, int maxFrames = 20000) {
    // A parse error is thrown out of Run instead of making it return false; false means that a
    // step failed while running.
    ScriptRunner runner(ParseScript(text), {&out, &err, nullptr});
    // Advance comes before the frame, so no extra frame follows once the script has ended. The cap
    // keeps an endless script from hanging the test.
    for (int i = 0; i < maxFrames && runner.Advance(*engine); ++i) engine->RunFrame(testing::kDt);
    return !runner.failed();
  }
  // Both streams collect text over all the Run calls of a test, and the engine keeps its state
  // between them as well.
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ScriptRun, DrivesStartUpAndPrintsWhatItIsAsked) {
  engine->scenes().Load(kCityScene);
  // The connectivity check is answered by the scripted client as soon as it is sent.
  http.RespondNext(200, "");
  ASSERT_TRUE(
      Run("settle\npress AcceptButton\nsettle\nshown MenuPanel\nshown LoadingPanel\npref Balance\n"
          "text Canvas/MenuPanel/PlayButton\nscreenshot x.png\n"))
      << out.str();
  // The whole output is compared, so it also shows that settle prints nothing and that a
  // screenshot without a window is reported as skipped but does not fail the run.
  EXPECT_EQ(out.str(),
            "pressed AcceptButton\n"
            "shown MenuPanel = yes\n"
            "shown LoadingPanel = no\n"
            "pref Balance = 60\n"
            "text Canvas/MenuPanel/PlayButton = \"ИГРАТЬ\"\n"
            "screenshot x.png skipped (no window)\n");
}

TEST_F(ScriptRun, StoresProgressAndPlaysNamedClips) {
  engine->scenes().Load(kCityScene);
  http.RespondNext(200, "");
  ASSERT_TRUE(
      Run("settle\npress AcceptButton\nsettle\nsetpref Balance 30000\npref Balance\nclip Kresh2Bonus\n"
          "frames 1\nshown Kresh2BonusPanel\n"))
      << out.str();
  EXPECT_EQ(out.str(),
            "pressed AcceptButton\n"
            "setpref Balance = 30000\n"
            "pref Balance = 30000\n"
            "clip Kresh2Bonus\n"
            "shown Kresh2BonusPanel = yes\n");
  // A second script on the same engine: its line numbers start again at 1.
  EXPECT_FALSE(Run("clip NoSuchClip\n"));
  EXPECT_EQ(err.str(), "line 1: no clip \"NoSuchClip\"\n");
}

TEST_F(ScriptRun, WaitsRunGameTimeAndFramesExactly) {
  engine->scenes().Load(kCityScene);
  engine->RunFrame(testing::kDt);
  const uint64_t frame = engine->time().frameCount;
  ASSERT_TRUE(Run("frames 5\n"));
  // Exact, with no tolerance: Advance has to ask for five frames and then stop without a sixth.
  EXPECT_EQ(engine->time().frameCount, frame + 5);
  const double time = engine->time().time;
  ASSERT_TRUE(Run("wait 1\n"));
  // Half a frame of tolerance absorbs rounding of the clock but still catches a wait that runs a
  // frame too long or too short.
  EXPECT_NEAR(engine->time().time, time + 1.0, testing::kDt / 2);
}

TEST_F(ScriptRun, AFailedStepEndsTheRunAndSaysWhy) {
  engine->scenes().Load(kCityScene);
  EXPECT_FALSE(Run("settle\npress NoSuchButton\nshown GDPRPanel\n"));
  EXPECT_EQ(err.str(), "line 2: no shown, enabled button \"NoSuchButton\"\n");
  EXPECT_EQ(out.str(), "");
  // Clears the first failure's text, which would otherwise stand in front of the next one.
  err.str("");
  EXPECT_FALSE(Run("until LosePanel 0.5\n"));
  EXPECT_NE(err.str().find("line 1: \"LosePanel\" was not shown within"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace tagalong
