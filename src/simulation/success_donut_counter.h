#pragma once
// The win counter of one win condition: correct deliveries still needed. A
// delivery counts only when it brings an oven or an exit this counter has not
// counted since the last reset, so one oven feeding one exit counts once.

#include <cstdint>
#include <unordered_set>

#include "board/win_condition.h"

class StartPoint;
class EndPoint;

class SuccessDonutCounter {
 public:
  explicit SuccessDonutCounter(const WinCondition& winCondition);

  void DecrementCorrectDonutsLeftForWin(const StartPoint& startPoint, const EndPoint& endPoint);
  void ResetCorrectDonutsLeftForWin(std::int32_t correctDonutsLeftForWin);

  // Nothing holds it at 0: deliveries with new ovens or exits take it below.
  std::int32_t CorrectDonutsLeftForWin() const { return correctDonutsLeftForWin_; }
  std::uint8_t WinOrderBits() const { return winOrderBits_; }

 private:
  std::unordered_set<std::int32_t> applicableOvens_;
  std::unordered_set<std::int32_t> applicableExits_;
  std::int32_t correctDonutsLeftForWin_;
  std::uint8_t winOrderBits_;
};
