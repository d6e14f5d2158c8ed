#pragma once
// The board's types that the event records carry. Until the board's own types
// header is in the tree this holds a stand-in GridCell with the same layout
// (x then y, 32-bit signed); at that point this file becomes an include of it.

#include <cstdint>

struct GridCell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

class StageData;
