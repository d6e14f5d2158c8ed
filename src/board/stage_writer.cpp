// The writer half of StageParser: a stage or a belt layout back to text.
#include <algorithm>
#include <string>

#include "board/board_services.h"
#include "board/stage_parser.h"
#include "engine/core/log.h"

namespace {

// The writer's grid covers at least 100 x 100 cells (the scan that lists exit
// types and teleporter ids runs over all of them) and grows to larger boards.
constexpr std::int32_t kMinimumGrid = 100;

// Picks one of four characters laid out as Up, Down, Left, Right; the fifth array slot is the
// literal's terminating null. With "2sqe", Left gives 'q'. Another orientation gives 0, which
// CharacterGrid::Set takes as nothing to write.
char OrientationCode(Orientation orientation, const char (&codes)[5]) {
  switch (orientation) {
    case Orientation::Up: return codes[0];
    case Orientation::Down: return codes[1];
    case Orientation::Left: return codes[2];
    case Orientation::Right: return codes[3];
    default: return 0;
  }
}

// A kind without a station code, Plain among them, gives 0, so the cell keeps whatever it already
// holds.
char StationCode(StationType type, Orientation orientation) {
  switch (type) {
    case StationType::Frosting: return OrientationCode(orientation, "2sqe");
    case StationType::Sprinkles: return OrientationCode(orientation, "@SQE");
    case StationType::WhippedCream: return OrientationCode(orientation, "5gry");
    case StationType::Cherries: return OrientationCode(orientation, "%GRY");
    default: return 0;
  }
}

// Unlike stations, pushers have codes for Plain as well. A new set must not reuse a character of
// another piece, since that one character carries kind, topping and facing together.
char PusherCode(StationType type, Orientation orientation) {
  switch (type) {
    case StationType::Plain: return OrientationCode(orientation, "34$#");
    case StationType::Frosting: return OrientationCode(orientation, "wxad");
    case StationType::Sprinkles: return OrientationCode(orientation, "WXAD");
    case StationType::WhippedCream: return OrientationCode(orientation, "tbfh");
    case StationType::Cherries: return OrientationCode(orientation, "TBFH");
    default: return 0;
  }
}

// The board's cells as characters; writes outside the board are skipped.
class CharacterGrid {
 public:
  // Negative sizes are clamped to zero first, because a cast to std::size_t would turn them into a
  // huge count. cells_ reads width_ and height_, so it must stay declared after them.
  CharacterGrid(std::int32_t width, std::int32_t height)
      : width_(std::max(width, 0)), height_(std::max(height, 0)),
        cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), '-') {}

  // Replaces what the cell held, so the order of calls decides which piece shows on a shared cell.
  // Rows are stored from y = 0 upwards: on a board 5 wide, (2, 1) is index 7.
  void Set(std::int32_t x, std::int32_t y, char code) {
    if (code == 0 || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = code;
  }
  void SetBelt(const ConveyorBelt& belt) { Set(belt.X(), belt.Y(), OrientationCode(belt.orientation, "*JUI")); }

  // Top row first; no line break after the last row.
  void AppendRows(std::string& text) const {
    // y grows upwards while text runs downwards, so height 3 is written as rows 2, 1, 0. The
    // counter must be signed for the loop to end at -1.
    for (std::int32_t y = height_ - 1; y >= 0; --y) {
      text.append(cells_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                  static_cast<std::size_t>(width_));
      if (y > 0) text += '\n';
    }
  }

 private:
  std::int32_t width_;
  std::int32_t height_;
  std::string cells_;
};

struct ScannedPoint {
  std::int32_t x, y;
  std::size_t order;  // ovens before exits on a cell, each in list order
  std::int32_t teleportId;
  bool isExit;
  StationType receivingType;
};

// Exit types and teleporter ids in the order the parser hands them out again:
// bottom row first, left to right, ovens before exits on one cell.
void ScanPoints(const StageData& stage, std::vector<std::string>& typeNames, std::vector<std::int32_t>& ids,
                bool& typeMark, bool& teleportMark) {
  // A board of 120 by 30 is scanned as 120 by 100.
  const std::int32_t scanWidth = std::max(kMinimumGrid, stage.boardWidth);
  const std::int32_t scanHeight = std::max(kMinimumGrid, stage.boardHeight);
  auto inScan = [&](const IBoardPiece& p) { return p.X() >= 0 && p.Y() >= 0 && p.X() < scanWidth && p.Y() < scanHeight; };
  std::vector<ScannedPoint> points;
  for (const auto& oven : stage.startPoints) {
    // The size is read before the push, so it is the point's own index; ovens go in first and thus
    // get lower orders than exits. Any is a filler here, since the type is read for exits alone.
    if (inScan(*oven)) points.push_back({oven->X(), oven->Y(), points.size(), oven->TeleportId, false, StationType::Any});
  }
  for (const auto& exit : stage.endPoints) {
    if (inScan(*exit)) points.push_back({exit->X(), exit->Y(), points.size(), exit->TeleportId, true, exit->ReceivingType()});
  }
  // std::sort may swap equal elements, so order as the last key is what fixes the sequence on a
  // shared cell.
  std::sort(points.begin(), points.end(), [](const ScannedPoint& a, const ScannedPoint& b) {
    if (a.y != b.y) return a.y < b.y;
    if (a.x != b.x) return a.x < b.x;
    return a.order < b.order;
  });
  // Ids get an entry for every point, type names for exits only. An oven at (0, 0) with id 0, an
  // exit at (3, 0) with id 2 and a Frosting exit at (1, 4) with id 0 give the ids 0, 2, 0 and the
  // types Any and Frosting, with both marks set.
  for (const ScannedPoint& point : points) {
    ids.push_back(point.teleportId);
    if (point.teleportId != 0) teleportMark = true;
    if (!point.isExit) continue;
    // A teleporting exit is listed as Any whatever it receives, without setting typeMark. Its
    // entry still holds a place, so that later names don't shift.
    if (point.teleportId != 0) {
      typeNames.emplace_back("Any");
    } else {
      typeNames.emplace_back(StationTypeName(point.receivingType));
      if (point.receivingType != StationType::Any) typeMark = true;
    }
  }
}

