#pragma once
// The interface every board piece shares: its cell. Pieces are reference
// objects, shared through std::shared_ptr by the stage record, the
// simulation's cell indexes and the views, and identified by identity.
//
// Fields a piece's own operations keep (cell, facing, kind, IDs, splitter and
// turntable state) are private with accessors; per-run and per-step values the
// simulation assigns directly are public fields.

#include <cstdint>

#include "board/board_types.h"

class IBoardPiece {
 public:
  virtual ~IBoardPiece() = default;
  virtual std::int32_t X() const = 0;
  virtual std::int32_t Y() const = 0;

 protected:
  IBoardPiece() = default;
  IBoardPiece(const IBoardPiece&) = default;
  IBoardPiece& operator=(const IBoardPiece&) = default;
};

// The portrait turn: (x, y) on the old board becomes
// (newBoardWidth - 1 - y, newBoardHeight - 1 - x) and Up/Down/Left/Right become
// Left/Right/Up/Down.
constexpr GridCell TransposeCell(GridCell cell, std::int32_t newBoardWidth, std::int32_t newBoardHeight) {
  return {WrapSub(WrapSub(newBoardWidth, 1), cell.y), WrapSub(WrapSub(newBoardHeight, 1), cell.x)};
}

constexpr Orientation TransposeOrientation(Orientation orientation) {
  switch (orientation) {
    case Orientation::Up: return Orientation::Left;
    case Orientation::Down: return Orientation::Right;
    case Orientation::Left: return Orientation::Up;
    case Orientation::Right: return Orientation::Down;
    default: return orientation;
  }
}
