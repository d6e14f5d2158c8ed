// Benchmarks of the factory simulation: a real step and a reset with the two
// test runs (what a press of Start costs), on every shipped stage as it loads
// and with its stored solution laid, on a full 62 x 100 serpentine and on a
// busy board of ovens, pushers, turntables and a teleporter fan-out; each
// with the heap allocations of a steady-state step (or of a reset). Report
// medians
// (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchmark_boards.h"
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

// A board to play: a stage text and, for a shipped stage's stored
// solution, the layout laid as the player's belts.
struct Board {
  std::string label;
  std::string name;
  std::string text;
  std::string layout;
};

std::unique_ptr<StageSimulation> Prepared(const Board& board) {
  auto simulation = std::make_unique<StageSimulation>(StageParser::ParseLevelData(board.text, board.name));
  if (!board.layout.empty()) {
    benchboards::LayPlayerBelts(*simulation, *StageParser::ParseLevelData(board.layout, board.name));
  }
  return simulation;
}

void StepBenchmark(benchmark::State& state, const Board& board, int warmSteps) {
  auto simulation = Prepared(board);
  simulation->ResetSimulation(false);
  for (int i = 0; i < warmSteps; ++i) simulation->RunSimulationStep(0);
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

// What a press of Start costs: the reset with its two test runs.
void ResetBenchmark(benchmark::State& state, const Board& board) {
  auto simulation = Prepared(board);
  std::size_t allocations = 0;
  std::int64_t resets = 0;
  for (auto _ : state) {
    const std::size_t before = bench::allocationCount.load(std::memory_order_relaxed);
    simulation->StopSimulation();
    simulation->ResetSimulation(true);
    allocations += bench::allocationCount.load(std::memory_order_relaxed) - before;
    ++resets;
  }
  state.counters["testStepCount"] = simulation->StepsForSimulationToComplete();
  state.counters["predicted"] = static_cast<double>(simulation->PredictedSimulationResult());
  state.counters["allocs/reset"] = static_cast<double>(allocations) / static_cast<double>(resets);
}

void Register(const std::string& group, const Board& board, int warmSteps) {
  benchmark::RegisterBenchmark(("RealStep/" + group + board.label).c_str(),
                               [board, warmSteps](benchmark::State& s) { StepBenchmark(s, board, warmSteps); });
  benchmark::RegisterBenchmark(("ResetWithTestRuns/" + group + board.label).c_str(),
                               [board](benchmark::State& s) { ResetBenchmark(s, board); });
}

// Every shipped stage as it loads (no belts: it jams at once), and every
// stage with a stored solution with that solution laid.
void RegisterShipped() {
  const std::filesystem::path content(GLAZEWORKS_CONTENT_DIR);
  std::vector<std::string> stages;
  for (const auto& entry : std::filesystem::directory_iterator(content / "Data/Stages")) {
    if (entry.path().extension() == ".txt") stages.push_back(entry.path().stem().string());
  }
  std::sort(stages.begin(), stages.end());
  for (const std::string& stage : stages) {
    Register("shipped/", {stage, stage, ReadContent("Data/Stages/" + stage + ".txt"), ""}, 75);
  }
  for (const std::string& stage : stages) {
    const std::string solution = ReadContent("Data/StageSolutions/" + stage + ".txt");
    if (!solution.empty()) Register("solved/", {stage, stage, ReadContent("Data/Stages/" + stage + ".txt"), solution}, 75);
  }
}

void RegisterAll() {
  RegisterShipped();
  Register("", {"serpentine62x100", "_serpentine", benchboards::Serpentine(), ""}, 6400);
  Register("", {"busy40x40", "_busy", benchboards::BusyBoard(), ""}, 400);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
