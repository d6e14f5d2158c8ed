// Benchmarks of the factory simulation: a real step and a reset with the two
// test runs, on shipped stages, on a full 62 x 100 serpentine and on a busy
// board of ovens, pushers, turntables and a teleporter fan-out; plus the heap
// allocations of a steady-state step. Report medians
// (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchmark_boards.h"
#include "board/stage_parser.h"
#include "simulation/stage_simulation.h"

namespace {
std::atomic<std::size_t> allocationCount{0};
}  // namespace

// Counting replacement of the global allocator. GCC cannot see that new and
// delete here pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string ReadContent(const std::string& relative) {
  std::ifstream in(std::string(GLAZEWORKS_CONTENT_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::unique_ptr<StageSimulation> Prepared(const std::string& text, const std::string& name, int warmSteps) {
  auto simulation = std::make_unique<StageSimulation>(StageParser::ParseLevelData(text, name));
  simulation->ResetSimulation(false);
  for (int i = 0; i < warmSteps; ++i) simulation->RunSimulationStep(0);
  return simulation;
}

void StepBenchmark(benchmark::State& state, const std::string& text, const std::string& name, int warmSteps) {
  auto simulation = Prepared(text, name, warmSteps);
  std::size_t allocations = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    const std::size_t before = allocationCount.load(std::memory_order_relaxed);
    simulation->RunSimulationStep(0);
    allocations += allocationCount.load(std::memory_order_relaxed) - before;
    ++steps;
  }
  state.counters["donuts"] = static_cast<double>(simulation->donuts().size());
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
  state.counters["result"] = static_cast<double>(simulation->activeSimulationResult());
}

void ResetBenchmark(benchmark::State& state, const std::string& text, const std::string& name) {
  StageSimulation simulation(StageParser::ParseLevelData(text, name));
  for (auto _ : state) {
    simulation.StopSimulation();
    simulation.ResetSimulation(true);
  }
  state.counters["testStepCount"] = simulation.StepsForSimulationToComplete();
}

const char* const ShippedStages[] = {"Title", "Menu", "Stage_1_1", "Stage_1_2", "Stage_1_3"};

void RegisterAll() {
  for (const char* stage : ShippedStages) {
    const std::string text = ReadContent(std::string("Data/Stages/") + stage + ".txt");
    benchmark::RegisterBenchmark((std::string("RealStep/shipped/") + stage).c_str(),
                                 [text, stage](benchmark::State& s) { StepBenchmark(s, text, stage, 75); });
    benchmark::RegisterBenchmark((std::string("ResetWithTestRuns/shipped/") + stage).c_str(),
                                 [text, stage](benchmark::State& s) { ResetBenchmark(s, text, stage); });
  }
  const std::string serpentine = benchboards::Serpentine();
  benchmark::RegisterBenchmark("RealStep/serpentine62x100",
                               [serpentine](benchmark::State& s) { StepBenchmark(s, serpentine, "_serpentine", 6400); });
  benchmark::RegisterBenchmark("ResetWithTestRuns/serpentine62x100",
                               [serpentine](benchmark::State& s) { ResetBenchmark(s, serpentine, "_serpentine"); });
  const std::string busy = benchboards::BusyBoard();
  benchmark::RegisterBenchmark("RealStep/busy40x40",
                               [busy](benchmark::State& s) { StepBenchmark(s, busy, "_busy", 400); });
  benchmark::RegisterBenchmark("ResetWithTestRuns/busy40x40",
                               [busy](benchmark::State& s) { ResetBenchmark(s, busy, "_busy"); });
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
