#pragma once
// The run's state and outcome: set by the factory simulation, read by the
// gameplay flow, the result popups, guidance and the event records.

#include <cstdint>

enum class SimulationResult : std::uint8_t {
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

enum class SimulationState : std::uint8_t {
  Playing = 0,
  Stopped = 1,
};
