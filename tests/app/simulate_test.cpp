// The progression report: short simulations over the real scene and store, whose table must add up
// to what the store holds afterwards; and the command line and the pictures.
#include "app/simulate.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/buttons_scripts.h"
#include "persistence/progress_keys.h"
#include "persistence/safe_prefs.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/services/data_dir.h"
#include "platform/services/prefs_storage.h"
#include "platform/services/sqlite_prefs_storage.h"
#include "platform/ui/picture.h"
#include "platform/ui/png_write.h"
#include "support/temp_dir.h"

namespace tagalong {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream cellStream(line);
    for (std::string cell; std::getline(cellStream, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The store a run left, read as the game reads it: through an engine that has it as its store.
class StoredProgress {
 public:
  explicit StoredProgress(const std::filesystem::path& out) : storage_(out / "progress" / "progress.db") {}
  int32_t Int(std::string_view key) const { return SafePrefs::GetInt(key, 0); }

 private:
  tg::SqlitePrefsStorage storage_;
  tg::Engine engine_{tg::Services{&storage_}};
};

class Simulation : public ::testing::Test {
 protected:
  void TearDown() override { tg::NavMeshCache::Process().KeepFilesIn({}); }

  SimulationResult Run(int games) {
    options.games = games;
    options.out = dir / "report";
    std::ostringstream log;
    SimulationResult result = RunSimulation(options, log);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.rows.size(), static_cast<size_t>(games));
    return result;
  }
  // A store that has been played before: consent given, the first-run values, and this wallet.
  void PlayedBefore(int32_t wallet) {
    std::filesystem::create_directories(dir / "report" / "progress");
    StoredProgress store(dir / "report");
    WriteFirstRunDefaults();
    SafePrefs::SetInt(keys::GDPR, 1);
    SafePrefs::SetInt(keys::Balance, wallet);
  }

  // Every row adds up from the wallet before it, and the last one is what the store holds; every
  // upgrade and item the table lists is what the store says was bought.
  void ExpectTheTableIsTheStore(const SimulationResult& result) {
    int64_t wallet = result.walletAtStart;
    std::multiset<std::string> bought;
    for (const GameRow& row : result.rows) {
      SCOPED_TRACE("game " + std::to_string(row.game));
      EXPECT_EQ(row.walletAfter, wallet + row.earnings + row.adRewards + row.shopCredit - row.spent);
      wallet = row.walletAfter;
      bought.insert(row.bought.begin(), row.bought.end());
    }
    StoredProgress store(options.out);
    EXPECT_EQ(store.Int(keys::Balance), wallet);
    EXPECT_EQ(store.Int(keys::Time), 30 + static_cast<int32_t>(bought.count("Time")));
    EXPECT_NEAR(SafePrefs::GetFloat(keys::Multiplier, 0.0f),
                1.0f + 0.1f * static_cast<float>(bought.count("Multiplier")), 1e-3f);
    int looks = 0;
    for (const LookEntry& look : kLooks) {
      if (!look.priceKey) continue;
      const size_t times = bought.count(std::string(look.name));
      EXPECT_LE(times, 1u) << look.name;
      EXPECT_EQ(store.Int(look.statusKey) != kNotOwned, times == 1) << look.name;
      looks += static_cast<int>(times);
    }
    EXPECT_EQ(store.Int(keys::NumberOfPurchasedSkins), looks);
    for (const BonusEntry& bonus : kBonuses) {
      const size_t times = bought.count(std::string(bonus.name));
      EXPECT_LE(times, 1u) << bonus.name;
      EXPECT_EQ(store.Int(bonus.statusKey) == kOwned, times == 1) << bonus.name;
    }
    // The table on disk is the same as the one returned.
    const auto csv = CsvRows(ReadAll(options.out / "games.csv"));
    ASSERT_EQ(csv.size(), result.rows.size() + 1);
    for (size_t i = 0; i < result.rows.size(); ++i) {
      ASSERT_EQ(csv[i + 1].size(), 10u);
      EXPECT_EQ(csv[i + 1][3], std::to_string(result.rows[i].earnings));
      EXPECT_EQ(csv[i + 1][8], std::to_string(result.rows[i].walletAfter));
    }
  }

  tg::testing::TempDir dir;
  SimulateOptions options;
};

// From a first launch: consent, then four games, which bring every ad: the triple-earnings video,
// the interstitial after the third game, the wheel after the fourth, the money bonus after the
// second and the fourth. Only upgrades are affordable this early.
TEST_F(Simulation, FirstGamesAddUpToTheStoreWithEveryAdWatched) {
  const SimulationResult result = Run(4);
  ASSERT_EQ(result.rows.size(), 4u);
  EXPECT_EQ(result.walletAtStart, 60);
  ExpectTheTableIsTheStore(result);
  for (const GameRow& row : result.rows) {
    SCOPED_TRACE("game " + std::to_string(row.game));
    EXPECT_FALSE(row.growMode);
    EXPECT_GT(row.followers, 0);
    EXPECT_GT(row.earnings, 0);
  }
  // The triple pays twice the earnings again; the money bonus after the second game pays one and a
  // half times the first two games' earnings.
  EXPECT_NEAR(static_cast<double>(result.rows[0].adRewards), 2.0 * static_cast<double>(result.rows[0].earnings), 2.0);
  const double bonus = 1.5 * static_cast<double>(result.rows[0].earnings + result.rows[0].adRewards +
                                                 result.rows[1].earnings + 2 * result.rows[1].earnings);
  EXPECT_NEAR(static_cast<double>(result.rows[1].adRewards), 2.0 * static_cast<double>(result.rows[1].earnings) + bonus,
              4.0);
  EXPECT_GT(result.rows[0].spent, 0) << "the first upgrades cost 30";
  for (const char* name : {"games.csv", "summary.txt", "wallet.png", "earnings.png", "purchases.png"})
    EXPECT_TRUE(std::filesystem::is_regular_file(options.out / name)) << name;
  const std::string summary = ReadAll(options.out / "summary.txt");
  EXPECT_NE(summary.find("4 games by the player-like bot"), std::string::npos) << summary;
  EXPECT_NE(summary.find("first look          not within 4 games"), std::string::npos) << summary;
}

// A rich wallet buys everything after the first game, the coin bonus first (it costs nothing); the
// grow mode is then open and played.
TEST_F(Simulation, ARichWalletBuysEveryItemAndOpensTheGrowMode) {
  PlayedBefore(300000);
  options.playerBot = false;
  const SimulationResult result = Run(2);
  ASSERT_EQ(result.rows.size(), 2u);
  EXPECT_EQ(result.walletAtStart, 300000);
  ExpectTheTableIsTheStore(result);
  const GameRow& first = result.rows[0];
  ASSERT_FALSE(first.bought.empty());
  EXPECT_EQ(first.bought.front(), "Kresh2");
  EXPECT_EQ(first.shopCredit, 1000);
  for (const std::string_view item : {"Gromby", "Sulka", "Drobin", "Bumbarello", "Zemblaxo", "Trinkeel", "Rare",
                                      "Rector", "Teacher", "SulkaBonus", "ZemblaxoBonus", "Kresh1"})
    EXPECT_NE(std::find(first.bought.begin(), first.bought.end(), item), first.bought.end()) << item;
  EXPECT_FALSE(first.growMode);
  EXPECT_TRUE(result.rows[1].growMode);
  StoredProgress store(options.out);
  // Each look was worn as it was bought; the rare one is the dearest, bought last.
  EXPECT_EQ(store.Int(keys::SelectedZorvan), kRareLook);
  EXPECT_EQ(store.Int(keys::StatusOf_Rare), kWorn);
  const std::string summary = ReadAll(options.out / "summary.txt");
  EXPECT_NE(summary.find("grow mode open      game 1"), std::string::npos) << summary;
  EXPECT_NE(summary.find("first played in game 2"), std::string::npos) << summary;
}

// A second run over the same directory is refused while the first holds it.
TEST_F(Simulation, TwoRunsCannotShareAStore) {
  std::filesystem::create_directories(dir / "report" / "progress");
  const tg::DataDirLock held(dir / "report" / "progress");
  options.out = dir / "report";
  std::ostringstream log;
  EXPECT_THROW(RunSimulation(options, log), SimulateError);
}

TEST(SimulateArgs, ParsesEachOptionAndRefusesBadOnes) {
  const SimulateOptions defaults = ParseSimulateArgs({});
  EXPECT_EQ(defaults.games, 100);
  EXPECT_TRUE(defaults.playerBot);
  const SimulateOptions given =
      ParseSimulateArgs({"--games", "1000", "--player", "autopilot", "--seed", "42", "--out", "somewhere"});
  EXPECT_EQ(given.games, 1000);
  EXPECT_FALSE(given.playerBot);
  EXPECT_EQ(given.seed, 42u);
  EXPECT_EQ(given.out, "somewhere");
  const std::vector<std::vector<std::string>> bad = {
      {"--games"},           {"--games", "0"},  {"--games", "-3"}, {"--games", "12x"}, {"--games", "2000000"},
      {"--player", "human"}, {"--seed", "1e3"}, {"--out", ""},     {"--frames", "3"},  {"games", "3"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    EXPECT_THROW(ParseSimulateArgs(args), SimulateError);
  }
}

TEST(WritePngFile, WritesWhatDecodesBackAndRefusesWhatItCannot) {
  tg::testing::TempDir dir;
  tg::Picture picture{3, 2, {}};
  for (int i = 0; i < 6; ++i) picture.rgba.insert(picture.rgba.end(), {uint8_t(40 * i), uint8_t(255 - i), 7, 255});
  std::string error;
  ASSERT_TRUE(tg::WritePngFile(picture, dir / "p.png", &error)) << error;
  const auto back = tg::DecodePng(ReadAll(dir / "p.png"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->rgba, picture.rgba);

  tg::Picture torn = picture;
  torn.rgba.pop_back();
  const std::vector<std::pair<tg::Picture, std::filesystem::path>> refused = {
      {tg::Picture{}, dir / "empty.png"}, {torn, dir / "torn.png"}, {picture, dir / "no" / "such" / "dir.png"}};
  for (const auto& [p, file] : refused) {
    SCOPED_TRACE(file.filename().string());
    error.clear();
    EXPECT_FALSE(tg::WritePngFile(p, file, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace tagalong
