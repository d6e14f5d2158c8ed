/*
 * Implements how belts turn with the board, choose a donut's exit and change state between
 * crossings. A splitter derives its exit from its facing and one flag. A turntable keeps an
 * optional passage flag and up to two recorded entry sides: CanReceive tests a move against both,
 * TryToggle switches the passage, and the exit direction comes from the donut's last two cells. Up
 * means growing y.
 */
#include "board/conveyor_belt.h"

#include <stdexcept>

#include "board/donut.h"

ConveyorBelt::ConveyorBelt(Orientation orientation, std::int32_t x, std::int32_t y, bool isFixed)
    : orientation(orientation), x_(x), y_(y), isFixed_(isFixed) {}

void ConveyorBelt::Transpose(std::int32_t newBoardWidth, std::int32_t newBoardHeight, bool changeOrientation) {
  const GridCell cell = TransposeCell({x_, y_}, newBoardWidth, newBoardHeight);
  x_ = cell.x;
  y_ = cell.y;
  if (changeOrientation) orientation = TransposeOrientation(orientation);
}

TogglingConveyorBelt::TogglingConveyorBelt(Orientation orientation, std::int32_t x, std::int32_t y)
    : ConveyorBelt(orientation, x, y, true) {}

void TogglingConveyorBelt::Reset() {
  toggle_ = false;
  UsedThisTurn = false;
}

Orientation TogglingConveyorBelt::GetOrientationForDonutMovement() const {
  return GetOrientationForDonutMovementFromToggleState(orientation, toggle_);
}

Orientation TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(Orientation orientation,
                                                                                bool toggleState) {
  // The result is a quarter turn from the splitter's own facing: one facing Up sends a donut Left
  // on false and Right on true.
  switch (orientation) {
    case Orientation::Up: return toggleState ? Orientation::Right : Orientation::Left;
    case Orientation::Down: return toggleState ? Orientation::Left : Orientation::Right;
    case Orientation::Left: return toggleState ? Orientation::Up : Orientation::Down;
    case Orientation::Right: return toggleState ? Orientation::Down : Orientation::Up;
    default: throw std::invalid_argument("Orientation not defined.");
  }
}

TurntableConveyorBelt::TurntableConveyorBelt(std::int32_t x, std::int32_t y)
    : ConveyorBelt(Orientation::Up, x, y, true) {}

void TurntableConveyorBelt::Reset() {
  // The cell is read first because the assignment replaces the whole object, public flags and
  // recorded entries included. The address stays the same, so shared pointers to the turntable
  // remain valid.
  const std::int32_t x = X();
  const std::int32_t y = Y();
  *this = TurntableConveyorBelt(x, y);
}

void TurntableConveyorBelt::TryToggle(Orientation orientation) {
  if (HasTriedToggleThisLogicalStep) return;
  // With StandardToggleIterations at 1, the first call in a step brings the counter to 0, switches
  // the passage and reloads it; a value of 3 would switch on every third counted call.
  --iterationsUntilToggle_;
  if (iterationsUntilToggle_ <= 0) {
    iterationsUntilToggle_ = StandardToggleIterations;
    if (toggle_) {
      toggle_ = !*toggle_;
    } else {
      // A horizontal first crossing opens the vertical passage, and the reverse.
      toggle_ = orientation == Orientation::Left || orientation == Orientation::Right;
    }
  }
  HasTriedToggleThisLogicalStep = true;
}

bool TurntableConveyorBelt::CanReceive(std::int32_t fromX, std::int32_t fromY, Orientation orientation) {
  // Before a passage is set both axes are open, and no entry side is recorded.
  if (!toggle_) return true;
  const std::int32_t x = X();
  const std::int32_t y = Y();
  std::int32_t exitX = 0;
  std::int32_t exitY = 0;
  // Sharing the column means a vertical move, which needs the passage to be true. For a turntable
  // at (4, 4), a donut at (4, 3) moving Up may pass and would leave to (4, 5).
  if (fromX == x) {
    if (!*toggle_) return false;
    if (orientation == Orientation::Up && fromY == WrapSub(y, 1)) {
      exitX = x;
      exitY = WrapAdd(y, 1);
    } else if (orientation == Orientation::Down && fromY == WrapAdd(y, 1)) {
      exitX = x;
      exitY = WrapSub(y, 1);
    } else {
      return false;
    }
  } else {
    if (fromY != y) return false;
    if (*toggle_) return false;
    if (orientation == Orientation::Right && fromX == WrapSub(x, 1)) {
      exitX = WrapAdd(x, 1);
      exitY = y;
    } else if (orientation == Orientation::Left && fromX == WrapAdd(x, 1)) {
      exitX = WrapSub(x, 1);
      exitY = y;
    } else {
      return false;
    }
  }
  return TrySetEntryAndExitPoints(fromX, fromY, exitX, exitY);
}

bool TurntableConveyorBelt::TrySetEntryAndExitPoints(std::int32_t entryX, std::int32_t entryY, std::int32_t exitX,
                                                     std::int32_t exitY) {
  if (!hasEvaluatedEntryA_) {
    entryAX_ = entryX;
    entryAY_ = entryY;
    exitAX_ = exitX;
    exitAY_ = exitY;
    hasEvaluatedEntryA_ = true;
    return true;
  }
  // The order matters: A is accepted again first, then a recorded B closes the list. With A
  // entering from (4, 3) and leaving to (4, 5), B may still become (3, 4) but not (4, 5).
  if (entryX == entryAX_ && entryY == entryAY_) return true;
  if (hasEvaluatedEntryB_) return entryX == entryBX_ && entryY == entryBY_;
  // No donut may enter where entry A's donuts leave.
  if (entryX == exitAX_ && entryY == exitAY_) return false;
  // B's exit is not kept, since once A and B are both set no other side is admitted.
  entryBX_ = entryX;
  entryBY_ = entryY;
  hasEvaluatedEntryB_ = true;
  return true;
}

Orientation TurntableConveyorBelt::GetOrientationForDonutMovement(const Donut& donut) const {
  // Needs the donut's position after its move onto the turntable: from (4, 3) to (4, 4) gives Up.
  if (donut.X() == donut.PreviousX()) {
    if (donut.Y() > donut.PreviousY()) return Orientation::Up;
    if (donut.Y() < donut.PreviousY()) return Orientation::Down;
    throw std::runtime_error(
        "TurntableConveyorBelt.GetOrientationForDonutMovement: X and Y have not changed in past step");
  }
  if (donut.Y() != donut.PreviousY()) {
    throw std::runtime_error("TurntableConveyorBelt.GetOrientationForDonutMovement: donut not orthogonal to turntable");
  }
  return donut.X() > donut.PreviousX() ? Orientation::Right : Orientation::Left;
}
