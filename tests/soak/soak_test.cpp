// A long soak: many games played by the autopilot back to back in one process, each ending in a
// scene reload. After every game the progress adds up and nothing of an earlier scene is left; the
// resident memory stays flat. Labelled "soak" (ctest -L soak runs it alone).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/autopilot.h"
#include "menu/startup_fixture.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics_world.h"
#include "world/avatar/player_joystick.h"

namespace tagalong {
namespace {

using testing::kDt;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers run every game several times slower and keep freed memory in quarantine: a shorter
// soak, without the memory figure.
constexpr int kGames = 20;
constexpr bool kMeasureMemory = false;
#else
constexpr int kGames = 200;
constexpr bool kMeasureMemory = true;
#endif

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// What the menu holds after a load. Objects and bodies are the same after every game when nothing
// of an earlier scene is left; the routines follow the game counters (the money bonus every second
// game, the wheel every fourth, an interstitial every third) and the mode, which alternates, so
// they repeat every twelve games.
constexpr int kCycle = 12;
struct MenuCensus {
  size_t objects = 0;
  size_t bodies = 0;
  size_t routines = 0;
};

class Soak : public testing::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    PlayerJoystick::ResetStatics();
  }
  void Press(const std::string& button) {
    std::string why;
    ASSERT_TRUE(PressButton(*engine, button, &why)) << why;
  }
  MenuCensus Census() {
    MenuCensus c;
    c.objects = engine->scene()->objects().size();
    c.bodies = engine->module<tg::PhysicsWorld>()->objectCount();
    for (tg::Behaviour* b : engine->scene()->behaviours())
      if (b) c.routines += b->runningRoutines();
    return c;
  }
  int WornLooks() {
    int worn = 0;
    for (const LookEntry& look : kLooks) worn += SafePrefs::GetInt(look.statusKey, 0) == kWorn ? 1 : 0;
    return worn;
  }
  // The crowd holds the agents of the current scene that stand on the mesh, and only those: one
  // left from an earlier scene would be counted by the crowd and found in no object. Every shown
  // agent has joined.
  void ExpectTheCrowdIsThisScenes() {
    int onMesh = 0, shown = 0;
    for (const auto& o : engine->scene()->objects())
      if (const auto* agent = o->GetComponent<tg::NavMeshAgent>()) {
        onMesh += agent->onNavMesh() ? 1 : 0;
        shown += agent->isActiveAndEnabled() ? 1 : 0;
      }
    EXPECT_EQ(modules->crowd.agentCount(), onMesh);
    EXPECT_EQ(onMesh, shown);
  }
  // From the menu: a game played by the autopilot in the given mode, the result panel, and back.
  // What the game paid.
  int32_t PlayOneGame(bool growMode) {
    Press("PlayButton");
    engine->RunFrames(2, kDt);  // the mode panel comes in with its clip
    Press(growMode ? "SecondModeButton" : "FirstModeButton");
    Autopilot pilot;
    EXPECT_GT(engine->RunUntil([&] { return ButtonsScripts::StartGame; }, kDt, 600), 0);
    ExpectTheCrowdIsThisScenes();
    for (int frame = 0; frame < 60 * 120 && !Shown(controller().LosePanel); ++frame) {
      pilot.Steer(*engine);
      engine->RunFrame(kDt);
    }
    pilot.Release(*engine);
    EXPECT_TRUE(Shown(controller().LosePanel));
    engine->RunFrames(2, kDt);
    followersMet_.push_back(FollowersMet());
    const int32_t paid = std::stoi(controller().EarningsPerGameWithoutMultiply->text);
    Press("FinishButton");
    const size_t requests = http.requests().size();
    engine->RunUntil([&] { return http.requests().size() > requests; }, kDt, 10);
    Respond();
    // The doubles log every sound and every store write for the tests that read them; here the
    // logs would only grow.
    audio.Clear();
    prefs.ClearWriteLog();
    return paid;
  }
  std::vector<int> followersMet_;
};

TEST_F(Soak, ManyGamesInOneProcessAddUpAndLeaveNothingBehind) {
  const auto began = std::chrono::steady_clock::now();
  Load();
  Press("AcceptButton");
  engine->RunUntil([&] { return !http.requests().empty(); }, kDt, 10);
  Respond();
  // Games pay only for the pedestrians met; four looks bought open the grow mode, which the soak
  // plays every other game.
  SafePrefs::SetInt(keys::NumberOfPurchasedSkins, 4);
  MenuLoad();
  const int32_t start = SafePrefs::GetInt(keys::Balance, 0);
  const MenuCensus first = Census();
  std::vector<MenuCensus> census = {first};
  int64_t paid = 0, bought = 0;
  size_t memoryAfterTen = 0;
  for (int game = 1; game <= kGames; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    paid += PlayOneGame(game % 2 == 0);
    if (HasFatalFailure()) return;
    ASSERT_GT(followersMet_.back(), 0) << "the autopilot met nobody";
    // Every fifth game buys the multiplier upgrade when the wallet allows.
    const int32_t price = SafePrefs::GetInt(keys::CostOfMultiply, 0);
    if (game % 5 == 0 && SafePrefs::GetInt(keys::Balance, 0) >= price) {
      Press("UpgradePanel0");
      bought += price;
    }
    ASSERT_EQ(SafePrefs::GetInt(keys::Balance, 0), start + paid - bought);
    ASSERT_EQ(WornLooks(), 1);
    ASSERT_TRUE(Shown(controller().MenuPanel));
    ASSERT_EQ(engine->failures(), 0u) << "no hook or routine threw: " << engine->lastFailure();
    ExpectTheCrowdIsThisScenes();
    const MenuCensus now = Census();
    census.push_back(now);
    ASSERT_EQ(now.objects, first.objects);
    ASSERT_EQ(now.bodies, first.bodies);
    if (game > kCycle) {
      ASSERT_EQ(now.routines, census[static_cast<size_t>(game - kCycle)].routines);
    }
    if (game == 10) memoryAfterTen = ResidentBytes();
  }
  EXPECT_GT(bought, 0);
  const size_t memoryAtEnd = ResidentBytes();
  const auto [fewest, most] = std::minmax_element(followersMet_.begin(), followersMet_.end());
  std::printf(
      "soak: %d games in %.0f s, %d to %d followers met a game, paid %lld, bought %lld; resident %.1f MiB "
      "after 10 games, %.1f MiB after %d\n",
      kGames, std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), *fewest, *most,
      static_cast<long long>(paid), static_cast<long long>(bought), memoryAfterTen / 1048576.0, memoryAtEnd / 1048576.0,
      kGames);
  if (kMeasureMemory) {
    EXPECT_LT(std::abs(static_cast<double>(memoryAtEnd) - static_cast<double>(memoryAfterTen)),
              0.05 * static_cast<double>(memoryAfterTen));
  }
}

}  // namespace
}  // namespace tagalong
