#pragma once
// The parsed form of one stage: its place in the catalogue, board size, flags,
// fixed pieces, win order, spawn set and the cursor's start cell. The parser
// is its only producer; the catalogue keeps one per stage for the whole
// process, and the simulation keeps its per-run values on the record's pieces.
// The player's belts are not part of it.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "board/board_types.h"
#include "board/conveyor_belt.h"
#include "board/end_point.h"
#include "board/fixed_wall.h"
#include "board/start_point.h"
#include "board/station.h"
#include "board/win_condition.h"

struct StageData {
  // Marks a start cell the text did not give.
  static constexpr GridCell INVALID_START{std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::min()};

  // Appends one new piece of that kind at `position` (no test that the cell is
  // free). `filterType` counts for pushers and end points, `teleporterId` for
  // start and end points; Conveyor and unknown kinds add nothing.
  void CreateStationAtPosition(BoardPieceType boardPieceType, StationType filterType, GridCell position,
                               Orientation orientation, std::int32_t teleporterId);
  // Removes every piece on that cell except fixed belts, keeping the others' order.
  void RemoveStationAtPosition(GridCell position);

  // From 1 in the catalogue; 0 for texts parsed outside it.
  std::int32_t stageNumber = 0;
  std::int32_t worldNumber = 0;
  std::string stageName;
  std::int32_t boardWidth = 0;
  std::int32_t boardHeight = 0;
  bool notSkippable = false;
  bool forceLandscape = false;
  std::vector<std::shared_ptr<Station>> stations;
  std::vector<std::shared_ptr<Pusher>> pushers;
  std::vector<std::shared_ptr<FixedWall>> fixedWalls;
  std::vector<std::shared_ptr<TogglingConveyorBelt>> togglingConveyorBelts;
  std::vector<std::shared_ptr<TurntableConveyorBelt>> turntableConveyorBelts;
  std::vector<std::shared_ptr<StartPoint>> startPoints;
  std::vector<std::shared_ptr<EndPoint>> endPoints;
  // The stage's fixed belts (IsFixed true).
  std::vector<std::shared_ptr<ConveyorBelt>> startingConveyorBelts;
  std::vector<WinCondition> winConditions;
  std::vector<StationType> SpawnTypes;
  GridCell startingPoint = INVALID_START;
  std::int32_t blankSpacesBetweenNewDonuts = 0;
  bool usesReverseConveyors = false;
  bool includedInDemo = false;
};
