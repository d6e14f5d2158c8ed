#pragma once
// An exit (TeleportId 0) or the entrance side of teleporter TeleportId. IDs
// come from a process-wide counter that is never reset.

#include <cstdint>

#include "board/board_piece.h"

class EndPoint final : public IBoardPiece {
 public:
  EndPoint(Orientation orientation, std::int32_t x, std::int32_t y, StationType receivingType,
           std::int32_t teleportId);

  std::int32_t X() const override { return x_; }
  std::int32_t Y() const override { return y_; }
  // For an exit, the direction a donut must move to enter it.
  Orientation orientation() const { return orientation_; }
  std::int32_t ID() const { return id_; }
  // One topping chain value, or Any.
  StationType ReceivingType() const { return receivingType_; }
  void Transpose(std::int32_t newBoardWidth, std::int32_t newBoardHeight);

  bool UsedThisTurn = false;
  bool HasReceivedAnything = false;
  bool WillEventuallyReceiveAnything = false;
  std::int32_t TeleportId = 0;
  bool AllowFlashingWhilePlaying = false;

 private:
  static inline std::int32_t globalID = 0;

  Orientation orientation_;
  std::int32_t x_;
  std::int32_t y_;
  std::int32_t id_;
  StationType receivingType_;
};
