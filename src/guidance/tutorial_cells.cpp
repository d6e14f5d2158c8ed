/*
 * Turns a stage record into the board cells that guidance watches. The searches walk the record's
 * lists in order, skip null entries and check a piece's cell with OnBoard before using it or
 * asking Utilities for its neighbour. A piece that is missing gives an empty result, which callers
 * have to handle.
 */
#include "guidance/tutorial_cells.h"

#include "board/game_data_manager.h"
#include "board/stage_data.h"
#include "board/utilities.h"

namespace TutorialCells {
namespace {

// Without `first` the walk goes on to the end, so the last match wins: of two matching stations A
// and B, `first` gives A and the default gives B. The stage keeps ownership of the result.
const Station* FindStation(const StageData& stage, StationType type, bool first) {
  const Station* found = nullptr;
  for (const auto& station : stage.stations) {
    if (!station || station->stationType() != type) continue;
    found = station.get();
    if (first) break;
  }
  return found;
}

}  // namespace

std::shared_ptr<StageData> Record(std::int32_t world, std::int32_t stage) {
  return GameDataManager::GetStageData(world, stage);
}

// The upper bounds are exclusive: a board 8 wide accepts x from 0 to 7.
bool OnBoard(const StageData& stage, GridCell cell) {
  return cell.x >= 0 && cell.y >= 0 && cell.x < stage.boardWidth && cell.y < stage.boardHeight;
}

std::optional<GridCell> Offset(const StageData& stage, GridCell cell, std::int32_t dx, std::int32_t dy) {
  const GridCell moved{cell.x + dx, cell.y + dy};
  // Only the moved cell is checked. From (0, 2) a dx of -1 gives x = -1, hence none.
  if (!OnBoard(stage, moved)) return std::nullopt;
  return moved;
}

std::optional<GridCell> FirstOvenFront(const StageData& stage) {
  for (const auto& oven : stage.startPoints) {
    // An oven off the board is passed over and the search continues with the next.
    if (!oven || !OnBoard(stage, {oven->X(), oven->Y()})) continue;
    return Utilities::GetNeighboringCell(stage, {oven->X(), oven->Y()}, oven->orientation());
  }
  return std::nullopt;
}

// Skipped ovens leave no gap, so positions here need not match those in startPoints. Two ovens
// feeding one cell list it twice.
std::vector<GridCell> OvenFronts(const StageData& stage) {
  std::vector<GridCell> cells;
  for (const auto& oven : stage.startPoints) {
    if (!oven || !OnBoard(stage, {oven->X(), oven->Y()})) continue;
    cells.push_back(Utilities::GetNeighboringCell(stage, {oven->X(), oven->Y()}, oven->orientation()));
  }
  return cells;
}

std::optional<GridCell> FirstExit(const StageData& stage) {
  for (const auto& exit : stage.endPoints) {
    if (exit && OnBoard(stage, {exit->X(), exit->Y()})) return GridCell{exit->X(), exit->Y()};
  }
  return std::nullopt;
}

std::optional<GridCell> StationCell(const StageData& stage, StationType type, bool first) {
  const Station* station = FindStation(stage, type, first);
  if (!station || !OnBoard(stage, {station->X(), station->Y()})) return std::nullopt;
  return GridCell{station->X(), station->Y()};
}

std::optional<GridCell> StationFront(const StageData& stage, StationType type, bool first) {
  const Station* station = FindStation(stage, type, first);
  if (!station || !OnBoard(stage, {station->X(), station->Y()})) return std::nullopt;
  return Utilities::GetNeighboringCell(stage, {station->X(), station->Y()}, station->orientation());
}

std::optional<GridCell> FirstSplitter(const StageData& stage) {
  for (const auto& splitter : stage.togglingConveyorBelts) {
    if (splitter && OnBoard(stage, {splitter->X(), splitter->Y()})) return GridCell{splitter->X(), splitter->Y()};
  }
  return std::nullopt;
}

}  // namespace TutorialCells
