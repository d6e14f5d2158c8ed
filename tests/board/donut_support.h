#pragma once
// Test donuts with exactly the topping bits a case needs.

#include <cstdint>

#include "board/donut.h"

inline Donut DonutWithBits(std::uint8_t bits, std::int32_t& counter) {
  Donut donut(0, 0, false, 0, counter);
  for (StationType t : {StationType::Frosting, StationType::Sprinkles, StationType::WhippedCream,
                        StationType::Cherries}) {
    if (bits & ToBits(t)) donut.AddVisitedStationType(t);
  }
  return donut;
}
