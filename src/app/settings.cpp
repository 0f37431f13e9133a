/*
 * Turns the command line and an optional JSON file into one CommandLine with checked settings.
 * ParseCommandLine walks argv and holds the options that overlap with the file in locals. It then
 * has LoadSettingsFile read the file over the built-in defaults, with ParseSettings storing each
 * key, lays the held options over that and passes the merged result to ValidateSettings. Bad input
 * throws SettingsError, so the caller gets no half-built CommandLine.
 */
#include "app/settings.h"

#include <charconv>
#include <map>

#include <nlohmann/json.hpp>

#include "app/input_file.h"
#include "platform/core/quote.h"
#include "platform/services/browser.h"

namespace tagalong {
namespace {

// Settings-file keys and where each goes.
const std::map<std::string, std::string GameSettings::*>& FileKeys() {
  // Pointers to members let ParseSettings store a value with one assignment whatever the key.
  // Language is absent because its field is not a string. The map is built on the first call and
  // shared by later ones.
  static const std::map<std::string, std::string GameSettings::*> keys = {
      {"connectivity_url", &GameSettings::connectivityUrl},
      {"privacy_policy_url", &GameSettings::privacyPolicyUrl},
      {"our_game_first_url", &GameSettings::ourGameFirstUrl},
      {"our_game_second_url", &GameSettings::ourGameSecondUrl},
      {"social_group_url", &GameSettings::socialGroupUrl},
      {"interstitial_ad_unit_id", &GameSettings::interstitialAdUnitId},
      {"rewarded_ad_unit_id", &GameSettings::rewardedAdUnitId},
      {"ads_url", &GameSettings::adsUrl},
  };
  return keys;
}

using tg::Quoted;

}  // namespace

void ParseSettings(const std::string& text, const std::string& fileName, GameSettings& settings) {
  const std::string where = "settings file " + Quoted(fileName);
  // With exceptions off, malformed text gives a discarded value instead of a library exception, so
  // the failure can be reported as a SettingsError that names the file.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) throw SettingsError(where + " is not valid JSON");
  if (!doc.is_object()) throw SettingsError(where + " must hold a JSON object");
  // Values are stored as they are met, so when a later key throws, the earlier ones are already in
  // settings.
  for (const auto& [key, value] : doc.items()) {
    if (key == "language") {
      // The type is tested first because get<std::string>() throws the library's own exception on
      // a non-string. A number and an unknown name both end as nullopt and share the error below.
      const std::optional<Language> language =
          value.is_string() ? LanguageNamed(value.get<std::string>()) : std::nullopt;
      if (!language) throw SettingsError(where + ": \"language\" must be \"ru\" or \"en\"");
      settings.language = language;
      continue;
    }
    auto it = FileKeys().find(key);
    if (it == FileKeys().end()) throw SettingsError(where + ": unknown setting " + Quoted(key));
    if (!value.is_string()) throw SettingsError(where + ": " + Quoted(key) + " must be a string");
    // Length and address form are left to ValidateSettings, which runs once the options are in. A
    // bad connectivity_url here does no harm when --connectivity-url replaces it.
    settings.*(it->second) = value.get<std::string>();
  }
}

void LoadSettingsFile(const std::filesystem::path& file, GameSettings& settings) {
  std::string text, why;
  // The reason in why is put straight after the file name, so it has to read on as part of that
  // sentence.
  if (!ReadInputFile(file, text, why)) throw SettingsError("settings file " + Quoted(file.string()) + " " + why);
  ParseSettings(text, file.string(), settings);
}

void ValidateSettings(const GameSettings& s) {
  // ads_url may be empty (the house ads); when set it is held to what every other address is.
  const std::pair<const char*, const std::string*> addresses[] = {
      {"connectivity_url", &s.connectivityUrl},   {"privacy_policy_url", &s.privacyPolicyUrl},
      {"our_game_first_url", &s.ourGameFirstUrl}, {"our_game_second_url", &s.ourGameSecondUrl},
      {"social_group_url", &s.socialGroupUrl},    {"ads_url", &s.adsUrl},
  };
  for (const auto& [name, value] : addresses) {
    // The test compares the pointer, so it singles out the ads_url row. An empty value in another
    // row goes on to the address check.
    if (value == &s.adsUrl && value->empty()) continue;
    // Size comes before form, so IsWebAddress is handed at most kMaxAddressBytes.
    if (value->size() > kMaxAddressBytes)
      throw SettingsError(std::string(name) + " is longer than " + std::to_string(kMaxAddressBytes) +
                          " bytes: " + Quoted(*value));
    if (!tg::IsWebAddress(*value))
      throw SettingsError(std::string(name) + " is not an http or https address: " + Quoted(*value));
  }
  const std::pair<const char*, const std::string*> ids[] = {
      {"interstitial_ad_unit_id", &s.interstitialAdUnitId},
      {"rewarded_ad_unit_id", &s.rewardedAdUnitId},
  };
  for (const auto& [name, value] : ids) {
    // Ad unit ids have no form to check, only that they are not empty and not too long.
    if (value->empty()) throw SettingsError(std::string(name) + " is empty");
    if (value->size() > kMaxAdUnitIdBytes)
      throw SettingsError(std::string(name) + " is longer than " + std::to_string(kMaxAdUnitIdBytes) +
                          " bytes: " + Quoted(*value));
  }
}

std::string UsageText() {
  // The keys and the default window size are written out by hand, so a change to FileKeys or
  // CommandLine has to be repeated here.
  return "Usage: tagalong [options]\n"
         "       tagalong simulate [--games N] [--player autopilot|player] [--seed S] [--out DIR]\n"
         "                           play many games headless and report the progression\n"
         "                           (tagalong simulate --help)\n"
         "\n"
         "Options:\n"
         "  --settings FILE          read settings from a JSON file (keys: connectivity_url,\n"
         "                           privacy_policy_url, our_game_first_url, our_game_second_url,\n"
         "                           social_group_url, interstitial_ad_unit_id, rewarded_ad_unit_id,\n"
         "                           ads_url, language)\n"
         "  --data-dir DIR           keep progress in DIR (default: $XDG_DATA_HOME/tagalong or\n"
         "                           ~/.local/share/tagalong)\n"
         "  --connectivity-url URL   address of the connectivity check made at every menu load\n"
         "  --ads-url URL            ad server to fill the ads from (default: the built-in house ads)\n"
         "  --ads on|off             off: no ad ever loads\n"
         "  --language ru|en         the game's language (default: the system's; Russian unless it is\n"
         "                           English)\n"
         "  --seed N                 seed of the game's random source (repeatable runs)\n"
         "  --press NAME             headless: press the named button once start-up has settled\n"
         "                           (repeatable)\n"
         "  --script FILE            drive the game from a script (see the README)\n"
         "  --headless               run without a window: start-up, presses or the script, then\n"
         "                           print what the screen shows\n"
         "  --window WxH             window size in pixels (default 540x960)\n"
         "  --fullscreen             start in fullscreen (F11 toggles it)\n"
         "  --stats                  print frame time and draw calls once a second\n"
         "  --help                   show this help\n"
         "  --version                show the version\n";
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
  // "540x960" splits at index 3 into "540" and "960". A second x stays in the right part, where
  // the number check rejects it. With nothing after the x that part is empty and fails too.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  auto number = [](std::string_view part, int& out) {
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    // from_chars stops at the first character it cannot use, so the end test refuses trailing text
    // such as "960px". The range test also refuses negative numbers.
    return ec == std::errc() && end == part.data() + part.size() && out >= 64 && out <= 8192;
  };
  // Both numbers are read into locals, so the caller's width and height stay as they were when
  // either part is bad.
  int w = 0, h = 0;
  if (!number(std::string_view(text).substr(0, x), w) || !number(std::string_view(text).substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  // These wait until the loop is done, so an option beats the file whether it stands before or
  // after --settings.
  std::optional<std::filesystem::path> settingsFile;
  std::optional<std::string> connectivityUrl;
  std::optional<std::string> adsUrl;
  bool adsOff = false;
  std::optional<Language> language;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i past the value, so a branch must call it exactly once. The next argument is taken
    // whatever it looks like: "--press --stats" presses a button named "--stats".
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw SettingsError("option " + arg + " needs a value");
      return argv[++i];
    };
    // Help and version only set flags. Parsing and checking go on, and acting on the flags is left
    // to the caller.
    if (arg == "--help" || arg == "-h")
      cl.help = true;
    else if (arg == "--version")
      cl.version = true;
    else if (arg == "--settings")
      settingsFile = value();
    else if (arg == "--data-dir") {
      const std::string dir = value();
      if (dir.empty()) throw SettingsError("option --data-dir needs a directory");
      cl.dataDir = dir;
    } else if (arg == "--connectivity-url")
      connectivityUrl = value();
    else if (arg == "--ads-url")
      adsUrl = value();
    else if (arg == "--ads") {
      const std::string v = value();
      if (v != "on" && v != "off") throw SettingsError("option --ads needs on or off, got " + Quoted(v));
      adsOff = v == "off";
    } else if (arg == "--language") {
      const std::string v = value();
      language = LanguageNamed(v);
      if (!language) throw SettingsError("option --language needs ru or en, got " + Quoted(v));
    } else if (arg == "--press")
      cl.presses.push_back(value());
    else if (arg == "--script")
      cl.script = value();
    else if (arg == "--headless")
      cl.headless = true;
    else if (arg == "--fullscreen")
      cl.fullscreen = true;
    else if (arg == "--stats")
      cl.stats = true;
    else if (arg == "--window") {
      const std::string v = value();
      if (!ParseWindowSize(v, cl.windowWidth, cl.windowHeight))
        throw SettingsError("option --window needs WIDTHxHEIGHT from 64 to 8192, got " + Quoted(v));
    } else if (arg == "--seed") {
      const std::string v = value();
      uint64_t seed = 0;
      // An unsigned target makes from_chars refuse a minus sign, and a number past 64 bits comes
      // back as an error. The end test catches leftovers, as in "12x".
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (ec != std::errc() || end != v.data() + v.size())
        throw SettingsError("option --seed needs a whole number, got " + Quoted(v));
      cl.seed = seed;
    } else
      throw SettingsError("unknown option " + Quoted(arg) + " (see --help)");
  }
  if (settingsFile) LoadSettingsFile(*settingsFile, cl.settings);
  if (connectivityUrl) cl.settings.connectivityUrl = *connectivityUrl;
  if (adsUrl) cl.settings.adsUrl = *adsUrl;
  // Set without a condition because the settings file has no key for it. When --ads is given twice
  // the last one counts.
  cl.settings.adsOff = adsOff;
  if (language) cl.settings.language = language;
  // Must stay after the merge, so that defaults, file values and options all meet the same limits.
  ValidateSettings(cl.settings);
  return cl;
}

}  // namespace tagalong
