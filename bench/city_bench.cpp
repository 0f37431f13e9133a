// Building the city: the scene objects (at every scene load) and its navigation mesh (once per process).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/nav/nav_mesh.h"
#include "scene/city/city_builder.h"

namespace {

// Into a fresh scene each time, torn down outside the timing; the meshes are made once per process,
// so the first build happens before the loop, as the game's first load would.
void BM_BuildCity(benchmark::State& state) {
  tg::Engine engine{tg::Services{}};
  {
    tg::Scene warm(engine, "Warm");
    tagalong::BuildCity(warm);
  }
  size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<tg::Scene>(engine, "City");
    state.ResumeTiming();
    const tagalong::CityObjects city = tagalong::BuildCity(*scene);
    benchmark::DoNotOptimize(city.followers.data());
    objects = scene->objects().size();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_BuildCity)->Unit(benchmark::kMillisecond);

void BM_BuildCityNavMesh(benchmark::State& state) {
  const tg::NavGeometry geometry = tagalong::CityNavGeometry();
  for (auto _ : state) {
    auto mesh = tg::NavMesh::Build(geometry, {});
    benchmark::DoNotOptimize(mesh.get());
  }
  state.counters["triangles"] = static_cast<double>(geometry.triangleCount());
}
BENCHMARK(BM_BuildCityNavMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
