#pragma once

#include <cstdint>

enum class SimulationResult : std::int32_t {
  None = 0,
  Jammed = 1,
  WrongDonutExitPlain = 2,
  WrongDonutExitFrosting = 3,
  WrongDonutExitSprinkles = 4,
  WrongDonutExitWhippedCream = 5,
  WrongDonutExitCherries = 6,
  WrongDonutNotInUI = 7,
  Won = 8,
};
