#include "platform/nav/nav_mesh_cache.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "nav/nav_test_scenes.h"

namespace tg {
namespace {

class NavMeshCacheTest : public ::testing::Test {
 protected:
  // The block, counting how often its geometry is asked for.
  std::function<NavGeometry()> Block() {
    return [this] {
      ++geometryCalls_;
      return navtest::Block();
    };
  }

  NavMeshCache cache_;
  int geometryCalls_ = 0;
};

TEST_F(NavMeshCacheTest, SameKeyBuildsOnce) {
  const auto first = cache_.GetOrBuild("block", Block(), {});
  const auto second = cache_.GetOrBuild("block", Block(), {});
  EXPECT_EQ(first, second);
  EXPECT_FALSE(first->empty());
  EXPECT_EQ(cache_.builds(), 1);
  EXPECT_EQ(geometryCalls_, 1);
}

TEST_F(NavMeshCacheTest, NewKeyOrOtherSettingsBuildAgain) {
  const auto block = cache_.GetOrBuild("block", Block(), {});
  const auto other = cache_.GetOrBuild("other", Block(), {});
  EXPECT_NE(block, other);
  EXPECT_EQ(cache_.builds(), 2);

  NavMeshSettings wide;
  wide.agentRadius = 1.0f;
  const auto rebuilt = cache_.GetOrBuild("block", Block(), wide);
  EXPECT_EQ(rebuilt->settings(), wide);
  EXPECT_EQ(cache_.builds(), 3);
  EXPECT_EQ(cache_.GetOrBuild("block", Block(), wide), rebuilt);
  EXPECT_EQ(cache_.builds(), 3);
  EXPECT_EQ(cache_.size(), 2u);
  // Meshes already handed out stay valid after they are replaced or cleared.
  cache_.Clear();
  NavHit hit;
  EXPECT_TRUE(block->SamplePosition({12, 0, 3}, 0.3f, hit));
}

TEST_F(NavMeshCacheTest, FailedBuildIsKeptToo) {
  int calls = 0;
  const auto nothing = [&] {
    ++calls;
    return NavGeometry{};
  };
  const auto first = cache_.GetOrBuild("void", nothing, {});
  const auto second = cache_.GetOrBuild("void", nothing, {});
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->empty());
  EXPECT_EQ(first, second);
  EXPECT_EQ(calls, 1);
}

TEST_F(NavMeshCacheTest, ThrowingOrMissingGeometryGivesAnEmptyMesh) {
  const auto throws = [] () -> NavGeometry { throw std::runtime_error("no city"); };
  const auto mesh = cache_.GetOrBuild("city", throws, {});
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->empty());
  // Not kept: the next call asks again.
  EXPECT_FALSE(cache_.GetOrBuild("city", Block(), {})->empty());

  const auto none = cache_.GetOrBuild("none", nullptr, {});
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->empty());
}

TEST(NavMeshCacheProcessTest, IsOneCacheForTheWholeProcess) {
  EXPECT_EQ(&NavMeshCache::Process(), &NavMeshCache::Process());
}

}  // namespace
}  // namespace tg
