#pragma once
// The cells the stage tutorials and reminders watch, read from a stage's
// catalogue record when they are created: the front cells of its ovens and
// stations, its first exit and first splitter, and the cells an offset away.
// Every answer is a cell on that record's board or none, so nothing is ever
// asked of a cell off the board.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "board/board_types.h"

struct StageData;

namespace TutorialCells {

// The catalogue's record of world-stage (the demo worlds while the kiosk
// serves them), or null.
std::shared_ptr<StageData> Record(std::int32_t world, std::int32_t stage);

bool OnBoard(const StageData& stage, GridCell cell);
// cell + (dx, dy), or none off the board.
std::optional<GridCell> Offset(const StageData& stage, GridCell cell, std::int32_t dx, std::int32_t dy);

// The cell the first oven feeds (clamped to the board, like every front cell).
std::optional<GridCell> FirstOvenFront(const StageData& stage);
// The front cell of every oven, in the record's order.
std::vector<GridCell> OvenFronts(const StageData& stage);
std::optional<GridCell> FirstExit(const StageData& stage);
// The last station of that kind (the first with `first`).
std::optional<GridCell> StationCell(const StageData& stage, StationType type, bool first = false);
std::optional<GridCell> StationFront(const StageData& stage, StationType type, bool first = false);
std::optional<GridCell> FirstSplitter(const StageData& stage);

}  // namespace TutorialCells
