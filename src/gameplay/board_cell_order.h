#pragma once
// The order of every cell-keyed map of the stage: rows from the bottom, cells
// left to right, so what is handed to the simulation and written into a
// stored layout never depends on hashing.

#include "board/board_types.h"

struct BoardCellOrder {
  constexpr bool operator()(const GridCell& a, const GridCell& b) const {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  }
};
