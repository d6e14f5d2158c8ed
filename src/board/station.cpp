/*
 * Decides whether a donut may take a topping or be pushed, and works out which cell a piece faces.
 * The checks only read the donut's toppings. The target is computed from position and facing on
 * each call, so it needs no update after Transpose.
 */
#include "board/station.h"

#include <stdexcept>

#include "board/board_errors.h"
#include "board/donut.h"

Station::Station(StationType stationType, Orientation orientation, std::int32_t x, std::int32_t y)
    : orientation_(orientation), stationType_(stationType), x_(x), y_(y) {}

bool Station::CanApply(const Donut& donut) const {
  if (donut.ContainsVisitedStationType(stationType_)) return false;
  // Only the topping just before this one in the chain is required.
  switch (stationType_) {
    case StationType::Frosting: return true;
    case StationType::Sprinkles: return donut.ContainsVisitedStationType(StationType::Frosting);
    case StationType::WhippedCream: return donut.ContainsVisitedStationType(StationType::Sprinkles);
    case StationType::Cherries: return donut.ContainsVisitedStationType(StationType::WhippedCream);
    default: throw std::invalid_argument("StationType not implemented");
  }
}

// A station at (3, 2) facing Left targets (2, 2). No board is consulted, so a piece at the edge
// can face a cell outside it.
std::int32_t Station::GetTargetX() const {
  switch (orientation_) {
    case Orientation::Up:
    case Orientation::Down: return x_;
    case Orientation::Left: return WrapSub(x_, 1);
    case Orientation::Right: return WrapAdd(x_, 1);
    default: throw NotImplementedError("Orientation not defined");
  }
}

std::int32_t Station::GetTargetY() const {
  switch (orientation_) {
    case Orientation::Left:
    case Orientation::Right: return y_;
    case Orientation::Up: return WrapAdd(y_, 1);
    case Orientation::Down: return WrapSub(y_, 1);
    default: throw NotImplementedError("Orientation not defined");
  }
}

void Station::Transpose(std::int32_t newBoardWidth, std::int32_t newBoardHeight) {
  // Taken from the old pair before either coordinate is overwritten.
  const GridCell cell = TransposeCell({x_, y_}, newBoardWidth, newBoardHeight);
  x_ = cell.x;
  y_ = cell.y;
  orientation_ = TransposeOrientation(orientation_);
}

// Only the latest topping counts here, whereas a station looks through all those visited.
bool Pusher::CanApply(const Donut& donut) const { return donut.GetMostRecentStationType() == stationType(); }
