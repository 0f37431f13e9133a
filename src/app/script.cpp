#include "app/script.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>

#include "app/input_file.h"
#include "app/startup_run.h"
#include "app/view_coverage.h"
#include "menu/buttons_scripts.h"
#include "persistence/safe_prefs.h"
#include "platform/anim/clip_player.h"
#include "platform/core/quote.h"
#include "platform/services/ads_client.h"
#include "platform/ui/describe.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui.h"
#include "scene/low_poly_city_demo.h"

namespace tagalong {
namespace {

constexpr double kDefaultUntilSeconds = 30.0;
constexpr double kSettleSeconds = 40.0;
// Fixed frame times add up with rounding error.
constexpr double kTimeEpsilon = 1e-6;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

using tg::Quoted;

bool ParseNumber(const std::string& word, double& out) {
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Our own ads SDK, when the run has it: the one whose ads show on screen.
tg::AdsClient* AdsOf(tg::Engine& engine) { return dynamic_cast<tg::AdsClient*>(engine.services().ads); }

}  // namespace

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& fileName) {
  using K = ScriptCommand::Kind;
  std::vector<ScriptCommand> commands;
  std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      return ScriptError(tg::Escaped(fileName) + ":" + std::to_string(lineNo) + ": " + why);
    };
    auto args = [&](size_t least, size_t most) {
      if (w.size() - 1 < least || w.size() - 1 > most) throw fail("wrong number of arguments to " + w[0]);
    };
    auto number = [&](size_t i, double lo, double hi) {
      double v = 0;
      if (!ParseNumber(w[i], v) || v < lo || v > hi)
        throw fail(w[0] + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                   Quoted(w[i]));
      return v;
    };
    ScriptCommand c{K::Quit, lineNo, {}, 0, 0, 0, 0, false};
    const std::string& verb = w[0];
    if (verb == "press" || verb == "text" || verb == "shown" || verb == "screenshot") {
      args(1, 1);
      c.kind = verb == "press" ? K::Press : verb == "text" ? K::Text : verb == "shown" ? K::Shown : K::Screenshot;
      c.target = w[1];
    } else if (verb == "stick") {
      args(2, 2);
      c.kind = K::Stick;
      c.x = static_cast<float>(number(1, -1, 1));
      c.y = static_cast<float>(number(2, -1, 1));
    } else if (verb == "release") {
      args(0, 0);
      c.kind = K::Stick;
    } else if (verb == "autopilot") {
      args(1, 1);
      if (w[1] != "on" && w[1] != "off" && w[1] != "player")
        throw fail("autopilot is on, player or off, not " + Quoted(w[1]));
      c.kind = K::Autopilot;
      c.on = w[1] != "off";
      c.player = w[1] == "player";
    } else if (verb == "wait") {
      args(1, 1);
      c.kind = K::Wait;
      c.seconds = number(1, 0, 86400);
    } else if (verb == "frames") {
      args(1, 1);
      c.kind = K::Frames;
      const double n = number(1, 0, 1e7);
      if (n != std::floor(n)) throw fail("frames needs a whole number");
      c.frames = static_cast<long>(n);
    } else if (verb == "until") {
      args(1, 2);
      c.kind = K::Until;
      c.target = w[1];
      c.seconds = w.size() > 2 ? number(2, 0, 86400) : kDefaultUntilSeconds;
    } else if (verb == "settle") {
      args(0, 0);
      c.kind = K::Settle;
    } else if (verb == "pref") {
      args(1, 2);
      c.kind = K::Pref;
      c.target = w[1];
      if (w.size() > 2 && w[2] != "int" && w[2] != "float") throw fail("pref reads int or float, not " + Quoted(w[2]));
      c.asFloat = w.size() > 2 && w[2] == "float";
    } else if (verb == "setpref") {
      args(2, 2);
      c.kind = K::SetPref;
      c.target = w[1];
      const double v = number(2, -2147483648.0, 2147483647.0);
      if (v != std::floor(v)) throw fail("setpref stores a whole number");
      c.value = static_cast<int32_t>(v);
    } else if (verb == "clip") {
      args(1, 1);
      c.kind = K::Clip;
      c.target = w[1];
    } else if (verb == "screen") {
      args(0, 0);
      c.kind = K::Screen;
    } else if (verb == "coverage") {
      args(0, 0);
      c.kind = K::Coverage;
    } else if (verb == "ad") {
      args(1, 2);
      if (w[1] == "watch") {
        c.kind = K::AdWatch;
        c.seconds = w.size() > 2 ? number(2, 0, 86400) : kDefaultUntilSeconds;
      } else if (w[1] == "close" && w.size() == 2) {
        c.kind = K::AdClose;
      } else {
        throw fail("ad takes watch [SECONDS] or close");
      }
    } else if (verb == "quit") {
      args(0, 0);
    } else {
      throw fail("unknown command " + Quoted(verb));
    }
    commands.push_back(std::move(c));
  }
  return commands;
}

