/*
 * Checks a parsed stage and returns what it finds as a list of errors and warnings instead of
 * throwing. The check functions report through one Checker, which stamps the stage's name on each
 * problem, and Take hands the list over at the end. The first ValidateStage looks at the record
 * alone, so the cells it names are those after any turn to portrait. The overload with the raw
 * text adds what only the typed rows show, and its row numbers follow the text from the top.
 */
#include "board/stage_validation.h"

#include <algorithm>
#include <set>

#include "board/stage_text.h"

namespace {

std::string Cell(std::int32_t x, std::int32_t y) {
  std::string text = "(";
  text += std::to_string(x);
  text += ", ";
  text += std::to_string(y);
  text += ")";
  return text;
}

class Checker {
 public:
  // Keeps a reference, so the stage must outlive the checker.
  explicit Checker(const StageData& stage) : stage_(stage) {}

  void Error(std::string text) { problems_.push_back({ProblemSeverity::Error, stage_.stageName, std::move(text), {}}); }
  void Warning(std::string text) {
    problems_.push_back({ProblemSeverity::Warning, stage_.stageName, std::move(text), {}});
  }
  // Valid cells run from 0 to the size minus one: on a board 6 wide, x = 5 is on it and x = 6 is
  // not.
  bool OnBoard(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < stage_.boardWidth && y < stage_.boardHeight;
  }
  // One line per kind of piece, however many lie off the board.
  template <typename Pieces>
  void PiecesOnBoard(const Pieces& pieces, std::string_view kind) {
    std::size_t outside = 0;
    std::string first;
    for (const auto& piece : pieces) {
      if (OnBoard(piece->X(), piece->Y())) continue;
      if (outside++ == 0) first = Cell(piece->X(), piece->Y());
    }
    if (outside == 0) return;
    // The hint is there because the parser takes the width from the first row and still makes the
    // pieces of longer ones.
    const std::string board = std::to_string(stage_.boardWidth) + " x " + std::to_string(stage_.boardHeight) +
                              " board (a grid row longer than the first?)";
    if (outside == 1) {
      Error(std::string(kind) + " at " + first + " lies outside the " + board);
    } else {
      Error(std::to_string(outside) + " " + std::string(kind) + "s lie outside the " + board + ", the first at " +
            first);
    }
  }
  template <typename Pieces>
  void TargetsOnBoard(const Pieces& pieces, std::string_view kind) {
    for (const auto& piece : pieces) {
      if (!OnBoard(piece->X(), piece->Y())) continue;  // reported with its kind already
      const Orientation facing = piece->orientation();
      const std::string where = std::string(kind) + " at " + Cell(piece->X(), piece->Y());
      // Relies on Up being the first and Right the last of the directions in the enum. Tested
      // before the target, so a target is asked for only when there is a direction to follow.
      if (facing < Orientation::Up || facing > Orientation::Right) {
        Error(where + " faces no direction");
      } else if (!OnBoard(piece->GetTargetX(), piece->GetTargetY())) {
        Warning(where + " faces " + Cell(piece->GetTargetX(), piece->GetTargetY()) + ", off the board");
      }
    }
  }

  // Moves the list out, so it is to be called once, after the last check.
  std::vector<StageProblem> Take() { return std::move(problems_); }

