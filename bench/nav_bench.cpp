// The city's navigation mesh: building it (once per process) and the per-frame queries on it.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace {

using tg::NavGeometry;
using tg::NavHit;
using tg::NavMesh;
using tg::Vec2;
using tg::Vec3;

constexpr float kCitySize = 200.0f;
constexpr int kBlocksPerSide = 10;  // 100 buildings
constexpr float kBlockPitch = kCitySize / kBlocksPerSide;

// 200 x 200 m of ground with a building of random size and height in each 20 m block, leaving
// streets of at least 6 m between them.
NavGeometry City() {
  NavGeometry g;
  g.AddGroundQuad(Vec3(0.0f), Vec2(kCitySize));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> side(6.0f, 14.0f), height(8.0f, 40.0f);
  for (int i = 0; i < kBlocksPerSide; ++i) {
    for (int j = 0; j < kBlocksPerSide; ++j) {
      const Vec3 size(side(rng), height(rng), side(rng));
      const Vec3 center(-kCitySize / 2 + kBlockPitch * (static_cast<float>(i) + 0.5f), size.y / 2,
                        -kCitySize / 2 + kBlockPitch * (static_cast<float>(j) + 0.5f));
      g.AddBox(center, size);
    }
  }
  return g;
}

const NavMesh& CityMesh() {
  static const std::unique_ptr<NavMesh> mesh = NavMesh::Build(City(), {});
  return *mesh;
}

std::vector<Vec3> RandomPoints(size_t n, float y) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-kCitySize / 2, kCitySize / 2);
  std::vector<Vec3> points(n);
  for (Vec3& p : points) p = Vec3(coord(rng), y, coord(rng));
  return points;
}

void BM_NavMeshBuildCity(benchmark::State& state) {
  const NavGeometry city = City();
  int polygons = 0;
  for (auto _ : state) {
    const auto mesh = NavMesh::Build(city, {});
    if (mesh->empty()) state.SkipWithError(mesh->buildError().c_str());
    polygons = mesh->polygonCount();
    benchmark::DoNotOptimize(mesh.get());
  }
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuildCity)->Unit(benchmark::kMillisecond);

// The avatar's per-frame query: the mesh point within 0.3 m of where it wants to step.
void BM_NavSamplePosition(benchmark::State& state) {
  const NavMesh& mesh = CityMesh();
  const std::vector<Vec3> points = RandomPoints(1024, 0.1f);
  size_t i = 0, found = 0;
  for (auto _ : state) {
    NavHit hit;
    found += mesh.SamplePosition(points[i++ & 1023], 0.3f, hit) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_NavSamplePosition);

// What an agent asks for a new destination: a way between two random street points.
void BM_NavFindPath(benchmark::State& state) {
  const NavMesh& mesh = CityMesh();
  std::vector<Vec3> streets;
  for (const Vec3& p : RandomPoints(4096, 0.0f)) {
    NavHit hit;
    if (mesh.SamplePosition(p, 0.5f, hit)) streets.push_back(hit.position);
  }
  if (streets.size() < 2) {
    state.SkipWithError("no street points");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    const Vec3& from = streets[i % streets.size()];
    const Vec3& to = streets[(i * 7 + 3) % streets.size()];
    ++i;
    benchmark::DoNotOptimize(mesh.FindPath(from, to));
  }
}
BENCHMARK(BM_NavFindPath)->Unit(benchmark::kMicrosecond);

}  // namespace
