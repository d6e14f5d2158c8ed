#pragma once
// The cheap value types of the board: cells, facings, topping kinds and piece
// kinds. Include this instead of the piece headers wherever only these are needed.
//
// Every enumeration keeps its stored width, so values read from outside input
// that name no enumerator (Orientation 9, StationType 3) stay representable and
// fall through to each operation's documented default.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// The largest board the simulation's per-cell tables hold.
constexpr std::int32_t BoardMaxWidth = 63;
constexpr std::int32_t BoardMaxHeight = 101;

struct GridCell {
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend constexpr bool operator==(const GridCell&, const GridCell&) = default;
};

template <>
struct std::hash<GridCell> {
  std::size_t operator()(const GridCell& cell) const noexcept {
    const auto packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cell.x)) << 32) |
                        static_cast<std::uint32_t>(cell.y);
    return std::hash<std::uint64_t>{}(packed);
  }
};

enum class Orientation : std::uint8_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

enum class RotationDirection : std::uint8_t { Clockwise = 0, Counterclockwise = 1 };

// Flags: the kind of a topping station, the filter of a pusher or exit, a spawn
// kind, and (several OR-ed together) a donut's topping bitmask.
enum class StationType : std::uint8_t {
  Plain = 1,
  Frosting = 2,
  Sprinkles = 4,
  WhippedCream = 8,
  Cherries = 16,
  Any = 255,
};

enum class BoardPieceType : std::uint8_t {
  Conveyor = 0,
  Frosting = 1,
  Sprinkles = 2,
  WhippedCream = 3,
  Cherries = 4,
  Pushers = 5,
  Togglers = 6,
  Turntables = 7,
  StartPoints = 8,
  EndPoints = 9,
  FixedWalls = 10,
};

enum class SideWallOrientations : std::uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

enum class CornerWallOrientations : std::uint8_t { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };

constexpr std::uint8_t ToBits(StationType type) { return static_cast<std::uint8_t>(type); }

// The full topping mask after each link of the chain: Plain 1, Frosting 3,
// Sprinkles 7, WhippedCream 15, Cherries 31.
constexpr bool IsToppingChainMask(std::uint8_t bits) {
  return bits == 1 || bits == 3 || bits == 7 || bits == 15 || bits == 31;
}

// "Plain", "Frosting", ... "Any"; empty for a value that names no enumerator.
std::string_view StationTypeName(StationType type);
std::string_view OrientationName(Orientation orientation);

// Cell arithmetic wraps like two's-complement hardware, so sentinel and
// out-of-board cells from outside input never overflow into undefined behaviour.
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
