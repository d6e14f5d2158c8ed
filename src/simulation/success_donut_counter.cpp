/*
 * Counts down from a win condition's total, which a reset can replace, and forgets the counted
 * ovens and exits on a reset.
 */
#include "simulation/success_donut_counter.h"

#include "board/end_point.h"
#include "board/start_point.h"

SuccessDonutCounter::SuccessDonutCounter(const WinCondition& winCondition)
    : correctDonutsLeftForWin_(winCondition.TotalCorrectDonutsForWin), winOrderBits_(winCondition.WinOrderBits) {}

void SuccessDonutCounter::DecrementCorrectDonutsLeftForWin(const StartPoint& startPoint, const EndPoint& endPoint) {
  // Ovens and exits are remembered apart, not as pairs: after 1 to 5 and 2 to 6, a delivery from 1
  // to 6 is skipped.
  if (applicableOvens_.contains(startPoint.ID()) && applicableExits_.contains(endPoint.ID())) return;
  correctDonutsLeftForWin_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(correctDonutsLeftForWin_) - 1u);
  applicableOvens_.insert(startPoint.ID());
  applicableExits_.insert(endPoint.ID());
}

void SuccessDonutCounter::ResetCorrectDonutsLeftForWin(std::int32_t correctDonutsLeftForWin) {
  correctDonutsLeftForWin_ = correctDonutsLeftForWin;
  applicableOvens_.clear();
  applicableExits_.clear();
}
