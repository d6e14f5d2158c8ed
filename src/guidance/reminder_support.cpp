/*
 * Answers questions about the stage being played, looking it up afresh on each call and keeping
 * nothing in between. Without a stage the lookups give null, false or None, so a reminder can ask
 * at any time.
 */
#include "guidance/reminder_support.h"

#include "board/conveyor_belt.h"
#include "board/stage_data.h"
#include "board/station.h"
#include "board/utilities.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "simulation/stage_simulation.h"

namespace Reminders {

StageManager* CurrentStage() { return GameplayManager::currentStage.get(); }

StageSimulation* CurrentSimulation() {
  StageManager* stage = CurrentStage();
  return stage ? stage->stageSimulation() : nullptr;
}

const StageData* CurrentStageData() {
  StageManager* stage = CurrentStage();
  // A borrowed pointer: it does not keep the record alive, so ask again instead of storing it.
  return stage ? stage->stageData().get() : nullptr;
}

bool IsSimulating() {
  StageManager* stage = CurrentStage();
  // A stage without a simulation counts as not simulating, whatever its own flag says.
  return stage && stage->stageSimulation() && stage->isSimulating();
}

SimulationResult CurrentResult() {
  StageManager* stage = CurrentStage();
  return stage ? stage->activeSimulationResult() : SimulationResult::None;
}

GridCell Step(GridCell cell, Orientation direction, int steps) {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  Utilities::GetOrientationOffsets(direction, dx, dy);
  // From (2, 3), an offset of (0, 1) and 2 steps give (2, 5). Negative steps walk the other way.
  return {cell.x + dx * steps, cell.y + dy * steps};
}

Orientation Opposite(Orientation o) { return Utilities::GetOppositeOrientation(o); }
Orientation Clockwise(Orientation o) { return Utilities::RotateOrientation(o, RotationDirection::Clockwise); }
Orientation Counterclockwise(Orientation o) {
  return Utilities::RotateOrientation(o, RotationDirection::Counterclockwise);
}

bool OnBoard(const StageData& stage, GridCell cell) {
  return cell.x >= 0 && cell.y >= 0 && cell.x < stage.boardWidth && cell.y < stage.boardHeight;
}

std::shared_ptr<ConveyorBelt> BeltAt(GridCell cell) {
  StageManager* stage = CurrentStage();
  if (!stage) return nullptr;
  // A laid belt wins; the fixed belts are asked only when there is none.
  if (auto belt = stage->GetConveyorBelt(cell)) return belt;
  ConveyorManager* conveyors = stage->conveyorManager();
  return conveyors ? conveyors->GetFixedConveyorBelt(cell) : nullptr;
}

std::shared_ptr<IBoardPiece> PieceAt(GridCell cell) {
  StageManager* stage = CurrentStage();
  return stage ? stage->GetBoardPiece(cell) : nullptr;
}

bool HasPusherFacing(GridCell cell, Orientation facing) {
  // Casting null gives null, so an empty cell and a piece of another kind both answer false.
  const auto pusher = std::dynamic_pointer_cast<Pusher>(PieceAt(cell));
  return pusher && pusher->orientation() == facing;
}

}  // namespace Reminders
