// The stage text: parse, validate, write back and read again, and for a
// stage that validates, a bounded run of the simulation. Input: a stage text,
// optionally followed by a line "~~~" and a belt layout (as saved layouts are).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <unordered_set>

#include "board/stage_parser.h"
#include "board/stage_validation.h"
#include "engine/core/log.h"
#include "simulation/stage_simulation.h"
#include "tools/stage_cells.h"

namespace {

constexpr int kStepBudget = 64;
// Boards up to this many cells also take the reset's two test runs; larger
// ones would spend most of the fuzzer's time in them.
constexpr int kPredictedCells = 100;

std::shared_ptr<StageData> Parse(std::string_view text, std::string_view name) {
  try {
    return StageParser::ParseLevelData(text, name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool HasErrors(const std::vector<StageProblem>& problems) {
  for (const StageProblem& p : problems) {
    if (p.severity == ProblemSeverity::Error) return true;
  }
  return false;
}

// The layout's belts on free cells of the board, as the layout editor lays them.
void LayLayout(StageSimulation& simulation, const StageData& stage, const StageData& layout) {
  std::unordered_set<GridCell> taken = StageCells(stage);
  for (const auto& belt : layout.startingConveyorBelts) {
    const GridCell cell{belt->X(), belt->Y()};
    if (cell.x < 0 || cell.y < 0 || cell.x >= stage.boardWidth || cell.y >= stage.boardHeight) continue;
    if (!taken.insert(cell).second) continue;
    simulation.conveyorBeltPieces().push_back(std::make_shared<ConveyorBelt>(belt->orientation, cell.x, cell.y, false));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink([](const engine::LogEntry&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\n~~~\n");
  const std::string_view text = input.substr(0, split);
  // The first byte picks whether the portrait turn may apply.
  const std::string_view name = !text.empty() && (text[0] & 1) ? "_Fuzz" : "Fuzz";
  const std::shared_ptr<StageData> stage = Parse(text, name);
  if (!stage) return 0;
  const std::vector<StageProblem> problems = ValidateStage(*stage, text);

  // What the writer writes, the parser reads.
  const std::string written = StageParser::GetStageAsString(*stage, stage->startingConveyorBelts, {}, false, false);
  if (!Parse(written, "_Fuzz")) __builtin_trap();

  if (HasErrors(problems)) return 0;
  std::shared_ptr<StageData> layout;
  if (split != std::string_view::npos) layout = Parse(input.substr(split + 5), name);
  try {
    StageSimulation simulation(stage);
    if (layout) LayLayout(simulation, *stage, *layout);
    simulation.ResetSimulation(stage->boardWidth * stage->boardHeight <= kPredictedCells);
    for (int step = 0; step < kStepBudget; ++step) {
      simulation.RunSimulationStep(0);
      if (simulation.activeSimulationResult() != SimulationResult::None) break;
    }
  } catch (const std::exception&) {
    // States that can't occur throw; a stage that validates must not reach one.
    __builtin_trap();
  }
  return 0;
}
