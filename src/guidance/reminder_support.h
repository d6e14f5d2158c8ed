#pragma once
// What the reminders ask of the board being played: the gameplay
// controller's current stage, its simulation and result, and the pieces on
// a cell. Every cell lookup answers nothing for a cell off the board, so the
// geometry rules may step past an edge freely. Main thread only.

#include <memory>

#include "board/board_types.h"
#include "simulation/simulation_types.h"

class ConveyorBelt;
class IBoardPiece;
class StageManager;
class StageSimulation;
struct StageData;

namespace Reminders {

StageManager* CurrentStage();
// The current stage's simulation, or null.
StageSimulation* CurrentSimulation();
// The current stage's record, or null.
const StageData* CurrentStageData();
// The current stage runs and is not paused.
bool IsSimulating();
// The current stage's result; None without a stage.
SimulationResult CurrentResult();

// `cell` moved `steps` cells in `direction` (y grows upwards).
GridCell Step(GridCell cell, Orientation direction, int steps = 1);
Orientation Opposite(Orientation o);
Orientation Clockwise(Orientation o);
Orientation Counterclockwise(Orientation o);
bool OnBoard(const StageData& stage, GridCell cell);

// A laid or fixed belt on the cell (not a splitter or turntable), or null.
std::shared_ptr<ConveyorBelt> BeltAt(GridCell cell);
// The laid belt on the cell, else the station piece there, or null.
std::shared_ptr<IBoardPiece> PieceAt(GridCell cell);
// A pusher on the cell facing `facing`.
bool HasPusherFacing(GridCell cell, Orientation facing);

// Makes the shipped reminder classes known to the guidance record (once).
void RegisterClasses();

}  // namespace Reminders
