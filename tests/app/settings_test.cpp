// Settings: defaults, the settings file and the command line.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/input_file.h"
#include "app/settings.h"

namespace tagalong {
namespace {

// Feeds command lines to the parser and checks either the settings that come out or the message of
// the SettingsError thrown instead. Each test of the fixture gets a directory of its own, made
// before it and removed after it; a test that needs a settings file writes it there and passes its
// path with --settings. Values come in layers: built-in defaults, then the file, then the options,
// wherever --settings stands among them. The window size test at the end needs no files and calls
// its parser directly.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture running side by side don't
    // write over each other's settings.json.
    dir_ = std::filesystem::temp_directory_path() /
           ("tagalong-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The file name is fixed, so a second call in the same test replaces the first content, and the
  // path returned earlier then leads to the new one. The unnamed stream closes at the end of its
  // statement, so the file is complete when the path is returned.
  std::string Write(const std::string& content) {
    const auto path = dir_ / "settings.json";
    std::ofstream(path) << content;
    return path.string();
  }
  static CommandLine Parse(std::vector<std::string> args) {
    // The program's name takes the first place, as in a real argv, where the options start at
    // index 1.
    args.insert(args.begin(), "tagalong");
    std::vector<const char*> argv;
    // These pointers lead into the strings of args, so args must not change or go away between
    // here and the end of the parse.
    for (auto& a : args) argv.push_back(a.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  }
  std::filesystem::path dir_;
};

TEST_F(SettingsFile, DefaultsAreUsable) {
  const CommandLine cl = Parse({});
  EXPECT_NO_THROW(ValidateSettings(cl.settings));
  EXPECT_FALSE(cl.dataDir.has_value());
  EXPECT_FALSE(cl.help);
}

TEST_F(SettingsFile, FileOverridesDefaultsAndOptionsOverrideTheFile) {
  const std::string file = Write(R"j({"connectivity_url": "http://127.0.0.1:1/file",
                                     "rewarded_ad_unit_id": "rew-from-file"})j");
  // The address option stands before --settings and must still win, so the file can't simply be
  // applied when its option is reached.
  const CommandLine cl = Parse({"--connectivity-url", "http://127.0.0.1:2/option", "--settings", file, "--data-dir",
                                "/tmp/x", "--seed", "77", "--press", "A", "--press", "B"});
  EXPECT_EQ(cl.settings.connectivityUrl, "http://127.0.0.1:2/option");
  EXPECT_EQ(cl.settings.rewardedAdUnitId, "rew-from-file");
  // Neither the file nor an option gives this one, so a file that sets some keys leaves the others
  // at their defaults.
  EXPECT_EQ(cl.settings.interstitialAdUnitId, GameSettings{}.interstitialAdUnitId);
  EXPECT_EQ(cl.dataDir, std::filesystem::path("/tmp/x"));
  EXPECT_EQ(cl.seed, 77u);
  // A repeated --press adds to the list and keeps the order given.
  EXPECT_EQ(cl.presses, (std::vector<std::string>{"A", "B"}));
}

TEST_F(SettingsFile, AdsComeFromTheHouseTheFileTheOptionOrNowhere) {
  EXPECT_EQ(Parse({}).settings.adsUrl, "");
  EXPECT_FALSE(Parse({}).settings.adsOff);
  const std::string file = Write(R"j({"ads_url": "https://ads.test/file"})j");
  EXPECT_EQ(Parse({"--settings", file}).settings.adsUrl, "https://ads.test/file");
  EXPECT_EQ(Parse({"--ads-url", "http://127.0.0.1:3/ads", "--settings", file}).settings.adsUrl,
            "http://127.0.0.1:3/ads");
  EXPECT_TRUE(Parse({"--ads", "off"}).settings.adsOff);
  // A repeated --ads doesn't add up as --press does: the last one decides.
  EXPECT_FALSE(Parse({"--ads", "off", "--ads", "on"}).settings.adsOff);
}

// Unchosen, the language is left to the system's; the option wins over the file.
TEST_F(SettingsFile, LanguageComesFromTheFileOrTheOption) {
  EXPECT_EQ(Parse({}).settings.language, std::nullopt);
  EXPECT_EQ(Parse({"--language", "en"}).settings.language, Language::English);
  const std::string file = Write(R"j({"language": "en"})j");
  EXPECT_EQ(Parse({"--settings", file}).settings.language, Language::English);
  EXPECT_EQ(Parse({"--language", "ru", "--settings", file}).settings.language, Language::Russian);
}

TEST_F(SettingsFile, BadInputIsRefusedWithAMessage) {
  // A case gives options, a file's content or both. The misspelt key "conectivity_url" is
  // deliberate: an unknown key has to be refused, since ignoring it would leave the default in
  // force without a word.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* fileContent;  // written and passed with --settings when set
    const char* messagePart;
  };
  const Case cases[] = {
      {"unknown option", {"--fullscreen-please"}, nullptr, "unknown option"},
      {"missing value", {"--data-dir"}, nullptr, "needs a value"},
      {"seed not a number", {"--seed", "12ab"}, nullptr, "whole number"},
      {"non-web connectivity address", {"--connectivity-url", "file:///etc/passwd"}, nullptr, "connectivity_url"},
      {"option-like address", {"--connectivity-url", "-oProxyCommand=x"}, nullptr, "connectivity_url"},
      {"not JSON", {}, "{not json", "not valid JSON"},
      {"not an object", {}, "[1, 2]", "JSON object"},
      {"unknown key", {}, R"j({"conectivity_url": "http://a"})j", "unknown setting"},
      {"wrong type", {}, R"j({"privacy_policy_url": 5})j", "must be a string"},
      {"bad address in file", {}, R"j({"social_group_url": "javascript:alert(1)"})j", "social_group_url"},
      {"empty ad unit", {}, R"j({"interstitial_ad_unit_id": ""})j", "interstitial_ad_unit_id"},
      {"non-web ad server", {"--ads-url", "ftp://ads.test/"}, nullptr, "ads_url"},
      {"ads neither on nor off", {"--ads", "maybe"}, nullptr, "on or off"},
      {"language neither ru nor en", {"--language", "de"}, nullptr, "ru or en"},
      {"language in the file not ru nor en", {}, R"j({"language": "english"})j", "\"language\" must be"},
      {"language in the file not a string", {}, R"j({"language": 1})j", "\"language\" must be"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // A null content means no file at all, which is different from an empty file.
    if (c.fileContent) {
      args.push_back("--settings");
      args.push_back(Write(c.fileContent));
    }
    try {
      Parse(args);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << c.what << ": " << e.what();
      // Each refusal has to fit on one line, whatever the input was.
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << c.what;
    }
  }
}

TEST_F(SettingsFile, MissingFileIsRefused) {
  // A file that was asked for by name must exist; the parser doesn't fall back to the defaults.
  EXPECT_THROW(Parse({"--settings", (dir_ / "absent.json").string()}), SettingsError);
}

// What the message says, or "" when the arguments were accepted.
std::string RefusalOf(const std::function<void()>& parse) {
  // Only a SettingsError becomes text. Another exception passes through and fails the test that
  // called.
  try {
    parse();
  } catch (const SettingsError& e) {
    return e.what();
  }
  return "";
}

TEST_F(SettingsFile, HostileInputGivesOneShortPrintableLine) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string content;
    const char* messagePart;
  } cases[] = {
      {"newline in a value", R"j({"connectivity_url": "ftp://a\nb"})j", "\"ftp://a\\nb\""},
      {"escape in a key", R"j({"\u001b[2Jx": "y"})j", "\"\\x1b[2Jx\""},
      {"NUL in a value", R"j({"social_group_url": "x\u0000tail"})j", "\"x\\x00tail\""},
      {"escape in the ad server", R"j({"ads_url": "http\u001b[2J://a"})j",
       "ads_url is not an http or https address: \"http\\x1b[2J://a\""},
      {"huge bad value", "{\"privacy_policy_url\": \"" + std::string(300'000, 'v') + "\"}", "(300000 bytes)"},
  };
  for (const auto& c : cases) {
    const std::string file = Write(c.content);
    const std::string message = RefusalOf([&] { Parse({"--settings", file}); });
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.what << ": " << message;
    EXPECT_LT(message.size(), 400u) << c.what;
    // Refuses the control codes 0 to 0x1f and 0x7f. Bytes from 0x80 up pass, as they belong to
    // UTF-8 letters; they are negative where char is signed, which is why the test for ch < 0 is
    // there.
    for (const char ch : message)
      EXPECT_TRUE(ch == 0x20 || ch < 0 || (ch > 0x20 && ch != 0x7f)) << c.what << ": " << message;
  }
}

TEST_F(SettingsFile, DirectoryOrOversizeFileIsRefusedUnread) {
  EXPECT_NE(RefusalOf([&] { Parse({"--settings", dir_.string()}); }).find("is a directory"), std::string::npos);
  // The value alone fills the limit, and the key and braces take the file over it. The value is
  // also far too long for an ad unit id, so getting the message about the file's size shows that
  // the size is checked first.
  const std::string big = Write("{\"rewarded_ad_unit_id\": \"" + std::string(kMaxInputFileBytes, 'x') + "\"}");
  EXPECT_NE(RefusalOf([&] { Parse({"--settings", big}); }).find("is larger than 1 MiB"), std::string::npos);
}

TEST_F(SettingsFile, StringsHaveLengthLimits) {
  // One byte over the limit: 257 where 256 are allowed.
  const std::string longId(kMaxAdUnitIdBytes + 1, 'i');
  // The first part has 17 characters, so with the limit of 2048 this address is 2065 bytes long
  // and is a valid one apart from its length.
  const std::string longUrl = "http://127.0.0.1/" + std::string(kMaxAddressBytes, 'p');
  // A case gives either a settings file's content or the options themselves.
  const struct {
    const char* what;
    std::string file;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"ad unit id in the file",
       "{\"interstitial_ad_unit_id\": \"" + longId + "\"}",
       {},
       "interstitial_ad_unit_id is longer than 256 bytes"},
      {"address option", "", {"--connectivity-url", longUrl}, "connectivity_url is longer than 2048 bytes"},
      {"ad server option", "", {"--ads-url", longUrl}, "ads_url is longer than 2048 bytes"},
      {"ad server in the file", "{\"ads_url\": \"" + longUrl + "\"}", {}, "ads_url is longer than 2048 bytes"},
  };
  for (const auto& c : cases) {
    // An empty file field means that the case is about its options; otherwise the content is
    // written out and only --settings is passed.
    const std::vector<std::string> args =
        c.file.empty() ? c.args : std::vector<std::string>{"--settings", Write(c.file)};
    const std::string message = RefusalOf([&] { Parse(args); });
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    EXPECT_LT(message.size(), 300u) << c.what;
  }
  // At the limit is still fine.
  EXPECT_NO_THROW(
      Parse({"--settings", Write("{\"rewarded_ad_unit_id\": \"" + std::string(kMaxAdUnitIdBytes, 'r') + "\"}")}));
  // Cutting the long address to 2048 bytes keeps its start, so it is still a valid http address,
  // now exactly at the limit.
  EXPECT_NO_THROW(Parse({"--ads-url", longUrl.substr(0, kMaxAddressBytes)}));
}

TEST_F(SettingsFile, ByteOrderMarkIsAccepted) {
  // The three bytes of the mark stand before the opening brace; the value read back shows that the
  // file was really parsed and not just tolerated.
  const CommandLine cl = Parse({"--settings", Write("\xEF\xBB\xBF{\"rewarded_ad_unit_id\": \"r\"}")});
  EXPECT_EQ(cl.settings.rewardedAdUnitId, "r");
}

TEST(WindowSize, ParsesWidthByHeight) {
  // Both ends of the range count as inside: 64x8192 is accepted, while a width of 63 or a height
  // of 8193 is not. The text must be digits, x or X, and digits, with no sign, space or anything
  // left over. "540x96O" ends in the letter O, and 99999999999 is too big for a 32-bit int.
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  const Case cases[] = {
      {"540x960", true, 540, 960}, {"1080X1920", true, 1080, 1920}, {"64x8192", true, 64, 8192},
      {"63x960", false, 0, 0},     {"540x8193", false, 0, 0},       {"540", false, 0, 0},
      {"x960", false, 0, 0},       {"540x", false, 0, 0},           {"540x960x2", false, 0, 0},
      {" 540x960", false, 0, 0},   {"540 x960", false, 0, 0},       {"-540x960", false, 0, 0},
      {"+540x960", false, 0, 0},   {"540x96O", false, 0, 0},        {"99999999999x960", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    // A size that can't be parsed, so that a failed call which still wrote to w or h would be
    // noticed. For "540x" this means that the good width must not be stored before the height has
    // been read.
    int w = -1, h = -1;
    EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    } else {
      EXPECT_EQ(w, -1) << "left alone on failure: " << c.text;
    }
  }
}

}  // namespace
}  // namespace tagalong
