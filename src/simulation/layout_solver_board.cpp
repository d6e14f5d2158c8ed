/*
 * Turns a stage into a compact board for the layout search and judges whether a belt layout wins
 * on it. Build gives each cell one mark byte, a SolverProp in the high five bits and an
 * orientation in the low three, and lists where paths begin and where end points are fed. A check
 * then walks the belts from each start point over those marks, collecting toppings, and tests that
 * the end points are fed. The walks write to a scratch buffer held by the board, so even the const
 * checks must not run on one board at the same time.
 */
#include "simulation/layout_solver_board.h"

#include <algorithm>

#include <fmt/format.h>

#include "board/stage_data.h"
#include "board/utilities.h"
#include "simulation/layout_solver_state.h"

namespace {

constexpr std::uint8_t Bits(SolverProp prop) { return static_cast<std::uint8_t>(prop); }
constexpr std::uint8_t Bits(Orientation orientation) { return static_cast<std::uint8_t>(orientation); }
// A range test on the enum values, so nothing but the four directions may be numbered between Up
// and Right.
constexpr bool IsDirection(Orientation orientation) {
  return orientation >= Orientation::Up && orientation <= Orientation::Right;
}

constexpr std::uint8_t frosting = ToBits(StationType::Frosting);
constexpr std::uint8_t sprinkles = ToBits(StationType::Sprinkles);
constexpr std::uint8_t whippedCream = ToBits(StationType::WhippedCream);
constexpr std::uint8_t cherries = ToBits(StationType::Cherries);

// A receiving type without a case of its own becomes EndPointGlobal, which Accepts lets take any
// donut.
SolverProp EndPointProp(StationType receivingType) {
  switch (receivingType) {
    case StationType::Plain: return SolverProp::EndPointPlain;
    case StationType::Frosting: return SolverProp::EndPointFrosting;
    case StationType::Sprinkles: return SolverProp::EndPointSprinkles;
    case StationType::WhippedCream: return SolverProp::EndPointWhippedCream;
    case StationType::Cherries: return SolverProp::EndPointCherries;
    default: return SolverProp::EndPointGlobal;
  }
}

// A station type without a case here gives None, and WalkPath then treats the target as a plain
// cell.
SolverProp ApplicationPointProp(StationType stationType) {
  switch (stationType) {
    case StationType::Frosting: return SolverProp::FrostingStationApplicationPoint;
    case StationType::Sprinkles: return SolverProp::SprinklesStationApplicationPoint;
    case StationType::WhippedCream: return SolverProp::WhippedCreamStationApplicationPoint;
    case StationType::Cherries: return SolverProp::CherriesStationApplicationPoint;
    default: return SolverProp::None;
  }
}

// Whether an end point of that mark takes a donut with toppings t. Each kind
// wants its own topping and not the next one of the chain.
bool Accepts(SolverProp prop, std::uint8_t t) {
  // Testing two neighbours of the chain is enough, because WalkPath adds a topping only after the
  // one before it. A donut with frosting and sprinkles is refused by EndPointPlain and
  // EndPointFrosting, taken by EndPointSprinkles, and refused by EndPointWhippedCream.
  switch (prop) {
    case SolverProp::EndPointPlain: return (t & frosting) == 0;
    case SolverProp::EndPointFrosting: return (t & frosting) != 0 && (t & sprinkles) == 0;
    case SolverProp::EndPointSprinkles: return (t & sprinkles) != 0 && (t & whippedCream) == 0;
    case SolverProp::EndPointWhippedCream: return (t & whippedCream) != 0 && (t & cherries) == 0;
    case SolverProp::EndPointCherries: return (t & cherries) != 0;
    default: return true;
  }
}

// Sign 1 gives the cell ahead, where a start point's path begins, and -1 the cell behind, from
// which an end point is fed. With an offset of (1, 0), cell (3, 2) gives (4, 2) or (2, 2).
GridCell Offset(GridCell cell, Orientation orientation, std::int32_t sign) {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  Utilities::GetOrientationOffsets(orientation, dx, dy);
  return {WrapAdd(cell.x, sign * dx), WrapAdd(cell.y, sign * dy)};
}

}  // namespace

