// The reset with the two test runs on every shipped stage with its developer
// solution laid, one benchmark per stage: the slowest stage's median is the
// figure to watch (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/stage_data.h"
#include "simulation/stage_simulation.h"
#include "tools/content_checks.h"
#include "tools/content_play.h"

namespace {

// Reads the bytes unchanged, line ends included. A file that cannot be opened gives an empty
// string, not an error.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parsing the stage and laying the belts happen once per call, outside the timing. The belts go
// straight into the simulation's list, with no check for occupied cells.
void ResetWithSolution(benchmark::State& state, const std::string& text, const std::string& name,
                       const std::vector<LayoutBelt>& belts) {
  auto stage = ParseStageText(text, name, nullptr);
  StageSimulation simulation(stage);
  for (const LayoutBelt& belt : belts) {
    simulation.conveyorBeltPieces().push_back(
        std::make_shared<ConveyorBelt>(belt.orientation, belt.cell.x, belt.cell.y, false));
  }
  for (auto _ : state) {
    // Stops first, so each reset starts from a stopped simulation and not from what the previous
    // iteration left.
    simulation.StopSimulation();
    simulation.ResetSimulation(true);
    benchmark::DoNotOptimize(simulation.StepsForSimulationToComplete());
  }
}

}  // namespace

// The benchmarks are registered at run time because their names and number come from the
// catalogue. That must happen before RunSpecifiedBenchmarks, which runs only what is registered by
// then.
int main(int argc, char** argv) {
  std::vector<StageProblem> problems;
  const Catalogue catalogue = ReadCatalogue(GLAZEWORKS_CONTENT_DIR, problems);
  for (const CatalogueStage* s : catalogue.PlayableStages()) {
    const auto solution = ParseStageText(Read(LayoutPath(catalogue, "StageSolutions", s->name)), s->name, nullptr);
    // A stage whose solution does not parse gets no benchmark, so the report can list fewer stages
    // than the catalogue.
    if (!solution) continue;
    // The library keeps its own copies of the arguments, so the temporary belt list may end with
    // this pass of the loop.
    benchmark::RegisterBenchmark(("ResetWithTestRuns/" + s->name).c_str(), ResetWithSolution, s->text, s->name,
                                 BeltsOf(*solution))
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
