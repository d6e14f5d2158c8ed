#pragma once
// Cells that hold a piece of a stage: the layout editor lays no belt there.
// Shared by the simulate command, the content checks, the stage text fuzz
// target and the benchmarks' boards.

#include <unordered_set>

#include "board/stage_data.h"

inline std::unordered_set<GridCell> StageCells(const StageData& stage) {
  std::unordered_set<GridCell> cells;
  auto add = [&cells](const auto& pieces) {
    for (const auto& piece : pieces) cells.insert({piece->X(), piece->Y()});
  };
  add(stage.stations);
  add(stage.pushers);
  add(stage.fixedWalls);
  add(stage.togglingConveyorBelts);
  add(stage.turntableConveyorBelts);
  add(stage.startPoints);
  add(stage.endPoints);
  add(stage.startingConveyorBelts);
  return cells;
}
