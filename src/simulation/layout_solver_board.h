#pragma once
// The layout solver's view of a stage: one mark byte per cell for start
// points, end points and stations (everything else on the board is outside
// its model), and the win check that walks a plain donut from every start
// point along a layout. Built once per search; main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/board_types.h"

struct StageData;
class SolverState;

// Cell marks: bits 3 to 7 of a mark byte; bits 0 to 2 hold an Orientation.
enum class SolverProp : std::uint8_t {
  None = 0,
  StartPoint = 8,
  EndPointGlobal = 16,
  EndPointPlain = 24,
  EndPointFrosting = 32,
  EndPointSprinkles = 40,
  EndPointWhippedCream = 48,
  EndPointCherries = 56,
  OccupliedPoint = 64,
  FrostingStationApplicationPoint = 72,
  SprinklesStationApplicationPoint = 80,
  WhippedCreamStationApplicationPoint = 88,
  CherriesStationApplicationPoint = 96,
};

class SolverBoard {
 public:
  // A toppings cell no walk has touched, and one that ends every walk.
  static constexpr std::uint8_t DefaultToppingsEncoding = 128;
  static constexpr std::uint8_t BlockedToppingsEncoding = 255;

  struct Oven {
    GridCell entry;           // the cell it faces; may lie off the board
    Orientation orientation;  // None: the start point takes no part in the search
  };
  struct Exit {
    GridCell feedingCell;  // the cell a belt must feed it from; may lie off the board
    Orientation orientation;
  };

  // Nullopt and a reason when the stage lies beyond what the search holds:
  // more than 16 × 16 cells, more than 16 start points, or a start point, end
  // point or station outside the board.
  static std::optional<SolverBoard> Build(const StageData& stageData, std::string& refusal);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  bool OnBoard(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  std::int32_t Cell(std::int32_t x, std::int32_t y) const { return x + y * width_; }
  std::uint8_t Mark(std::int32_t cell) const { return fixedPropsWithOrientations_[static_cast<std::size_t>(cell)]; }
  // Start points, end points and station bodies: no belt may be laid there.
  bool Blocks(std::int32_t cell) const {
    const std::uint8_t prop = Mark(cell) & 0xF8;
    return prop >= static_cast<std::uint8_t>(SolverProp::StartPoint) &&
           prop <= static_cast<std::uint8_t>(SolverProp::OccupliedPoint);
  }
  const std::vector<Oven>& ovens() const { return ovens_; }
  const std::vector<Exit>& exits() const { return exits_; }

  // Whether the layout wins: every start point's walk reaches an end point
  // that accepts its donut, and every end point is fed by a belt pointing into
  // it. Bit i of `satisfied` is set when start point i's walk succeeded (all
  // walks are taken, also after one fails). Uses a scratch buffer of the board.
  bool CheckWin(const std::uint32_t* layout, std::uint32_t& satisfied) const;
  bool CheckWin(const SolverState& state, std::uint32_t& satisfied) const;
  // The same answer as CheckWin, sooner: the feeding belts are tested first
  // and the walks stop at the first failure.
  bool Wins(const std::uint32_t* layout) const;

 private:
  SolverBoard() = default;
  bool ExitsFed(const std::uint32_t* layout) const;
  bool WalkPath(const std::uint32_t* layout, std::int32_t x, std::int32_t y, Orientation orientationFromCaller) const;

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<std::uint8_t> fixedPropsWithOrientations_;
  std::vector<Oven> ovens_;
  std::vector<Exit> exits_;
  mutable std::vector<std::uint8_t> toppings_;
};
