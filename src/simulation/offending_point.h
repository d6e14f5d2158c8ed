#pragma once
// A cell the simulation may flag after a failure, with the priority that
// decides which of several noted cells are shown: only the highest-priority
// ones of a step or of a jam become offending points.

#include <cstdint>

#include "board/board_types.h"

struct OffendingPoint {
  static constexpr std::int32_t MismatchedToppings = 200;
  static constexpr std::int32_t WrongExit = 100;
  static constexpr std::int32_t FeedingIntoDeadEndPath = 50;
  static constexpr std::int32_t FeedingIntoNonreceptiveTurntable = 50;
  static constexpr std::int32_t FeedingIntoStuckTeleporter = 50;
  static constexpr std::int32_t FeedingIntoStuckLoop = 20;

  OffendingPoint(std::int32_t x, std::int32_t y, std::int32_t priority) : Point{x, y}, Priority(priority) {}

  GridCell Point;
  std::int32_t Priority;

  friend bool operator==(const OffendingPoint&, const OffendingPoint&) = default;
};
