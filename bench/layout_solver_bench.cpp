// Layout solver on the open n x n family (oven at (0, 0) facing Up, Plain exit
// at (n - 1, n - 1) facing Right: 2n - 3 belts) and on a 7 x 7 board with two
// ovens and two exits. Reports states per second and the search's peak memory.

#include <benchmark/benchmark.h>

#include <string>

#include "board/stage_parser.h"
#include "simulation/layout_solver.h"

namespace {

std::string OpenBoard(int n) {
  std::string text = "EndPointTypes: Plain\n";
  for (int y = n - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(n), '-');
    if (y == n - 1) row.back() = '"';
    if (y == 0) row.front() = 'p';
    text += row + "\n";
  }
  return text;
}

// Ovens at (0, 0) and (0, 3) facing Right, Plain exits at (6, 6) facing Up and
// (6, 2) facing Right.
std::string TwoOvensTwoExits() {
  return "EndPointTypes: Plain, Plain\n"
         "------P\n"
         "-------\n"
         "-------\n"
         "'------\n"
         "------\"\n"
         "-------\n"
         "'------\n";
}

void Solve(benchmark::State& state, const std::string& text) {
  const auto stage = StageParser::ParseLevelData(text, "_bench");
  SolverLimits limits;
  limits.maxStates = 50'000'000;
  limits.maxSeconds = 60.0;
  SolverResult result;
  for (auto _ : state) {
    result = Solver::Run(*stage, limits);
    benchmark::DoNotOptimize(result.belts.data());
  }
  if (result.outcome != SolverOutcome::Solved) state.SkipWithError(SolverOutcomeText(result.outcome));
  state.counters["belts"] = static_cast<double>(result.belts.size());
  state.counters["states"] = static_cast<double>(result.statesExplored);
  state.counters["states_per_s"] =
      benchmark::Counter(static_cast<double>(result.statesExplored), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = static_cast<double>(result.peakBytes) / 1e6;
}

void BM_OpenBoard(benchmark::State& state) { Solve(state, OpenBoard(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_OpenBoard)->DenseRange(5, 10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoOvensTwoExits(benchmark::State& state) { Solve(state, TwoOvensTwoExits()); }
BENCHMARK(BM_TwoOvensTwoExits)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
