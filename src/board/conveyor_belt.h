#pragma once
// Belts: the plain belt (fixed by the stage or laid by the player), the
// splitter that alternates its two exits, and the turntable that lets donuts
// cross straight over it along one passage at a time.

#include <cstdint>
#include <optional>

#include "board/board_piece.h"

class Donut;

class ConveyorBelt : public IBoardPiece {
 public:
  ConveyorBelt(Orientation orientation, std::int32_t x, std::int32_t y, bool isFixed);

  std::int32_t X() const final { return x_; }
  std::int32_t Y() const final { return y_; }
  // True for a belt of the stage (every splitter and turntable); false for the player's.
  bool IsFixed() const { return isFixed_; }

  virtual Orientation GetOrientationForDonutMovement() const { return orientation; }
  void Transpose(std::int32_t newBoardWidth, std::int32_t newBoardHeight, bool changeOrientation);

  // The direction the belt carries a donut; the layout editor turns belts through it.
  Orientation orientation;

 private:
  std::int32_t x_;
  std::int32_t y_;
  bool isFixed_;
};

class TogglingConveyorBelt final : public ConveyorBelt {
 public:
  TogglingConveyorBelt(Orientation orientation, std::int32_t x, std::int32_t y);

  // Side the next donut leaves by: false the left turn, true the right turn.
  bool toggle() const { return toggle_; }
  void Reset();
  void DoToggle() { toggle_ = !toggle_; }
  Orientation GetOrientationForDonutMovement() const override;
  // Throws std::invalid_argument "Orientation not defined." outside Up..Right.
  static Orientation GetOrientationForDonutMovementFromToggleState(Orientation orientation, bool toggleState);

  bool UsedThisTurn = false;

 private:
  bool toggle_ = false;
};

class TurntableConveyorBelt final : public ConveyorBelt {
 public:
  static constexpr std::int32_t StandardToggleIterations = 1;

  TurntableConveyorBelt(std::int32_t x, std::int32_t y);

  // Back to the constructor's state; the cell is kept.
  void Reset();
  // Changes the passage at most once per step (until HasTriedToggleThisLogicalStep is cleared).
  void TryToggle(Orientation orientation);
  // Whether a donut at (fromX, fromY) moving `orientation` may enter; may record
  // an entry side, so it is called only right before such a move.
  bool CanReceive(std::int32_t fromX, std::int32_t fromY, Orientation orientation);
  // Straight on, in the direction the donut came onto the turntable. Throws
  // std::runtime_error when the donut did not move or came diagonally.
  Orientation GetOrientationForDonutMovement(const Donut& donut) const;
  using ConveyorBelt::GetOrientationForDonutMovement;

  // The passage: unset before the first crossing, true vertical, false horizontal.
  std::optional<bool> toggle() const { return toggle_; }
  std::int32_t iterationsUntilToggle() const { return iterationsUntilToggle_; }
  bool hasEvaluatedEntryA() const { return hasEvaluatedEntryA_; }
  bool hasEvaluatedEntryB() const { return hasEvaluatedEntryB_; }
  std::int32_t entryAX() const { return entryAX_; }
  std::int32_t entryAY() const { return entryAY_; }
  std::int32_t entryBX() const { return entryBX_; }
  std::int32_t entryBY() const { return entryBY_; }
  std::int32_t exitAX() const { return exitAX_; }
  std::int32_t exitAY() const { return exitAY_; }

  bool UsedThisTurn = false;
  // Cleared by the simulation at every step.
  bool HasTriedToggleThisLogicalStep = false;

 private:
  bool TrySetEntryAndExitPoints(std::int32_t entryX, std::int32_t entryY, std::int32_t exitX, std::int32_t exitY);

  std::int32_t iterationsUntilToggle_ = StandardToggleIterations;
  bool hasEvaluatedEntryA_ = false;
  bool hasEvaluatedEntryB_ = false;
  // Negative sentinels while unrecorded.
  std::int32_t entryAX_ = -100;
  std::int32_t entryAY_ = -110;
  std::int32_t entryBX_ = -120;
  std::int32_t entryBY_ = -130;
  std::int32_t exitAX_ = -140;
  std::int32_t exitAY_ = -150;
  std::optional<bool> toggle_;
};
