// Taking views from a warm uncapped pool and giving them back, as a stage
// load does for its floor and wall views: a template with one renderer, a
// batch of views taken (timed), parented under a board by their user (not
// timed), and given back (timed). Reported per view, with the allocations
// counted in the timed parts (the target is none once the pool is warm).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/counting_allocator.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/pool_poolable_instance.h"

namespace {

using Clock = std::chrono::steady_clock;

const engine::Template& TileTemplate() {
  static const engine::Template* tile = [] {
    auto mesh = engine::Meshes::Quad({1, 1});
    auto material = engine::Material::Create("Glaze/Lit", "Tile");
    engine::Templates::Register({"Bench/Tile", [mesh, material](engine::GameObject& root) {
                                   root.AddComponent<Pooling::PoolableInstance>();
                                   root.AddComponent<engine::MeshRenderer>(mesh, std::vector{material});
                                 },
                                 true});
    return engine::Templates::Find("Bench/Tile");
  }();
  return *tile;
}

// The pool stocked with `count` idle views, each taken and given back once.
void Warm(engine::Transform& board, std::vector<engine::GameObject*>& views, int count) {
  const engine::Template& tile = TileTemplate();
  Pooling::InstancePool::PopulatePoolWithObj(&tile, count);
  for (int round = 0; round < 2; ++round) {
    for (auto*& view : views) {
      view = Pooling::InstancePool::GetObj(&tile);
      view->transform().SetParent(&board, false);
    }
    for (auto* view : views) Pooling::InstancePool::ReleaseObj(view);
  }
}

void BM_PoolGetAndRelease(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
  engine::Transform& board = scene.CreateGameObject("Board").transform();
  std::vector<engine::GameObject*> views(static_cast<std::size_t>(count));
  Warm(board, views, count);
  const engine::Template& tile = TileTemplate();

  double getSeconds = 0, releaseSeconds = 0;
  std::size_t allocations = 0;
  std::int64_t rounds = 0;
  for (auto _ : state) {
    std::size_t before = bench::allocationCount.load();
    auto start = Clock::now();
    for (auto*& view : views) view = Pooling::InstancePool::GetObj(&tile);
    auto taken = Clock::now();
    allocations += bench::allocationCount.load() - before;
    for (auto* view : views) view->transform().SetParent(&board, false);
    before = bench::allocationCount.load();
    auto giving = Clock::now();
    for (auto* view : views) Pooling::InstancePool::ReleaseObj(view);
    auto given = Clock::now();
    allocations += bench::allocationCount.load() - before;
    getSeconds += std::chrono::duration<double>(taken - start).count();
    releaseSeconds += std::chrono::duration<double>(given - giving).count();
    state.SetIterationTime(std::chrono::duration<double>((taken - start) + (given - giving)).count());
    ++rounds;
  }
  const double perView = 1e6 / (static_cast<double>(rounds) * count);
  state.counters["get_us_per_view"] = getSeconds * perView;
  state.counters["release_us_per_view"] = releaseSeconds * perView;
  // Per round of `count` takes and gives back.
  state.counters["allocations_per_round"] = static_cast<double>(allocations) / static_cast<double>(rounds);
  Pooling::InstancePool::ResetForTests();
}

// The largest board's floor and walls come to about 6,700 views.
BENCHMARK(BM_PoolGetAndRelease)
    ->Arg(1000)
    ->Arg(6700)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
