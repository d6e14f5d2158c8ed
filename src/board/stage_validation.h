#pragma once
// Checks a parsed stage before it is published. Errors are boards the
// simulation can't hold safely or names that can't key save entries and
// resource paths; warnings are likely authoring slips the game still plays.
// The catalogue refuses errors; the stage tool and the content tests report both.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/stage_data.h"

enum class ProblemSeverity : std::uint8_t { Error, Warning };

struct StageProblem {
  ProblemSeverity severity;
  std::string stage;
  std::string text;
  std::string resource;  // the stage text's resource path, when known
};

// "error" or "warning".
std::string_view SeverityName(ProblemSeverity severity);

// The board-size check alone: a board larger than the largest board, which
// the simulation's per-cell tables can't hold; none when it fits.
std::optional<std::string> BoardSizeProblem(const StageData& stage);
// Record checks: name, board size, pieces and starting point on the board,
// spawn spacing, teleporter ids, win order, targets.
std::vector<StageProblem> ValidateStage(const StageData& stage);
// The same plus checks of the grid rows of the text the stage was parsed from.
std::vector<StageProblem> ValidateStage(const StageData& stage, std::string_view rawText);
// The name rule alone: non-empty ASCII without "/", "\\" or "..".
bool IsValidStageName(std::string_view name);
