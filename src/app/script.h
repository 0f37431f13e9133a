#pragma once
// The automation language of `tagalong --script FILE`: one command a line, `#` starts a comment.
//
//   press NAME|PATH        press a shown, enabled button at its centre (fails the script if there is
//                          none, if something covers it or if the name means several)
//   stick X Y              hold the joystick at X, Y (each -1..1) until the next stick command
//   release                let the joystick go (stick 0 0)
//   autopilot on|off       steer toward the nearest pedestrian still to meet (see Autopilot);
//                          stick and release switch it off
//   autopilot player       steer as a person watching the screen does (see PlayerBot)
//   wait SECONDS           run that many seconds of frames (game time stands still under an ad)
//   frames N               run N frames
//   until NAME|PATH [S]    run until the object is shown, at most S seconds (default 30)
//   settle                 run until start-up has come to rest (consent, no internet or the menu)
//   text NAME|PATH         print the text of a text element, or of its "Text" child
//   shown NAME|PATH        print whether the object is shown
//   pref KEY [int|float]   print a stored progress value (default int)
//   setpref KEY N          store an integer progress value (for galleries and demos)
//   clip NAME              play one of the controller's named clips
//   screen                 print every shown UI element
//   screenshot FILE        save a PNG of the window (skipped without a window)
//   coverage               print what the window shows of the game (see ViewCoverage; skipped
//                          without a window)
//   ad watch [S]           run until an ad is on screen and its countdown is over, at most S seconds
//   ad close               close the ad on screen, as its close control does
//   quit                   end the run here
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/player_bot.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace tagalong {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScriptCommand {
  enum class Kind {
    Press,
    Stick,
    Autopilot,
    Wait,
    Frames,
    Until,
    Settle,
    Text,
    Shown,
    Pref,
    SetPref,
    Clip,
    Screen,
    Screenshot,
    Coverage,
    Quit,
    AdWatch,
    AdClose
  };
  Kind kind;
  int line = 0;
  std::string target;  // name, path, key or file
  float x = 0.0f, y = 0.0f;
  double seconds = 0.0;
  long frames = 0;
  int32_t value = 0;  // what setpref stores
  bool asFloat = false;
  bool on = false;      // autopilot
  bool player = false;  // autopilot player
};

// Parses a script (a leading byte-order mark is skipped); throws ScriptError ("FILE:LINE: ...") on
// the first bad line. LoadScript refuses a directory or a file larger than kMaxInputFileBytes.
std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& fileName = "script");
std::vector<ScriptCommand> LoadScript(const std::filesystem::path& file);

// Runs a script against the engine frame by frame. The caller runs the frames: before each one it
// asks Advance() what to do; false means the script is over.
class ScriptRunner {
 public:
  struct Host {
    std::ostream* out = nullptr;  // what the commands print
    std::ostream* err = nullptr;  // why a command failed
    // Saves a screenshot of the last frame drawn; null without a window.
    std::function<bool(const std::string& file, std::string* error)> screenshot;
    // Draws the window's view in flat ids, for `coverage`; null without a window.
    std::function<tg::IdPicture(const tg::IdOf& idOf)> paint = nullptr;
    float aspect = 540.0f / 960.0f;  // of the screen the player bot looks at
    uint32_t seed = 1;               // of the player bot's hand
  };

  ScriptRunner(std::vector<ScriptCommand> commands, Host host);

  // Runs every command that takes no time, up to one that needs frames to run; false when done.
  // A failed command prints "line N: ..." on err and ends the script with failed() set.
  bool Advance(tg::Engine& engine);
  bool failed() const { return failed_; }

 private:
  bool RunCommands(tg::Engine& engine);
  // Sets the joystick for the coming frame: the held stick, or the autopilot's.
  void Hold(tg::Engine& engine);
  void ReleasePilot(tg::Engine& engine);
  bool Fail(const ScriptCommand& c, const std::string& message);
  bool RunInstant(tg::Engine& engine, const ScriptCommand& c);

  std::vector<ScriptCommand> commands_;
  Host host_;
  size_t next_ = 0;
  bool failed_ = false;
  // The command that is taking frames, and when it ends.
  bool waiting_ = false;
  double waitUntilTime_ = 0.0;
  uint64_t waitUntilFrame_ = 0;
  tg::Vec2 stick_{0.0f, 0.0f};
  bool autopilotOn_ = false;
  Autopilot autopilot_;
  std::optional<PlayerBot> playerBot_;  // set while `autopilot player` steers
};

}  // namespace tagalong