// Returns no board and fills in refusal at the first limit broken; on success refusal is left as
// it was.
std::optional<SolverBoard> SolverBoard::Build(const StageData& stageData, std::string& refusal) {
  const std::int32_t width = stageData.boardWidth;
  const std::int32_t height = stageData.boardHeight;
  // The search packs x and y into four bits each and the satisfied start points into sixteen, so
  // raising either limit means widening its Node as well.
  if (width < 1 || height < 1 || width > solver_layout::MaxSide || height > solver_layout::MaxSide) {
    refusal = fmt::format("the solver handles boards of 1 to {0} x {0} cells; this one is {1} x {2}",
                          solver_layout::MaxSide, width, height);
    return std::nullopt;
  }
  if (stageData.startPoints.size() > static_cast<std::size_t>(solver_layout::MaxStartPoints)) {
    refusal = fmt::format("the solver handles up to {} start points; this stage has {}",
                          solver_layout::MaxStartPoints, stageData.startPoints.size());
    return std::nullopt;
  }
  SolverBoard board;
  board.width_ = width;
  board.height_ = height;
  const auto outside = [&](const char* what, const IBoardPiece& piece) {
    if (board.OnBoard(piece.X(), piece.Y())) return false;
    refusal = fmt::format("{} at ({}, {}) lies outside the {} x {} board", what, piece.X(), piece.Y(), width, height);
    return true;
  };
  // All pieces are checked before any cell is marked, because the marking loops below index by
  // position without a test of their own.
  for (const auto& point : stageData.startPoints) {
    if (outside("a start point", *point)) return std::nullopt;
  }
  for (const auto& point : stageData.endPoints) {
    if (outside("an end point", *point)) return std::nullopt;
  }
  for (const auto& station : stageData.stations) {
    if (outside("a station", *station)) return std::nullopt;
  }

  board.fixedPropsWithOrientations_.assign(static_cast<std::size_t>(width * height), 0);
  board.toppings_.resize(board.fixedPropsWithOrientations_.size());
  auto& marks = board.fixedPropsWithOrientations_;
  // Each write replaces the whole mark of a cell, so the order of these three loops decides which
  // piece a shared cell stands for.
  for (const auto& point : stageData.startPoints) {
    // A start point facing no direction puts out nothing the search could follow.
    const Orientation facing = IsDirection(point->orientation()) ? point->orientation() : Orientation::None;
    marks[static_cast<std::size_t>(board.Cell(point->X(), point->Y()))] = Bits(SolverProp::StartPoint) | Bits(facing);
    // A start point without a direction is stored too, so that an index in ovens_ stays the index
    // in the stage's list and the bit number in satisfied.
    board.ovens_.push_back({Offset({point->X(), point->Y()}, facing, 1), facing});
  }
  for (const auto& point : stageData.endPoints) {
    const Orientation facing = IsDirection(point->orientation()) ? point->orientation() : Orientation::None;
    marks[static_cast<std::size_t>(board.Cell(point->X(), point->Y()))] =
        Bits(EndPointProp(point->ReceivingType())) | Bits(facing);
    board.exits_.push_back({Offset({point->X(), point->Y()}, facing, -1), facing});
  }
  for (const auto& station : stageData.stations) {
    // A station facing no direction tops nothing; its own cell still blocks.
    if (IsDirection(station->orientation())) {
      const std::int32_t x = station->GetTargetX();
      const std::int32_t y = station->GetTargetY();
      // Unlike the pieces themselves, a station's target may fall off the board; it is then
      // skipped and the stage is still accepted.
      if (board.OnBoard(x, y)) {
        marks[static_cast<std::size_t>(board.Cell(x, y))] =
            Bits(ApplicationPointProp(station->stationType())) | Bits(station->orientation());
      }
    }
    marks[static_cast<std::size_t>(board.Cell(station->X(), station->Y()))] = Bits(SolverProp::OccupliedPoint);
  }
  return board;
}

bool SolverBoard::CheckWin(const SolverState& state, std::uint32_t& satisfied) const {
  // The packed layout is read by cell index, which depends on the width, so a state of another
  // size is turned down before its data is touched.
  if (state.width() != width_ || state.height() != height_) {
    satisfied = 0;
    return false;
  }
  return CheckWin(state.conveyorOrientationsRaw().data(), satisfied);
}

// Walks every start point even after one has failed, because the search opens new paths from those
// whose bit is missing. If the second of three fails and the others succeed, satisfied is binary
// 101, or 5.
bool SolverBoard::CheckWin(const std::uint32_t* layout, std::uint32_t& satisfied) const {
  std::fill(toppings_.begin(), toppings_.end(), DefaultToppingsEncoding);
  satisfied = 0;
  bool allWalked = true;
  for (std::size_t i = 0; i < ovens_.size(); ++i) {
    const Oven& oven = ovens_[i];
    // Start points without a direction neither set a bit nor count as a failure.
    if (oven.orientation == Orientation::None) continue;
    if (WalkPath(layout, oven.entry.x, oven.entry.y, oven.orientation)) {
      satisfied |= 1u << i;
    } else {
      allWalked = false;
    }
  }
  return allWalked && ExitsFed(layout);
}

