/*
 * Checks that a mesh cache builds a navigation mesh once for a key and its settings, keeps it in
 * memory and, when given a directory, also in a file that a later cache can load instead of
 * building. The memory tests tell a build from a reuse by the cache's counter and by counting
 * calls for the geometry. The file tests play successive processes by pointing fresh caches at one
 * temporary directory. A file that was cut, altered or saved for other settings must lead to a
 * rebuild that gives the same mesh and the same bytes again.
 */
#include "platform/nav/nav_mesh_cache.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nav/nav_test_scenes.h"
#include "support/temp_dir.h"

namespace tg {
namespace {

class NavMeshCacheTest : public ::testing::Test {
 protected:
  // The block, counting how often its geometry is asked for.
  std::function<NavGeometry()> Block() {
    // The returned function holds a pointer to the fixture, so every copy of it adds to the same
    // counter.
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
  // Two requests but one geometry call: the second was answered without even asking for the
  // geometry.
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
  // Three builds but two entries: the wide mesh took the place of the first one under "block",
  // next to "other".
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
  // Geometry with nothing in it gives an empty mesh, not null, and the second request gets that
  // same mesh without calling the function again.
  const auto first = cache_.GetOrBuild("void", nothing, {});
  const auto second = cache_.GetOrBuild("void", nothing, {});
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->empty());
  EXPECT_EQ(first, second);
  EXPECT_EQ(calls, 1);
}

TEST_F(NavMeshCacheTest, ThrowingOrMissingGeometryGivesAnEmptyMesh) {
  const auto throws = []() -> NavGeometry { throw std::runtime_error("no city"); };
  // The exception stays inside GetOrBuild; the caller gets an empty mesh and needs no try block.
  const auto mesh = cache_.GetOrBuild("city", throws, {});
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->empty());
  // Not kept: the next call asks again.
  EXPECT_FALSE(cache_.GetOrBuild("city", Block(), {})->empty());

  // A null function ends the same way as a throwing one, in an empty mesh.
  const auto none = cache_.GetOrBuild("none", nullptr, {});
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->empty());
}

// The file a process leaves behind, as the next process (a fresh cache on the same directory) meets it.
class NavMeshFileTest : public ::testing::Test {
 protected:
  // Where Save gives no bytes there is no file to test, and skipping in SetUp keeps the test body
  // from running.
  void SetUp() override {
    if (NavMesh::Build(navtest::Block(), {})->Save().empty())
      GTEST_SKIP() << "this backend keeps meshes in memory only";
  }

