/*
 * Builds start and end points and turns them with the board. Each constructor takes its id from
 * globalID before the increment; Transpose changes cell and facing but leaves the ids alone.
 */
#include "board/end_point.h"
#include "board/start_point.h"

StartPoint::StartPoint(Orientation orientation, std::int32_t x, std::int32_t y, std::int32_t teleportId)
    : TeleportId(teleportId), orientation_(orientation), x_(x), y_(y), id_(globalID++) {}

void StartPoint::Transpose(std::int32_t newBoardWidth, std::int32_t newBoardHeight) {
  // Each new coordinate needs the other old one, so both are computed before storing: (2, 5) on a
  // new 10 by 8 board becomes (4, 5).
  const GridCell cell = TransposeCell({x_, y_}, newBoardWidth, newBoardHeight);
  x_ = cell.x;
  y_ = cell.y;
  orientation_ = TransposeOrientation(orientation_);
}

EndPoint::EndPoint(Orientation orientation, std::int32_t x, std::int32_t y, StationType receivingType,
                   std::int32_t teleportId)
    : TeleportId(teleportId), orientation_(orientation), x_(x), y_(y), id_(globalID++),
      receivingType_(receivingType) {}

void EndPoint::Transpose(std::int32_t newBoardWidth, std::int32_t newBoardHeight) {
  const GridCell cell = TransposeCell({x_, y_}, newBoardWidth, newBoardHeight);
  x_ = cell.x;
  y_ = cell.y;
  orientation_ = TransposeOrientation(orientation_);
}