 private:
  const StageData& stage_;
  std::vector<StageProblem> problems_;
};

void CheckWinOrder(const StageData& stage, Checker& check) {
  // A counter counts a delivery only when it brings an oven or an exit it has
  // not counted yet, so it can count at most ovens + exits - 1 deliveries.
  const auto ovens = std::count_if(stage.startPoints.begin(), stage.startPoints.end(),
                                   [](const auto& p) { return p->TeleportId == 0; });
  const auto exits = std::count_if(stage.endPoints.begin(), stage.endPoints.end(),
                                   [](const auto& p) { return p->TeleportId == 0; });
  // The first delivery brings a new oven and a new exit, each later one at least one of the two: 2
  // ovens and 3 exits allow 1 + 3 = 4, which is 2 + 3 - 1. Teleporter ends are left out of both
  // counts. With no oven or no exit nothing can be delivered, so the formula is not used.
  const std::int64_t countable = ovens > 0 && exits > 0 ? ovens + exits - 1 : 0;
  std::set<std::uint8_t> seen;
  for (const WinCondition& condition : stage.winConditions) {
    const std::string mask = std::to_string(condition.WinOrderBits);
    // A mask that skips a step, such as 5 = 1 + 4 without the 2, is reported.
    if (!IsToppingChainMask(condition.WinOrderBits)) {
      check.Warning("WinOrder mask " + mask + " is not one a donut can carry (1, 3, 7, 15 or 31)");
    }
    if (condition.TotalCorrectDonutsForWin > countable) {
      check.Warning("WinOrder count " + std::to_string(condition.TotalCorrectDonutsForWin) + " for mask " + mask +
                         " exceeds the " + std::to_string(countable) +
                         " deliveries its counter can count with this stage's ovens and exits");
    }
    // The parser accepts zero and negative counts, so they are caught here.
    if (condition.TotalCorrectDonutsForWin <= 0) {
      check.Warning("WinOrder count " + std::to_string(condition.TotalCorrectDonutsForWin) + " for mask " + mask +
                    " is met before any delivery");
    }
    // insert tells whether the mask was new; a mask listed three times gives two warnings.
    if (!seen.insert(condition.WinOrderBits).second) check.Warning("WinOrder mask " + mask + " is listed twice");
  }
}

// The roles cross over: a donut enters a teleporter at an exit piece and leaves it at an oven
// piece. So end points fill `entrance` and start points fill `exit`.
void CheckTeleporters(const StageData& stage, Checker& check) {
  // Indexed by teleporter id; slot 0 stays unused, as 0 means no teleporter.
  std::vector<std::string> entrance[4];
  bool exit[4] = {};
  // Returns true only for 1 to 3, which is what keeps the array indexing below in bounds. An id
  // out of range is reported and then left out of the pairing.
  auto id = [&](std::int32_t teleportId, std::string_view kind, const IBoardPiece& piece) {
    if (teleportId < 0 || teleportId > 3) {
      check.Error(std::string(kind) + " at " + Cell(piece.X(), piece.Y()) + " has teleporter id " +
                  std::to_string(teleportId) + " outside 0 to 3");
      return false;
    }
    return teleportId != 0;
  };
  for (const auto& p : stage.startPoints) {
    if (id(p->TeleportId, "oven", *p)) exit[p->TeleportId] = true;
  }
  for (const auto& p : stage.endPoints) {
    if (id(p->TeleportId, "exit", *p)) entrance[p->TeleportId].push_back(Cell(p->X(), p->Y()));
  }
  for (int t = 1; t <= 3; ++t) {
    const bool hasEntrance = !entrance[t].empty();
    // An id with neither end is simply unused and gives no warning.
    if (hasEntrance != exit[t]) {
      check.Warning("teleporter " + std::to_string(t) + " has " + (hasEntrance ? "an entrance but no exit" : "an exit but no entrance"));
    }
    // One id holds one donut in transit: a second entrance overwrites it.
    if (entrance[t].size() > 1) {
      std::string cells;
      for (const std::string& cell : entrance[t]) cells += (cells.empty() ? "" : ", ") + cell;
      check.Error("teleporter " + std::to_string(t) + " has " + std::to_string(entrance[t].size()) + " entrances (" +
                  cells + "); donuts entering both in one step are lost");
    }
  }
}

void CheckRows(std::string_view rawText, Checker& check) {
  const std::vector<std::u32string> rows = stage_text::GridRows(rawText);
  // The number shown counts grid rows only, from 1 at the top; comment, blank and parameter lines
  // are not counted.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::u32string& row = rows[i];
    const std::string where = "grid row " + std::to_string(i + 1);
    // Shorter rows are fine, their missing cells being empty. Only a row longer than the first
    // puts cells past the board's width.
    if (i > 0 && row.size() > rows[0].size()) {
      check.Error(where + " is " + std::to_string(row.size()) + " characters long, longer than the first row (" +
                  std::to_string(rows[0].size()) + ")");
    }
    std::size_t run = 0;
    std::size_t longest = 0;
    for (char32_t c : row) {
      run = (c >= U'a' && c <= U'z') ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    // A line with a misspelt key is classified as a grid row. A colon gives it away, since no
    // piece uses that character, and so does a run of four lower-case letters: "Startingpoint 1,2"
    // has a run of twelve. Four pieces with lower-case characters side by side also match, hence
    // only a warning.
    if (row.find(U':') != std::u32string::npos || longest >= 4) {
      check.Warning(where + " looks like a mistyped parameter line");
    }
  }
}

}  // namespace

