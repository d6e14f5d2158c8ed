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

#include "bench/counting_allocator.h"
#include "board/stage_parser.h"
#include "simulation/stage_simulation.h"


namespace {

std::string ReadContent(const std::string& relative) {
  std::ifstream in(std::string(GLAZEWORKS_CONTENT_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One belt winding through every row of a 62 x 100 board, oven at the top
// left, exit at the bottom left. The win is out of reach, so it runs forever.
std::string Serpentine() {
  const int width = 62, height = 100;
  std::string text = "WinOrder: 1000000; Plain\n";
  for (int row = 0; row < height; ++row) {  // row 0 is the top
    std::string line(width, '-');
    const bool rightwards = row % 2 == 0;
    for (int x = 0; x < width; ++x) line[x] = rightwards ? 'I' : 'U';
    if (rightwards) line[width - 1] = 'J';
    else line[0] = 'J';
    if (row == 0) line[0] = '\'';
    if (row == height - 1) line[0] = 'L';
    text += line + "\n";
  }
  return text;
}

// Six horizontal lanes, each with a plain pusher moving plain donuts onto a
// lane below it; three vertical lanes crossing all of them on turntables;
// one lane into a teleporter entrance fanning out to three teleporter exits.
std::string BusyBoard() {
  const int size = 40;
  std::vector<std::string> grid(size, std::string(size, '-'));
  std::vector<std::vector<int>> ids(size, std::vector<int>(size, 0));
  auto at = [&](int x, int y) -> char& { return grid[size - 1 - y][x]; };
  for (int lane = 0; lane < 6; ++lane) {
    const int y = 4 + 6 * lane;
    at(0, y) = '\'';
    for (int x = 1; x < size - 1; ++x) at(x, y) = 'I';
    at(size - 1, y) = '"';
    for (int x = 4; x < size - 1; ++x) at(x, y - 1) = 'I';
    at(size - 1, y - 1) = '"';
    at(4, y + 1) = '4';
  }
  for (int x : {10, 20, 30}) {
    at(x, size - 1) = '/';
    for (int y = 1; y < size - 1; ++y) at(x, y) = at(x, y) == 'I' ? '+' : 'J';
    at(x, 0) = '?';
  }
  at(0, 37) = '\'';
  for (int x = 1; x < 5; ++x) at(x, 37) = 'I';
  at(5, 37) = '"';
  ids[5][37] = 1;
  for (int y : {36, 37, 38}) {
    at(35, y) = '\'';
    ids[35][y] = 1;
    at(36, y) = 'I';
    at(37, y) = 'I';
    at(38, y) = '"';
  }
  // Start and end points take their teleporter ids in decode order.
  std::string queue;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const char c = at(x, y);
      if (c == '\'' || c == '"' || c == '/' || c == '?') queue += (queue.empty() ? "" : ", ") + std::to_string(ids[x][y]);
    }
  }
  std::string text = "WinOrder: 100000; Frosting\nSpawnSet: Plain, Frosting\nTeleportIds: " + queue + "\n";
  for (const auto& row : grid) text += row + "\n";
  return text;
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
    const std::size_t before = bench::allocationCount.load(std::memory_order_relaxed);
    simulation->RunSimulationStep(0);
    allocations += bench::allocationCount.load(std::memory_order_relaxed) - before;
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
  const std::string serpentine = Serpentine();
  benchmark::RegisterBenchmark("RealStep/serpentine62x100",
                               [serpentine](benchmark::State& s) { StepBenchmark(s, serpentine, "_serpentine", 6400); });
  benchmark::RegisterBenchmark("ResetWithTestRuns/serpentine62x100",
                               [serpentine](benchmark::State& s) { ResetBenchmark(s, serpentine, "_serpentine"); });
  const std::string busy = BusyBoard();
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
