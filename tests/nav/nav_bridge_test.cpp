// The browser's navigation bridge: it takes only the table it was written for, and on the pinned
// navigation module it finds the agents' memory (the fast path) unless the getters are asked for.
#ifdef __EMSCRIPTEN__

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nav/nav_test_scenes.h"
#include "platform/nav/nav_bridge_table.h"
#include "platform/nav/nav_crowd_settings.h"
#include "platform/web/nav_web_internal.h"

namespace tg {
namespace {

using namespace nav_bridge;

// Where nearRef stands in the table.
const int kNearestRefEntry = [] {
  const std::string names = std::string(",") + kTableNames;
  const size_t at = names.find(",nearRef,");
  return static_cast<int>(std::count(names.begin(), names.begin() + static_cast<long>(at) + 1, ',')) - 1;
}();

std::string BridgeError() {
  char* why = tg_nav_error();
  std::string s = why;
  std::free(why);
  return s;
}

class NavBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh_ = NavMesh::Build(navtest::Block(), {});
    ASSERT_FALSE(mesh_->empty()) << mesh_->buildError();
  }

  // A crowd on the block, made with table; 0 when refused.
  int MakeCrowd(const Table& table) const {
    float avoidance[kAvoidFields] = {0.5f, 2.0f, 0.75f, 0.75f, 2.5f, 2.5f, 33, 5, 2, 2};
    float ways[kWaysFields] = {};
    ways[kWaysSearchNodes] = 4096;
    ways[kWaysMaxPathPolys] = 255;
    ways[kWaysRetargetDrift] = 4;
    ways[kWaysTailRefresh] = 1;
    ways[kWaysTailCorners] = 256;
    return tg_crowd_create(&table, NavMeshAccess::Id(*mesh_), 8, crowd_settings::kMaxAgentRadius, avoidance, ways);
  }

  std::unique_ptr<NavMesh> mesh_;
};

TEST_F(NavBridgeTest, TakesTheFastPathOnThePinnedModuleUnlessTheGettersAreAskedFor) {
  const bool forced = tg_nav_getters_forced() != 0;
  const int crowd = MakeCrowd(kTable);
  ASSERT_NE(crowd, 0) << BridgeError();
  // A module whose agents the probe no longer finds runs the getters: slower, and new ways come
  // from the crowd's own path requests, which move targets differently.
  EXPECT_EQ(tg_crowd_path(crowd), forced ? kCrowdPathGetters : kCrowdPathFast);
  tg_crowd_free(crowd);

  tg_nav_force_getters(1);
  const int slow = MakeCrowd(kTable);
  tg_nav_force_getters(forced);
  ASSERT_NE(slow, 0) << BridgeError();
  EXPECT_EQ(tg_crowd_path(slow), kCrowdPathGetters);
  tg_crowd_free(slow);
  EXPECT_EQ(tg_crowd_path(slow), -1);
}

struct TableCase {
  const char* what;
  int version, count;
  int names;       // how many of the names go along
  int moved = -1;  // an entry whose value is one more
};

TEST_F(NavBridgeTest, RefusesATableOfAnotherVersionOrSize) {
  const TableCase cases[] = {
      {"a newer version", kTableVersion + 1, kTableCount, kTableCount},
      {"an entry more than it names", kTableVersion, kTableCount + 1, kTableCount},
      {"an entry less", kTableVersion, kTableCount - 1, kTableCount - 1},
      {"a name missing", kTableVersion, kTableCount, kTableCount - 1},
      // The bridge writes the nearest-point query's places out; a table that moves one is refused.
      {"the nearest point's polygon moved", kTableVersion, kTableCount, kTableCount, kNearestRefEntry},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The names cut after c.names of them.
    std::string names = kTableNames;
    size_t at = 0;
    for (int k = 0; k < c.names; ++k) at = names.find(',', at) + 1;
    names.resize(at);
    std::vector<double> values(kTableValues, kTableValues + kTableCount);
    values.resize(static_cast<size_t>(c.count), 0.0);
    if (c.moved >= 0) values[static_cast<size_t>(c.moved)] += 1;
    const Table table{c.version, c.count, names.c_str(), values.data()};
    EXPECT_EQ(MakeCrowd(table), 0);
    EXPECT_NE(BridgeError().find("table"), std::string::npos) << BridgeError();
  }
  // The right table is still taken after refused ones.
  const int crowd = MakeCrowd(kTable);
  EXPECT_NE(crowd, 0) << BridgeError();
  tg_crowd_free(crowd);
}

}  // namespace
}  // namespace tg

#endif  // __EMSCRIPTEN__
