#pragma once
// The developer solution of a stage: the belts of "Data/StageSolutions/" +
// the stage's name, laid on the board as written. Board input's key K and the
// pointer strip's unlock both lay it through this one function.

#include "input/board_input_seams.h"

namespace GameInput {

// Lays the solution on the stage: snapping off, the board cleared without a
// manual-reset mark, each belt laid on its own cell as written, snapping on
// again. False, with nothing changed, when the stage has no data, the
// resource is missing or it does not parse (logged).
bool LayDeveloperSolution(IBoardStage& stage);

// The same on the current stage of the gameplay seam; false without one.
bool LayDeveloperSolution();

}  // namespace GameInput