  // Plays one process start. The directory has to be set before the mesh is asked for, or the
  // cache would not know where to look for the file.
  std::shared_ptr<const NavMesh> Start(NavMeshCache& cache, const NavMeshSettings& settings = {}) {
    cache.KeepFilesIn(dir_.path());
    return cache.GetOrBuild(
        "test/block", [] { return navtest::Block(); }, settings);
  }
  // Binary mode keeps each byte as it is on disk, which the exact comparisons need. A file that
  // cannot be opened reads as an empty string.
  std::string ReadFile() const {
    std::ifstream in(File(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Asks a throwaway cache for the path, so the tests hold no copy of the naming rule.
  std::filesystem::path File() const {
    NavMeshCache c;
    c.KeepFilesIn(dir_.path());
    return c.FileFor("test/block");
  }
  // The stream is a temporary, so it is flushed and closed when the statement ends, before the
  // next cache opens the file.
  void WriteFile(const std::string& bytes) const { std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes; }

  testing::TempDir dir_;
};

// The same answers from either mesh: a way round the building, a snapped point, the island unreached.
void ExpectSameMesh(const NavMesh& a, const NavMesh& b) {
  // Both must hold something first, as two empty meshes would agree on every answer below. A
  // failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(a.tileCount(), b.tileCount());
  EXPECT_EQ(a.polygonCount(), b.polygonCount());
  // Compared without a tolerance: a loaded mesh has to give the very same floats as the built one.
  EXPECT_EQ(a.FindPath({-15, 0, 0}, {15, 0, 1}), b.FindPath({-15, 0, 0}, {15, 0, 1}));
  EXPECT_EQ(a.FindPath({-15, 0, 0}, navtest::kIslandCenter), b.FindPath({-15, 0, 0}, navtest::kIslandCenter));
  NavHit ha, hb;
  // The point is 0.2 m outside the wall at z = 5, closer than the mesh comes to it, so the answer
  // has to be a moved point.
  EXPECT_EQ(a.SamplePosition({3, 0, 5.2f}, 2.0f, ha), b.SamplePosition({3, 0, 5.2f}, 2.0f, hb));
  EXPECT_EQ(ha.position, hb.position);
}

TEST_F(NavMeshFileTest, NextProcessLoadsTheMeshInsteadOfBuilding) {
  NavMeshCache first;
  const auto built = Start(first);
  EXPECT_EQ(first.builds(), 1);
  EXPECT_EQ(first.loads(), 0);
  ASSERT_TRUE(std::filesystem::exists(File()));
  // Nothing but the file itself: the temporary one was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);

  NavMeshCache next;
  const auto loaded = Start(next);
  EXPECT_EQ(next.builds(), 0);
  EXPECT_EQ(next.loads(), 1);
  EXPECT_EQ(next.fileProblem(), "");
  ExpectSameMesh(*built, *loaded);
  // Kept in memory as well: a reload neither reads nor builds.
  EXPECT_EQ(Start(next), loaded);
  EXPECT_EQ(next.loads(), 1);
}

// Every file that must not be trusted is rebuilt, and the rebuilt mesh written over it for the next start.
TEST_F(NavMeshFileTest, DamagedOrStaleFileIsRebuiltAndReplaced) {
  NavMeshCache original;
  const auto good = Start(original);
  const std::string bytes = ReadFile();
  // The cases below flip the byte at 200, so the file must be longer than that for the index to
  // exist.
  ASSERT_GT(bytes.size(), 200u);
  NavMeshSettings wider;
  wider.agentRadius = 0.6f;
  // A sound file for the same key but another agent radius, made in a directory of its own so that
  // the good file stays as it is.
  std::string stale;
  {
    testing::TempDir elsewhere;
    NavMeshCache c;
    c.KeepFilesIn(elsewhere.path());
    c.GetOrBuild(
        "test/block", [] { return navtest::Block(); }, wider);
    std::ifstream in(c.FileFor("test/block"), std::ios::binary);
    stale = {std::istreambuf_iterator<char>(in), {}};
  }
  // Turns over a single bit, 0x01 to 0x41 for instance, so the length and all other bytes still
  // match.
  const auto flip = [&](size_t at) {
    std::string b = bytes;
    b[at] = static_cast<char>(b[at] ^ 0x40);
    return b;
  };
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"header only", bytes.substr(0, 60)},
      {"cut in half", bytes.substr(0, bytes.size() / 2)},
      {"one byte short", bytes.substr(0, bytes.size() - 1)},
      {"a byte too many", bytes + "x"},
      {"magic", flip(0)},
      {"format", flip(8)},
      {"a byte of the mesh", flip(bytes.size() - 100)},
      {"a byte of a tile header", flip(200)},
      {"saved with other settings", stale},
      {"not a mesh file", std::string(4096, 'z')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.file);
    NavMeshCache next;
    const auto mesh = Start(next);
    EXPECT_EQ(next.loads(), 0);
    EXPECT_EQ(next.builds(), 1);
    EXPECT_NE(next.fileProblem(), "");
    ExpectSameMesh(*good, *mesh);
    // Byte for byte the first file, which also requires that building and saving the block gives
    // the same result each time.
    EXPECT_EQ(ReadFile(), bytes);
  }
}

TEST_F(NavMeshFileTest, OtherGeometryIsNotTakenFromTheFile) {
  NavMeshCache first;
  Start(first);
  NavMeshCache next;
  next.KeepFilesIn(dir_.path());
  // Same key and same settings as the file, so only the geometry can show that it belongs to
  // another mesh.
  const auto island = next.GetOrBuild("test/block",
                                      [] {
                                        NavGeometry g;
                                        g.AddGroundQuad(Vec3(0.0f), Vec2(8.0f));
                                        return g;
                                      },
                                      {});
  EXPECT_EQ(next.loads(), 0);
  EXPECT_EQ(next.builds(), 1);
  NavHit hit;
  // The 8 m quad ends 4 m from the origin while the block has ground at (15, 15): a mesh taken
  // from the file would find a point here.
  EXPECT_FALSE(island->SamplePosition({15, 0, 15}, 0.5f, hit));
}

TEST_F(NavMeshFileTest, FailingToWriteStillGivesTheMesh) {
  // A directory where the file should go: neither read nor renamed over.
  std::filesystem::create_directory(File());
  NavMeshCache blocked;
  EXPECT_FALSE(Start(blocked)->empty());
  EXPECT_NE(blocked.fileProblem().find("cannot write"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(File()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);  // no temporary left

  NavMeshCache missing;
  // Neither level of this path is made by the test; whatever becomes of the file, the caller must
  // still get a mesh.
  missing.KeepFilesIn(dir_.path() / "gone" / "away");
  EXPECT_FALSE(missing.GetOrBuild("test/block", [] { return navtest::Block(); }, {})->empty());
  EXPECT_EQ(missing.builds(), 1);
}

// Bytes that pass no digest check: Load itself must refuse them without reading past their end.
TEST_F(NavMeshFileTest, LoadRefusesBytesThatDoNotAddUp) {
  const std::string saved = NavMesh::Build(navtest::Block(), {})->Save();
  std::string error;
  // The untouched bytes load, so each refusal below is due to the damage alone.
  ASSERT_NE(NavMesh::Load(saved, {}, error), nullptr);
  for (const size_t keep : {size_t{0}, size_t{10}, size_t{80}, saved.size() / 3, saved.size() - 1}) {
    SCOPED_TRACE(keep);
    // Cleared each round, or the text of an earlier refusal would satisfy the check below.
    error.clear();
    EXPECT_EQ(NavMesh::Load(std::string_view(saved).substr(0, keep), {}, error), nullptr);
    EXPECT_NE(error, "");
  }
  // Three copies, each spoiled in one way of its own.
  std::vector<std::string> spoiled(3, saved);
  for (size_t i = 100; i < 140; ++i) spoiled[0][i] = '\xff';  // inside the first tile's header
  spoiled[1] += std::string(16, '\0');                        // trailing bytes
  for (size_t i = 0; i < 24; ++i) spoiled[2][i] = '\0';       // the mesh's own parameters
  for (const std::string& bytes : spoiled) {
    error.clear();
    EXPECT_EQ(NavMesh::Load(bytes, {}, error), nullptr);
    EXPECT_NE(error, "");
  }
}

TEST(NavMeshCacheProcessTest, IsOneCacheForTheWholeProcess) {
  EXPECT_EQ(&NavMeshCache::Process(), &NavMeshCache::Process());
}

}  // namespace
}  // namespace tg
