/*
 * Loads a stage's stored solution, parses it and replaces the belts on the board with it. Loading
 * and parsing come wholly before the first edit, so a failure leaves the board as it was.
 */
#include "input/developer_solution.h"

#include <exception>
#include <string>

#include "board/stage_data.h"
#include "board/stage_parser.h"
#include "board/text_resource.h"
#include "engine/core/log.h"

namespace GameInput {

namespace {
constexpr const char* kSolutionFolder = "Data/StageSolutions/";
}

bool LayDeveloperSolution(IBoardStage& stage) {
  const StageData* data = stage.stageData();
  if (!data) return false;
  // Catalogue names are checked free of path separators and "..", and the
  // resources refuse paths that leave the content folder.
  const TextResource resource = TextResource::Load(kSolutionFolder + data->stageName);
  // An empty text counts as no solution and is not logged.
  if (resource.text.empty()) return false;

  std::shared_ptr<StageData> solution;
  try {
    solution = StageParser::ParseLevelData(resource);
  } catch (const std::exception& error) {
    engine::Log::Error("Input", "developer solution of " + data->stageName + " does not parse: " + error.what());
    return false;
  }
  if (!solution) return false;

  IConveyorSnapping& snapping = InputSeams::conveyorSnapping();
  // Raised before the first belt and lowered after the last, so that belts keep their written
  // orientation instead of turning toward exits or paths.
  snapping.SetSkipEndPointConveyorSnapping(true);
  stage.ResetGrid(false);
  for (const auto& belt : solution->startingConveyorBelts) {
    if (!belt) continue;
    const GridCell cell{belt->X(), belt->Y()};
    // The trailing cell equals the cell itself, so no belt is laid as the continuation of another.
    stage.AddConveyorBelt(cell, cell, belt->orientation, false, true);
  }
  snapping.SetSkipEndPointConveyorSnapping(false);
  return true;
}

bool LayDeveloperSolution() {
  IBoardStage* stage = InputSeams::gameplay().currentStage();
  return stage && LayDeveloperSolution(*stage);
}

}  // namespace GameInput