std::vector<ScriptCommand> LoadScript(const std::filesystem::path& file) {
  std::string text, why;
  if (!ReadInputFile(file, text, why)) throw ScriptError("script " + Quoted(file.string()) + " " + why);
  return ParseScript(text, file.string());
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, Host host)
    : commands_(std::move(commands)), host_(std::move(host)) {}

bool ScriptRunner::Fail(const ScriptCommand& c, const std::string& message) {
  if (host_.err) *host_.err << "line " << c.line << ": " << message << "\n";
  failed_ = true;
  next_ = commands_.size();
  return false;
}

bool ScriptRunner::Advance(tg::Engine& engine) {
  if (!RunCommands(engine)) return false;
  Hold(engine);
  return true;
}

void ScriptRunner::Hold(tg::Engine& engine) {
  if (autopilotOn_) {
    if (playerBot_)
      playerBot_->Steer(engine);
    else
      autopilot_.Steer(engine);
    return;
  }
  // Every frame: a scene reload brings a new joystick.
  if (tg::Scene* scene = engine.scene()) {
    ButtonsScripts* c = FindController(*scene);
    if (c && c->Joystick)
      if (auto* stick = c->Joystick->GetComponent<tg::FixedJoystick>()) stick->SetInput(stick_);
  }
}

void ScriptRunner::ReleasePilot(tg::Engine& engine) {
  if (autopilotOn_) {
    if (playerBot_)
      playerBot_->Release(engine);
    else
      autopilot_.Release(engine);
  }
  autopilotOn_ = false;
  playerBot_.reset();
}

bool ScriptRunner::RunCommands(tg::Engine& engine) {
  using K = ScriptCommand::Kind;
  // Waits count frames' time, which goes on while an ad holds game time still.
  const double now = engine.time().realTime;
  const uint64_t frame = engine.time().frameCount;
  while (next_ < commands_.size()) {
    const ScriptCommand& c = commands_[next_];
    if (waiting_) {
      bool over = false;
      switch (c.kind) {
        case K::Wait:
          over = now + kTimeEpsilon >= waitUntilTime_;
          break;
        case K::Frames:
          over = frame >= waitUntilFrame_;
          break;
        case K::Until: {
          tg::GameObject* o = engine.scene() ? engine.scene()->Find(c.target) : nullptr;
          if (o && o->activeInHierarchy() && !engine.scenes().loadPending())
            over = true;
          else if (now + kTimeEpsilon >= waitUntilTime_)
            return Fail(c, Quoted(c.target) + " was not shown within " + std::to_string(c.seconds) + " s");
          break;
        }
        case K::AdWatch: {
          tg::AdOnScreen ad;
          if (AdsOf(engine) && AdsOf(engine)->onScreen(ad) && ad.countdownOver)
            over = true;
          else if (now + kTimeEpsilon >= waitUntilTime_)
            return Fail(c, "no ad was watched to its end within " + std::to_string(c.seconds) + " s");
          break;
        }
        case K::Settle:
          if (StartupSettled(engine))
            over = true;
          else if (now + kTimeEpsilon >= waitUntilTime_)
            return Fail(c, "start-up did not come to rest");
          break;
        default:
          over = true;
      }
      if (!over) return true;
      waiting_ = false;
      ++next_;
      continue;
    }
    switch (c.kind) {
      case K::Wait:
        waitUntilTime_ = now + c.seconds;
        break;
      case K::Frames:
        waitUntilFrame_ = frame + static_cast<uint64_t>(c.frames);
        break;
      case K::Until:
      case K::AdWatch:
        waitUntilTime_ = now + c.seconds;
        break;
      case K::Settle:
        waitUntilTime_ = now + kSettleSeconds;
        break;
      case K::Quit:
        next_ = commands_.size();
        return false;
      default:
        if (!RunInstant(engine, c)) return false;
        ++next_;
        continue;
    }
    waiting_ = true;
  }
  return false;
}

