#pragma once
// The stage text format: every stage, hint layout, solution layout and saved
// player layout is a text of blank and comment lines, parameter lines ("Key:
// value", anywhere in the text) and grid rows, top row first. StageParser
// reads one into a new StageData and writes a stage or a belt layout back.
//
// Callers: the catalogue (every stage once), the hint, solution and saved-
// layout readers (only the fixed belts), and the stage tool. A parse either
// returns a whole record or throws (see board_errors.h); readers of outside
// input catch std::exception. Main thread only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/stage_data.h"
#include "board/text_resource.h"

class StageSimulation;

class StageParser {
 public:
  StageParser() = delete;

  // The most grid rows, and characters in a row, a text may have: four times
  // the largest board's longer side. Larger texts are refused with
  // std::out_of_range; those between this and the largest board parse, and
  // the stage validation reports them.
  static constexpr std::size_t MaxGridExtent = 4 * static_cast<std::size_t>(std::max(BoardMaxWidth, BoardMaxHeight));

  static std::shared_ptr<StageData> ParseLevelData(std::string_view rawLevelData, std::string_view levelName,
                                                   std::int32_t worldNumber, std::int32_t stageNumber);
  static std::shared_ptr<StageData> ParseLevelData(std::string_view rawLevelData, std::string_view levelName);
  // Parsed under the resource's own name.
  static std::shared_ptr<StageData> ParseLevelData(const TextResource& rawLevelData, std::int32_t worldNumber,
                                                   std::int32_t stageNumber);
  static std::shared_ptr<StageData> ParseLevelData(const TextResource& rawLevelData);

  // "Up", "Down", "Left", "Right"; anything else throws std::invalid_argument.
  static Orientation ParseOrientation(std::string_view value);

  // Writes the stage, or only a belt layout, in the stage text format.
  // `layoutBelts` are the current layout's belts and `simulationBelts` the
  // simulation's belt list; includeConveyors picks the player's belts (IsFixed
  // false) over the fixed ones, includeOnlyConveyors leaves out the stage's
  // pieces. The header is the same fixed set of lines for every stage.
  static std::string GetStageAsString(const StageData& stageData,
                                      const std::vector<std::shared_ptr<ConveyorBelt>>& layoutBelts,
                                      const std::vector<std::shared_ptr<ConveyorBelt>>& simulationBelts,
                                      bool includeConveyors, bool includeOnlyConveyors);
  // The same with the layout of the stage being played (BoardServices); with
  // no stage being played the layout counts as empty and a warning is logged.
  static std::string GetStageAsString(const StageData& stageData,
                                      const std::vector<std::shared_ptr<ConveyorBelt>>& simulationBelts,
                                      bool includeConveyors, bool includeOnlyConveyors);

  // Kept for the stage tools' sake; they write nothing.
  static void ExportStageToFile(const StageData&, const StageSimulation&, bool) {}
  static void ExportSolution(const StageData&, const StageSimulation&) {}
  static void ExportHint(const StageData&, const StageSimulation&, std::int32_t) {}

  // The integer syntax of the format: optional sign, white space around it,
  // 32-bit range; anything else throws NumberFormatError.
  static std::int32_t ParseInteger(std::string_view text);
  // One of the six type names; anything else throws std::invalid_argument
  // "StationType not implemented: " + text.
  static StationType ParseStationType(std::string_view text);
};
