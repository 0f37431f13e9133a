#pragma once
// The game's settings: defaults in code, a JSON settings file and command-line options on top.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/phrases.h"

namespace tagalong {

struct GameSettings {
  std::string connectivityUrl = "https://connectivity.tagalong.example.com/ping";
  std::string privacyPolicyUrl = "https://tagalong.example.com/privacy";
  std::string ourGameFirstUrl = "https://tagalong.example.com/games/first";
  std::string ourGameSecondUrl = "https://tagalong.example.com/games/second";
  std::string socialGroupUrl = "https://tagalong.example.com/community";
  std::string interstitialAdUnitId = "tagalong-interstitial-1";
  std::string rewardedAdUnitId = "tagalong-rewarded-1";
  // The ad server; empty: the built-in house ads.
  std::string adsUrl;
  // Every ad load fails (--ads off).
  bool adsOff = false;
  // Chosen by --language or the settings file; unset, the system's.
  std::optional<Language> language;
};

// A settings file or option that cannot be used; what() is the one line shown to the user.
struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Longest accepted values: far above any real address or ad unit id, far below what would hurt.
inline constexpr size_t kMaxAddressBytes = 2048;
inline constexpr size_t kMaxAdUnitIdBytes = 256;

// Reads a JSON object of settings over `settings`; unknown keys and wrong types are errors, named
// with fileName. A file larger than kMaxInputFileBytes, or a directory, is refused unread.
void ParseSettings(const std::string& text, const std::string& fileName, GameSettings& settings);
void LoadSettingsFile(const std::filesystem::path& file, GameSettings& settings);
// Checks that every address is a web address; throws SettingsError naming the first bad one.
void ValidateSettings(const GameSettings& settings);

struct CommandLine {
  GameSettings settings;
  std::optional<std::filesystem::path> dataDir;
  std::optional<uint64_t> seed;
  bool help = false;
  bool version = false;
  std::vector<std::string> presses;  // buttons to press once start-up has settled
  std::optional<std::filesystem::path> script;
  bool headless = false;
  bool fullscreen = false;
  bool stats = false;
  int windowWidth = 540;
  int windowHeight = 960;
};

// "540x960" into its two numbers, each 64 to 8192; false when malformed.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Parses argv; settings file first, then the options over it. Throws SettingsError.
CommandLine ParseCommandLine(int argc, const char* const* argv);
std::string UsageText();

}  // namespace tagalong
