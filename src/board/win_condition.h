#pragma once
// One line of a stage's win order: how many correct donuts with exactly this
// topping mask the stage needs.

#include <cstdint>

struct WinCondition {
  WinCondition(std::int32_t totalCorrectDonutsForWin, std::uint8_t winOrderBits)
      : TotalCorrectDonutsForWin(totalCorrectDonutsForWin), WinOrderBits(winOrderBits) {}

  std::int32_t TotalCorrectDonutsForWin;
  // The exact topping bitmask (Plain always set).
  std::uint8_t WinOrderBits;

  friend bool operator==(const WinCondition&, const WinCondition&) = default;
};