// Gives the same answer as CheckWin but stops at the first failure, for callers that do not need
// to know which start points succeeded. The end points are tested first because that costs one
// lookup each, while a walk may cross the whole board.
bool SolverBoard::Wins(const std::uint32_t* layout) const {
  if (!ExitsFed(layout)) return false;
  std::fill(toppings_.begin(), toppings_.end(), DefaultToppingsEncoding);
  for (const Oven& oven : ovens_) {
    if (oven.orientation != Orientation::None && !WalkPath(layout, oven.entry.x, oven.entry.y, oven.orientation)) {
      return false;
    }
  }
  return true;
}

bool SolverBoard::ExitsFed(const std::uint32_t* layout) const {
  for (const Exit& exit : exits_) {
    const GridCell feed = exit.feedingCell;
    // The belt must point the way the end point faces; one that merely lies on the feeding cell
    // does not count. A stage without end points passes.
    if (!OnBoard(feed.x, feed.y) || solver_layout::Get(layout, Cell(feed.x, feed.y)) != exit.orientation) {
      return false;
    }
  }
  return true;
}

// Follows the belts from (x, y), the donut arriving in direction
// orientationFromCaller. Toppings accumulate in the scratch buffer, which all
// walks of one check share: a walk fails where an earlier walk (or itself)
// passed with the same toppings, and takes on the toppings of a walk it
// crosses with other ones.
bool SolverBoard::WalkPath(const std::uint32_t* layout, std::int32_t x, std::int32_t y,
                           Orientation orientationFromCaller) const {
  std::uint8_t t = 0;
  Orientation o = orientationFromCaller;
  while (true) {
    if (!OnBoard(x, y)) return false;
    const std::int32_t cell = Cell(x, y);
    std::uint8_t& here = toppings_[static_cast<std::size_t>(cell)];
    // Also what ends a loop of belts. Toppings only grow along a walk, so a lap that adds none
    // meets its own record. On a ring with a frosting station, the entry cell holds 0 after the
    // first lap and frosting on the second, and the walk then fails at the station, which already
    // holds frosting.
    if (here == BlockedToppingsEncoding || here == t) return false;
    const std::uint8_t mark = Mark(cell);
    const auto prop = static_cast<SolverProp>(mark & 0xF8);
    switch (prop) {
      case SolverProp::None:
        // The untouched marker must become 0 before the merge below, or its bits would be taken
        // for toppings.
        if (here == DefaultToppingsEncoding) here = 0;
        break;
      case SolverProp::StartPoint:
      case SolverProp::OccupliedPoint:
        here = BlockedToppingsEncoding;
        return false;
      case SolverProp::EndPointGlobal:
      case SolverProp::EndPointPlain:
      case SolverProp::EndPointFrosting:
      case SolverProp::EndPointSprinkles:
      case SolverProp::EndPointWhippedCream:
      case SolverProp::EndPointCherries:
        // The donut must arrive in the direction the end point faces. An arrival from elsewhere
        // blocks the cell for the later walks of this check, while a matching one leaves the
        // buffer alone, so several paths can end here.
        if ((mark & 7) != Bits(o)) {
          here = BlockedToppingsEncoding;
          return false;
        }
        return Accepts(prop, t);
      default:
        if (here == DefaultToppingsEncoding) here = 0;
        if (prop == SolverProp::FrostingStationApplicationPoint) {
          here |= frosting;
        } else if (prop == SolverProp::SprinklesStationApplicationPoint) {
          // The condition looks at what the donut brought, not at what the cell holds: a plain
          // donut gains nothing here, while one with frosting leaves with both toppings after the
          // merge below.
          if (t & frosting) here |= sprinkles;
        } else if (prop == SolverProp::WhippedCreamStationApplicationPoint) {
          if (t & sprinkles) here |= whippedCream;
        } else if (prop == SolverProp::CherriesStationApplicationPoint) {
          if (t & whippedCream) here |= cherries;
        }
        break;
    }
    const Orientation d = solver_layout::Get(layout, cell);
    if (d == Orientation::None) {
      here = BlockedToppingsEncoding;
      return false;
    }
    // Cell and donut both end up with the union, which is the value a later visit is compared
    // against.
    t = static_cast<std::uint8_t>(here | t);
    here = t;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    Utilities::GetOrientationOffsets(d, dx, dy);
    x += dx;
    y += dy;
    // Kept for the end point case, which compares the direction of the last belt with its own.
    o = d;
  }
}
