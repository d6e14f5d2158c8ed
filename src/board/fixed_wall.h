/*
 * Stores a wall's coordinates and serves them through the board piece interface; after
 * construction only Transpose changes them.
 */
#pragma once
// A wall cell: holds nothing and blocks donuts.

#include <cstdint>

#include "board/board_piece.h"

class FixedWall final : public IBoardPiece {
 public:
  FixedWall(std::int32_t x, std::int32_t y) : x_(x), y_(y) {}

  std::int32_t X() const override { return x_; }
  std::int32_t Y() const override { return y_; }
  void Transpose(std::int32_t newBoardWidth, std::int32_t newBoardHeight) {
    // The new cell is computed from both old coordinates before either is overwritten.
    const GridCell cell = TransposeCell({x_, y_}, newBoardWidth, newBoardHeight);
    x_ = cell.x;
    y_ = cell.y;
  }

 private:
  std::int32_t x_;
  std::int32_t y_;
};
