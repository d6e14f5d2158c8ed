#pragma once
// An oven (TeleportId 0) or the exit side of teleporter TeleportId. IDs come
// from a process-wide counter that is never reset, so every start point ever
// made (any stage, any reparse) has its own.

#include <cstdint>

#include "board/board_piece.h"

class StartPoint final : public IBoardPiece {
 public:
  StartPoint(Orientation orientation, std::int32_t x, std::int32_t y, std::int32_t teleportId);

  std::int32_t X() const override { return x_; }
  std::int32_t Y() const override { return y_; }
  Orientation orientation() const { return orientation_; }
  std::int32_t ID() const { return id_; }
  bool HasAnyDonutFromHereMadeItToAnExit() const { return NumberOfDeliveredDonuts > 0; }
  void Transpose(std::int32_t newBoardWidth, std::int32_t newBoardHeight);

  bool UsedThisTurn = false;
  std::int32_t BlankSpacesUntilNewDonut = 0;
  std::int32_t TeleportId = 0;
  std::int32_t StepsSinceLastDonutSpawn = 0;
  std::int32_t NumberOfDeliveredDonuts = 0;
  bool WillEventuallyProduceADonutThatLeadsToAnyExit = false;

 private:
  static inline std::int32_t globalID = 0;

  Orientation orientation_;
  std::int32_t x_;
  std::int32_t y_;
  std::int32_t id_;
};
