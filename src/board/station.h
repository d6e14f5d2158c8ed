#pragma once
// Topping stations and pushers. Both face a neighbouring cell (their target):
// a station tops a donut as it moves onto that cell, a pusher pushes a donut
// standing there one cell further the same way.

#include <cstdint>

#include "board/board_piece.h"

class Donut;

class Station : public IBoardPiece {
 public:
  Station(StationType stationType, Orientation orientation, std::int32_t x, std::int32_t y);

  std::int32_t X() const final { return x_; }
  std::int32_t Y() const final { return y_; }
  Orientation orientation() const { return orientation_; }
  StationType stationType() const { return stationType_; }

  // Whether the station would add its topping to this donut. Throws
  // std::invalid_argument "StationType not implemented" for a kind outside the
  // four toppings (unless the donut already carries it).
  virtual bool CanApply(const Donut& donut) const;
  // The faced cell. Throw NotImplementedError "Orientation not defined" for a facing outside Up..Right.
  std::int32_t GetTargetX() const;
  std::int32_t GetTargetY() const;
  void Transpose(std::int32_t newBoardWidth, std::int32_t newBoardHeight);

  bool UsedThisTurn = false;

 private:
  Orientation orientation_;
  StationType stationType_;
  std::int32_t x_;
  std::int32_t y_;
};

class Pusher final : public Station {
 public:
  using Station::Station;

  // True when the donut's most recent topping is the one this pusher reacts to.
  bool CanApply(const Donut& donut) const override;
};
