/*
 * Exercises single board pieces without a stage or a parser: splitters, turntables, stations,
 * pushers, ovens and exits are built directly and asked where a donut goes or whether it is
 * accepted. The y axis points up, so facing Up means y + 1. Splitters and turntables change state
 * as they are used, so the order of calls within their tests matters. Ids of ovens and exits come
 * from process-wide counting, which is why differences are compared and not fixed numbers.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "board/board_errors.h"
#include "board/conveyor_belt.h"
#include "board/donut.h"
#include "board/end_point.h"
#include "board/start_point.h"
#include "board/station.h"
#include "tests/board/donut_support.h"

namespace {

// The counter starts at 0 again on each call, which suits tests that look at the toppings and not
// at the donut's identity.
Donut WithBits(std::uint8_t bits) {
  std::int32_t counter = 0;
  return DonutWithBits(bits, counter);
}

TEST(SplitterTest, ExitTableToggleAndReset) {
  struct Case {
    Orientation facing, leftTurn, rightTurn;
  };
  // Left and right are meant as seen by the moving donut: facing Down, a left turn leads to Right.
  // Untoggled takes the left turn, toggled the right one.
  for (Case c : {Case{Orientation::Up, Orientation::Left, Orientation::Right},
                 Case{Orientation::Down, Orientation::Right, Orientation::Left},
                 Case{Orientation::Left, Orientation::Down, Orientation::Up},
                 Case{Orientation::Right, Orientation::Up, Orientation::Down}}) {
    EXPECT_EQ(TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(c.facing, false), c.leftTurn);
    EXPECT_EQ(TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(c.facing, true), c.rightTurn);
  }
  TogglingConveyorBelt splitter(Orientation::Up, 1, 1);
  EXPECT_TRUE(splitter.IsFixed());
  EXPECT_EQ(splitter.GetOrientationForDonutMovement(), Orientation::Left);
  splitter.DoToggle();
  EXPECT_EQ(splitter.GetOrientationForDonutMovement(), Orientation::Right);
  splitter.UsedThisTurn = true;
  splitter.Reset();
  EXPECT_EQ(splitter.GetOrientationForDonutMovement(), Orientation::Left);
  EXPECT_FALSE(splitter.UsedThisTurn);

  // Through the base class the override answers.
  const ConveyorBelt& asBelt = splitter;
  EXPECT_EQ(asBelt.GetOrientationForDonutMovement(), Orientation::Left);

  try {
    TogglingConveyorBelt::GetOrientationForDonutMovementFromToggleState(Orientation::None, false);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Orientation not defined.");
  }
}

TEST(TurntableTest, PassageAndEntrySequence) {
  TurntableConveyorBelt table(5, 5);
  EXPECT_EQ(table.orientation, Orientation::Up);
  EXPECT_TRUE(table.IsFixed());
  // Fresh: any side, nothing recorded.
  EXPECT_TRUE(table.CanReceive(4, 5, Orientation::Right));
  EXPECT_TRUE(table.CanReceive(5, 6, Orientation::Down));
  EXPECT_FALSE(table.hasEvaluatedEntryA());

  table.TryToggle(Orientation::Right);  // horizontal crossing opens the vertical passage
  // The toggle has three states: empty before the first crossing, true for an open vertical
  // passage, false for an open horizontal one.
  EXPECT_EQ(table.toggle(), std::optional<bool>(true));
  EXPECT_FALSE(table.CanReceive(4, 5, Orientation::Right));
  // Once the table has toggled, CanReceive is more than a question: accepting this donut from (5,
  // 4) records that cell as entry A and the opposite cell (5, 6) as exit A. Moving this call would
  // change the answers below.
  EXPECT_TRUE(table.CanReceive(5, 4, Orientation::Up));
  EXPECT_TRUE(table.hasEvaluatedEntryA());
  EXPECT_EQ(table.entryAX(), 5);
  EXPECT_EQ(table.entryAY(), 4);
  EXPECT_EQ(table.exitAX(), 5);
  EXPECT_EQ(table.exitAY(), 6);
  // Entering through exit A is refused even though the passage fits.
  EXPECT_FALSE(table.CanReceive(5, 6, Orientation::Down));

  table.TryToggle(Orientation::Up);  // same step: no change
  EXPECT_EQ(table.toggle(), std::optional<bool>(true));
  // The flag allows one toggle per logical step, and clearing it by hand stands for the start of
  // the next step. A vertical crossing then opens the horizontal passage.
  table.HasTriedToggleThisLogicalStep = false;
  table.TryToggle(Orientation::Up);
  EXPECT_EQ(table.toggle(), std::optional<bool>(false));

  // Accepted from (4, 5), which becomes entry B. From here on (6, 5) is refused, even while the
  // horizontal passage is open.
  EXPECT_TRUE(table.CanReceive(4, 5, Orientation::Right));
  EXPECT_TRUE(table.hasEvaluatedEntryB());
  EXPECT_EQ(table.entryBX(), 4);
  // Neither A nor B: refused whatever the passage.
  EXPECT_FALSE(table.CanReceive(6, 5, Orientation::Left));
  table.HasTriedToggleThisLogicalStep = false;
  table.TryToggle(Orientation::Right);
  EXPECT_FALSE(table.CanReceive(6, 5, Orientation::Left));
  EXPECT_TRUE(table.CanReceive(5, 4, Orientation::Up));
  // Wrong direction from the right cell, and diagonal approaches.
  EXPECT_FALSE(table.CanReceive(5, 4, Orientation::Down));
  EXPECT_FALSE(table.CanReceive(4, 4, Orientation::Up));

  table.Reset();
  EXPECT_FALSE(table.toggle().has_value());
  EXPECT_FALSE(table.hasEvaluatedEntryA());
  EXPECT_FALSE(table.hasEvaluatedEntryB());
  // Reset puts the recorded cells back to negative values that no board cell has; 0 could be a
  // real coordinate. The table's own position stays.
  EXPECT_EQ(table.entryAX(), -100);
  EXPECT_EQ(table.exitAY(), -150);
  EXPECT_EQ(table.iterationsUntilToggle(), 1);
  EXPECT_EQ(table.X(), 5);
  EXPECT_EQ(table.Y(), 5);
}

TEST(TurntableTest, FirstVerticalCrossingOpensHorizontal) {
  TurntableConveyorBelt table(0, 0);
  table.TryToggle(Orientation::Down);
  EXPECT_EQ(table.toggle(), std::optional<bool>(false));
}

TEST(TurntableTest, MovementFollowsTheArrivalDirection) {
  std::int32_t counter = 0;
  TurntableConveyorBelt table(2, 2);
  // The arrival direction comes from the previous and the current cell: from (2, 1) to (2, 2) is
  // Up, and the donut goes straight on.
  Donut donut(2, 1, false, 0, counter);
  donut.SetPosition(2, 2);
  EXPECT_EQ(table.GetOrientationForDonutMovement(donut), Orientation::Up);
  Donut fromRight(3, 2, false, 0, counter);
  fromRight.SetPosition(2, 2);
  EXPECT_EQ(table.GetOrientationForDonutMovement(fromRight), Orientation::Left);

  // This donut has not moved, so there is no direction to derive and the call throws.
  Donut still(2, 2, false, 0, counter);
  EXPECT_THROW(table.GetOrientationForDonutMovement(still), std::runtime_error);
  Donut diagonal(1, 1, false, 0, counter);
  diagonal.SetPosition(2, 2);
  try {
    table.GetOrientationForDonutMovement(diagonal);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TurntableConveyorBelt.GetOrientationForDonutMovement: donut not orthogonal to turntable");
  }
}

TEST(StationTest, AcceptanceByTheToppingJustBefore) {
  struct Case {
    StationType station;
    std::uint8_t bits;
    bool accepts;
  };
  // The bits are 1 for plain, 2 frosting, 4 sprinkles, 8 whipped cream and 16 cherries. The
  // highest bit set is what counts: cherries accept 11 (1 + 2 + 8) because whipped cream is on
  // top, but refuse 7, where sprinkles are.
  for (Case c : {Case{StationType::Frosting, 1, true}, Case{StationType::Frosting, 3, false},
                 Case{StationType::Sprinkles, 1, false}, Case{StationType::Sprinkles, 3, true},
                 Case{StationType::Sprinkles, 7, false}, Case{StationType::WhippedCream, 7, true},
                 Case{StationType::Cherries, 11, true}, Case{StationType::Cherries, 7, false},
                 Case{StationType::Cherries, 31, false}, Case{StationType::Plain, 1, false},
                 Case{StationType::Any, 31, false}}) {
    Station station(c.station, Orientation::Up, 0, 0);
    EXPECT_EQ(station.CanApply(WithBits(c.bits)), c.accepts) << int(c.station) << " bits " << int(c.bits);
  }
  // A plain station answers false for bits 1, as in the table above, but throws for bits 3, so a
  // caller can't count on getting an answer.
  Station plain(StationType::Plain, Orientation::Up, 0, 0);
  try {
    plain.CanApply(WithBits(3));
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "StationType not implemented");
  }
}

TEST(StationTest, PusherReactsToTheMostRecentTopping) {
  const Pusher frosting(StationType::Frosting, Orientation::Left, 0, 0);
  EXPECT_TRUE(frosting.CanApply(WithBits(3)));
  EXPECT_FALSE(frosting.CanApply(WithBits(7)));
  const Pusher plain(StationType::Plain, Orientation::Left, 0, 0);
  EXPECT_TRUE(plain.CanApply(WithBits(1)));
  EXPECT_FALSE(plain.CanApply(WithBits(3)));
  // A frosting station refuses bits 3 in the table above, so true here shows that the pusher's own
  // rule answers through the base class.
  const Station& asStation = frosting;
  EXPECT_TRUE(asStation.CanApply(WithBits(3)));
}

TEST(StationTest, TargetsAndUndefinedFacing) {
  struct Case {
    Orientation facing;
    int x, y;
  };
  for (Case c : {Case{Orientation::Up, 3, 5}, Case{Orientation::Down, 3, 3}, Case{Orientation::Left, 2, 4},
                 Case{Orientation::Right, 4, 4}}) {
    Station station(StationType::Frosting, c.facing, 3, 4);
    EXPECT_EQ(station.GetTargetX(), c.x);
    EXPECT_EQ(station.GetTargetY(), c.y);
  }
  // Building a station without a facing is allowed; asking for its target is what throws.
  Station none(StationType::Frosting, Orientation::None, 3, 4);
  try {
    none.GetTargetX();
    FAIL();
  } catch (const NotImplementedError& e) {
    EXPECT_STREQ(e.what(), "Orientation not defined");
  }
  EXPECT_THROW(none.GetTargetY(), NotImplementedError);
}

TEST(TransposeTest, PortraitTurnOfEachPiece) {
  ConveyorBelt belt(Orientation::Right, 4, 0, true);
  // A cell (x, y) moves to (3 - 1 - y, 5 - 1 - x), so (4, 0) becomes (2, 0) and, further down, (1,
  // 2) becomes (0, 3). Growing x turns into shrinking y, hence Right becomes Down.
  belt.Transpose(3, 5, true);
  EXPECT_EQ(belt.X(), 2);
  EXPECT_EQ(belt.Y(), 0);
  EXPECT_EQ(belt.orientation, Orientation::Down);
  ConveyorBelt kept(Orientation::Right, 4, 0, true);
  // With false as the last argument the belt keeps its facing.
  kept.Transpose(3, 5, false);
  EXPECT_EQ(kept.orientation, Orientation::Right);

  struct Case {
    Orientation before, after;
  };
  for (Case c : {Case{Orientation::Up, Orientation::Left}, Case{Orientation::Down, Orientation::Right},
                 Case{Orientation::Left, Orientation::Up}, Case{Orientation::Right, Orientation::Down},
                 Case{Orientation::None, Orientation::None}}) {
    Station station(StationType::Sprinkles, c.before, 1, 2);
    station.Transpose(3, 5);
    EXPECT_EQ(station.orientation(), c.after);
    EXPECT_EQ(station.X(), 0);
    EXPECT_EQ(station.Y(), 3);
    StartPoint oven(c.before, 1, 2, 0);
    oven.Transpose(3, 5);
    EXPECT_EQ(oven.orientation(), c.after);
    EndPoint exit(c.before, 1, 2, StationType::Any, 0);
    exit.Transpose(3, 5);
    EXPECT_EQ(exit.orientation(), c.after);
  }
}

TEST(PointTest, ProcessWideIdsCountUp) {
  StartPoint first(Orientation::Up, 0, 0, 0);
  StartPoint second(Orientation::Up, 0, 0, 2);
  EXPECT_EQ(second.ID(), first.ID() + 1);
  EXPECT_EQ(second.TeleportId, 2);
  EndPoint a(Orientation::Up, 0, 0, StationType::Frosting, 0);
  EndPoint b(Orientation::Up, 0, 0, StationType::Any, 1);
  EXPECT_EQ(b.ID(), a.ID() + 1);
  EXPECT_EQ(a.ReceivingType(), StationType::Frosting);
  EXPECT_FALSE(first.HasAnyDonutFromHereMadeItToAnExit());
  first.NumberOfDeliveredDonuts = 1;
  EXPECT_TRUE(first.HasAnyDonutFromHereMadeItToAnExit());
}

}  // namespace