bool ScriptRunner::RunInstant(tg::Engine& engine, const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  std::ostream& out = host_.out ? *host_.out : std::cout;
  tg::Scene* scene = engine.scene();
  tg::GameObject* target = scene && !c.target.empty() ? scene->Find(c.target) : nullptr;
  switch (c.kind) {
    case K::Press: {
      std::string why;
      if (!PressButton(engine, c.target, &why)) return Fail(c, why);
      out << "pressed " << tg::Escaped(c.target) << "\n";
      return true;
    }
    case K::Stick:
      stick_ = {c.x, c.y};
      ReleasePilot(engine);
      return true;
    case K::Autopilot:
      ReleasePilot(engine);
      autopilotOn_ = c.on;
      if (c.player) playerBot_.emplace(PlayerBot::Options{.aspect = host_.aspect, .seed = host_.seed});
      stick_ = {0.0f, 0.0f};
      return true;
    case K::Text: {
      tg::Text* text = target ? target->GetComponent<tg::Text>() : nullptr;
      if (!text && target)
        if (tg::GameObject* label = scene->Find(c.target + "/Text")) text = label->GetComponent<tg::Text>();
      if (!text) return Fail(c, "no text element " + Quoted(c.target));
      out << "text " << tg::Escaped(c.target) << " = " << tg::QuotedUiText(text->text) << "\n";
      return true;
    }
    case K::Shown:
      out << "shown " << tg::Escaped(c.target) << " = " << (target && target->activeInHierarchy() ? "yes" : "no")
          << "\n";
      return true;
    case K::Pref:
      out << "pref " << tg::Escaped(c.target) << " = ";
      if (c.asFloat)
        out << SafePrefs::GetFloat(c.target, 0.0f) << "\n";
      else
        out << SafePrefs::GetInt(c.target, 0) << "\n";
      return true;
    case K::SetPref:
      SafePrefs::SetInt(c.target, c.value);
      out << "setpref " << tg::Escaped(c.target) << " = " << c.value << "\n";
      return true;
    case K::Clip: {
      ButtonsScripts* controller = scene ? FindController(*scene) : nullptr;
      auto* clips = controller ? controller->gameObject().GetComponent<tg::ClipPlayer>() : nullptr;
      if (!clips || !clips->GetClip(c.target)) return Fail(c, "no clip " + Quoted(c.target));
      clips->Play(c.target);
      out << "clip " << tg::Escaped(c.target) << "\n";
      return true;
    }
    case K::Screen:
      if (scene) out << tg::DescribeVisibleUi(*scene);
      return true;
    case K::Screenshot: {
      if (!host_.screenshot) {
        out << "screenshot " << tg::Escaped(c.target) << " skipped (no window)\n";
        return true;
      }
      std::string error;
      if (!host_.screenshot(c.target, &error)) return Fail(c, "screenshot failed: " + tg::Escaped(error));
      out << "screenshot " << tg::Escaped(c.target) << "\n";
      return true;
    }
    case K::Coverage:
      if (!host_.paint) {
        out << "coverage skipped (no window)\n";
        return true;
      }
      out << "coverage " << MeasureViewCoverage(*engine.scene(), host_.paint).Describe() << "\n";
      return true;
    case K::AdClose: {
      tg::AdsClient* ads = AdsOf(engine);
      tg::AdOnScreen ad;
      if (!ads || !ads->onScreen(ad)) return Fail(c, "no ad on screen");
      if (!ads->Close()) return Fail(c, "the ad cannot be closed yet");
      out << "closed the ad" << (ad.rewarded && !ad.countdownOver ? " before its reward" : "") << "\n";
      return true;
    }
    default:
      return true;
  }
}

}  // namespace tagalong
