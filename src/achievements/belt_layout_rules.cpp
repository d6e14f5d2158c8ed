/*
 * Answers the layout questions by looking cells up one at a time. The lonely-belt test builds on
 * the empty-cell test, which has to ask both the simulation and the stage record because each
 * knows only some of the pieces. The symmetry tests use belt lookups alone and stop at the first
 * pair that differs.
 */
#include "achievements/belt_layout_rules.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "board/stage_data.h"
#include "simulation/stage_simulation.h"

namespace BeltLayoutRules {
namespace {

template <typename Piece>
bool AnyAt(const std::vector<std::shared_ptr<Piece>>& pieces, std::int32_t x, std::int32_t y) {
  // Null entries in the record's lists are skipped, not treated as pieces.
  return std::any_of(pieces.begin(), pieces.end(),
                     [&](const std::shared_ptr<Piece>& piece) { return piece && piece->X() == x && piece->Y() == y; });
}

bool HasBelt(const StageSimulation& simulation, std::int32_t x, std::int32_t y) {
  return simulation.GetConveyorBelt(x, y) != nullptr;
}

}  // namespace

bool IsEmptyCell(const StageSimulation& simulation, const StageData& stageData, std::int32_t x, std::int32_t y) {
  // The bounds come first, so no lookup is made with a cell off the board.
  if (x < 0 || y < 0 || x >= stageData.boardWidth || y >= stageData.boardHeight) return false;
  if (simulation.GetConveyorBelt(x, y) || simulation.GetStartPoint(x, y) || simulation.GetEndPoint(x, y) ||
      simulation.GetTogglingConveyorBelt(x, y) || simulation.GetTurntableConveyorBelt(x, y)) {
    return false;
  }
  return !AnyAt(stageData.stations, x, y) && !AnyAt(stageData.pushers, x, y) && !AnyAt(stageData.fixedWalls, x, y);
}

bool IsLonelyCell(const StageSimulation& simulation, const StageData& stageData, std::int32_t x, std::int32_t y) {
  for (std::int32_t dy = -1; dy <= 1; ++dy) {
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      // The centre is left out because the belt being judged stands there and would make its own
      // cell count as occupied.
      if ((dx != 0 || dy != 0) && !IsEmptyCell(simulation, stageData, x + dx, y + dy)) return false;
    }
  }
  return true;
}

bool HasLonelyBelt(const StageSimulation& simulation, const StageData& stageData) {
  const auto& belts = simulation.conveyorBeltPieces();
  // A layout without belts has no lonely one, so the answer is false.
  return std::any_of(belts.begin(), belts.end(), [&](const std::shared_ptr<ConveyorBelt>& belt) {
    return belt && IsLonelyCell(simulation, stageData, belt->X(), belt->Y());
  });
}

bool AreBeltsHorizontallySymmetric(const StageSimulation& simulation, const StageData& stageData) {
  const std::int32_t w = stageData.boardWidth;
  for (std::int32_t y = 0; y < stageData.boardHeight; ++y) {
    // With a width of 7, w / 2 is 3: columns 0, 1 and 2 are compared with 6, 5 and 4, and column 3
    // is its own mirror. A board without belts passes, since no pair differs.
    for (std::int32_t x = 0; x < w / 2; ++x) {
      if (HasBelt(simulation, x, y) != HasBelt(simulation, w - 1 - x, y)) return false;
    }
  }
  return true;
}

bool AreBeltsVerticallySymmetric(const StageSimulation& simulation, const StageData& stageData) {
  const std::int32_t h = stageData.boardHeight;
  for (std::int32_t x = 0; x < stageData.boardWidth; ++x) {
    // With a height of 5, rows 0 and 1 are compared with 4 and 3.
    for (std::int32_t y = 0; y < h / 2; ++y) {
      if (HasBelt(simulation, x, y) != HasBelt(simulation, x, h - 1 - y)) return false;
    }
  }
  return true;
}

bool AreBeltsSymmetric(const StageSimulation& simulation, const StageData& stageData) {
  return AreBeltsHorizontallySymmetric(simulation, stageData) || AreBeltsVerticallySymmetric(simulation, stageData);
}

}  // namespace BeltLayoutRules