std::string_view SeverityName(ProblemSeverity severity) {
  return severity == ProblemSeverity::Error ? "error" : "warning";
}

// The cast makes the ASCII test work where char is signed. A leading "_" is allowed.
bool IsValidStageName(std::string_view name) {
  if (name.empty()) return false;
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return false;
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

// Returns nothing when the board fits. Width and height are each held against their own limit as
// they stand in the record, so a board kept in landscape is measured in landscape.
std::optional<std::string> BoardSizeProblem(const StageData& stage) {
  if (stage.boardWidth <= BoardMaxWidth && stage.boardHeight <= BoardMaxHeight) return std::nullopt;
  return "board of " + std::to_string(stage.boardWidth) + " x " + std::to_string(stage.boardHeight) +
         " exceeds the largest board, " + std::to_string(BoardMaxWidth) + " x " + std::to_string(BoardMaxHeight);
}

// Problems come out in the order of the checks below, not sorted by severity.
std::vector<StageProblem> ValidateStage(const StageData& stage) {
  Checker check(stage);
  if (!IsValidStageName(stage.stageName)) {
    check.Error("stage name \"" + stage.stageName + "\" must be non-empty ASCII without \"/\", \"\\\" or \"..\"");
  }
  if (std::optional<std::string> size = BoardSizeProblem(stage)) check.Error(std::move(*size));
  check.PiecesOnBoard(stage.stations, "station");
  check.PiecesOnBoard(stage.pushers, "pusher");
  check.PiecesOnBoard(stage.fixedWalls, "wall");
  check.PiecesOnBoard(stage.togglingConveyorBelts, "splitter");
  check.PiecesOnBoard(stage.turntableConveyorBelts, "turntable");
  check.PiecesOnBoard(stage.startPoints, "oven");
  check.PiecesOnBoard(stage.endPoints, "exit");
  check.PiecesOnBoard(stage.startingConveyorBelts, "belt");
  // A stage with no start cell is not an error; without this test the marker would be reported as
  // a cell off the board.
  if (stage.startingPoint != StageData::INVALID_START && !check.OnBoard(stage.startingPoint.x, stage.startingPoint.y)) {
    check.Error("starting point " + Cell(stage.startingPoint.x, stage.startingPoint.y) + " lies outside the " +
                std::to_string(stage.boardWidth) + " x " + std::to_string(stage.boardHeight) + " board");
  }
  if (stage.blankSpacesBetweenNewDonuts < 0) {
    check.Warning("BlankSpacesBetweenNewDonuts " + std::to_string(stage.blankSpacesBetweenNewDonuts) +
                  " is negative; it counts as 0");
  }
  CheckTeleporters(stage, check);
  CheckWinOrder(stage, check);
  // A board past the largest one is refused whole; its pieces' targets don't matter.
  if (BoardSizeProblem(stage)) return check.Take();
  check.TargetsOnBoard(stage.stations, "station");
  check.TargetsOnBoard(stage.pushers, "pusher");
  return check.Take();
}

// `rawText` should be the text the stage was parsed from. The row problems need a second Checker,
// as the first one belongs to the call above, and they follow the record's problems in the result.
std::vector<StageProblem> ValidateStage(const StageData& stage, std::string_view rawText) {
  std::vector<StageProblem> problems = ValidateStage(stage);
  Checker check(stage);
  CheckRows(rawText, check);
  for (StageProblem& problem : check.Take()) problems.push_back(std::move(problem));
  return problems;
}