template <typename T>
std::string Join(const std::vector<T>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ", ";
    // The branch must be settled at compile time, as std::to_string has no overload for a string.
    if constexpr (std::is_same_v<T, std::string>) {
      text += items[i];
    } else {
      text += std::to_string(items[i]);
    }
  }
  return text;
}

}  // namespace

std::string StageParser::GetStageAsString(const StageData& stageData,
                                          const std::vector<std::shared_ptr<ConveyorBelt>>& layoutBelts,
                                          const std::vector<std::shared_ptr<ConveyorBelt>>& simulationBelts,
                                          bool includeConveyors, bool includeOnlyConveyors) {
  std::vector<std::string> typeNames;
  std::vector<std::int32_t> ids;
  bool typeMark = false;
  bool teleportMark = false;
  // Without the scan both marks stay false, so a belts-only text has neither the type line nor the
  // id line.
  if (!includeOnlyConveyors) ScanPoints(stageData, typeNames, ids, typeMark, teleportMark);

  CharacterGrid grid(stageData.boardWidth, stageData.boardHeight);
  if (!includeOnlyConveyors) {
    // Later loops win on a shared cell: an exit replaces an oven, and a belt drawn further down
    // replaces either.
    for (const auto& s : stageData.stations) grid.Set(s->X(), s->Y(), StationCode(s->stationType(), s->orientation()));
    for (const auto& p : stageData.pushers) grid.Set(p->X(), p->Y(), PusherCode(p->stationType(), p->orientation()));
    for (const auto& w : stageData.fixedWalls) grid.Set(w->X(), w->Y(), '1');
    for (const auto& t : stageData.togglingConveyorBelts) grid.Set(t->X(), t->Y(), OrientationCode(t->orientation, "8jui"));
    // The one character for turntables carries no facing.
    for (const auto& t : stageData.turntableConveyorBelts) grid.Set(t->X(), t->Y(), '+');
    for (const auto& o : stageData.startPoints) grid.Set(o->X(), o->Y(), OrientationCode(o->orientation(), "p/l'"));
    for (const auto& e : stageData.endPoints) grid.Set(e->X(), e->Y(), OrientationCode(e->orientation(), "P?L\""));
  }
  // The player's belts are those not fixed; the second list wins on a shared cell.
  for (const auto* belts : {&layoutBelts, &simulationBelts}) {
    for (const auto& belt : *belts) {
      // With includeConveyors set this takes the belts that are not fixed, otherwise the fixed
      // ones; a single call never draws both kinds. Null entries are skipped.
      if (belt && belt->IsFixed() != includeConveyors) grid.SetBelt(*belt);
    }
  }

  // These lines are the same for every stage; nothing in them is read from stageData.
  std::string text =
      "BlankSpacesBetweenNewDonuts: 0\n"
      "WinOrder: 1; Plain\n"
      "WinOrder: 1; Frosting\n"
      "WinOrder: 1; Frosting, Sprinkles\n"
      "WinOrder: 1; Frosting, Sprinkles, WhippedCream\n"
      "WinOrder: 1; Frosting, Sprinkles, WhippedCream, Cherries\n";
  // Entries are matched by position, so a list is written whole as soon as one value differs from
  // the default, or left out altogether.
  if (typeMark) text += "EndPointTypes: " + Join(typeNames) + "\n";
  if (teleportMark) text += "TeleportIds: " + Join(ids) + "\n";
  // Keeps a wide stage's layout unturned when it is read back.
  if (stageData.forceLandscape) text += "ForceLandscape: \n";
  grid.AppendRows(text);
  return text;
}

// Takes the layout belts from the stage being played, not from stageData, then hands over to the
// longer overload. With no current stage it logs a warning and still returns a text, built from
// simulationBelts alone as far as belts go.
std::string StageParser::GetStageAsString(const StageData& stageData,
                                          const std::vector<std::shared_ptr<ConveyorBelt>>& simulationBelts,
                                          bool includeConveyors, bool includeOnlyConveyors) {
  std::vector<std::shared_ptr<ConveyorBelt>> layoutBelts;
  if (const auto stage = BoardServices::currentStage()) {
    layoutBelts = stage->GetConveyorBelts();
  } else {
    engine::Log::Warning("Board", "Stage text of \"" + stageData.stageName +
                                      "\" written with no stage being played; its layout counts as empty");
  }
  return GetStageAsString(stageData, layoutBelts, simulationBelts, includeConveyors, includeOnlyConveyors);
}
