/*
 * Tests StageData as a set of piece lists that are edited by cell. CreateStationAtPosition picks
 * the list from the kind of piece and appends to it, and RemoveStationAtPosition clears a cell
 * across the lists. Fixed belts stand apart: the test pushes them into their list directly, and
 * removal leaves them in place.
 */
#include "board/stage_data.h"

#include <gtest/gtest.h>

namespace {

TEST(StageDataTest, FreshRecordIsEmpty) {
  const StageData stage;
  EXPECT_EQ(stage.startingPoint, StageData::INVALID_START);
  // Both coordinates are the lowest 32-bit value, so the marker can't be mistaken for a board cell
  // such as (0, 0). It is written as a subtraction because 2147483648 alone does not fit a 32-bit
  // int.
  EXPECT_EQ(StageData::INVALID_START, (GridCell{-2147483647 - 1, -2147483647 - 1}));
  EXPECT_TRUE(stage.stations.empty() && stage.pushers.empty() && stage.fixedWalls.empty() &&
              stage.togglingConveyorBelts.empty() && stage.turntableConveyorBelts.empty() &&
              stage.startPoints.empty() && stage.endPoints.empty() && stage.startingConveyorBelts.empty() &&
              stage.winConditions.empty() && stage.SpawnTypes.empty());
}

TEST(StageDataTest, CreateAppendsOnePieceOfTheKind) {
  StageData stage;
  // Neither a conveyor nor a value outside the enumeration adds a station, and neither call
  // throws.
  stage.CreateStationAtPosition(BoardPieceType::Conveyor, StationType::Plain, {1, 1}, Orientation::Up, 0);
  stage.CreateStationAtPosition(static_cast<BoardPieceType>(42), StationType::Plain, {1, 1}, Orientation::Up, 0);
  EXPECT_TRUE(stage.stations.empty());

  // For a station the kind of piece decides the type and the StationType argument is ignored:
  // Plain is passed, Cherries comes out. Exits and pushers below do take their type from that
  // argument.
  stage.CreateStationAtPosition(BoardPieceType::Cherries, StationType::Plain, {2, 3}, Orientation::Left, 0);
  ASSERT_EQ(stage.stations.size(), 1u);
  EXPECT_EQ(stage.stations[0]->stationType(), StationType::Cherries);
  EXPECT_EQ(stage.stations[0]->orientation(), Orientation::Left);
  EXPECT_EQ(stage.stations[0]->X(), 2);
  EXPECT_EQ(stage.stations[0]->Y(), 3);

  stage.CreateStationAtPosition(BoardPieceType::EndPoints, StationType::Sprinkles, {0, 1}, Orientation::Right, 2);
  ASSERT_EQ(stage.endPoints.size(), 1u);
  EXPECT_EQ(stage.endPoints[0]->ReceivingType(), StationType::Sprinkles);
  EXPECT_EQ(stage.endPoints[0]->TeleportId, 2);

  stage.CreateStationAtPosition(BoardPieceType::Pushers, StationType::Frosting, {4, 4}, Orientation::Down, 0);
  stage.CreateStationAtPosition(BoardPieceType::Togglers, StationType::Plain, {4, 5}, Orientation::Down, 0);
  stage.CreateStationAtPosition(BoardPieceType::Turntables, StationType::Plain, {4, 6}, Orientation::Down, 0);
  stage.CreateStationAtPosition(BoardPieceType::StartPoints, StationType::Plain, {4, 7}, Orientation::Down, 3);
  stage.CreateStationAtPosition(BoardPieceType::FixedWalls, StationType::Plain, {4, 8}, Orientation::Down, 0);
  EXPECT_EQ(stage.pushers.at(0)->stationType(), StationType::Frosting);
  EXPECT_EQ(stage.togglingConveyorBelts.at(0)->orientation, Orientation::Down);
  // A turntable ignores the facing it is given: Down is passed, Up is kept.
  EXPECT_EQ(stage.turntableConveyorBelts.at(0)->orientation, Orientation::Up);
  EXPECT_EQ(stage.startPoints.at(0)->TeleportId, 3);
  EXPECT_EQ(stage.fixedWalls.at(0)->Y(), 8);
}

TEST(StageDataTest, RemoveTakesEveryPieceOnTheCellButFixedBelts) {
  StageData stage;
  // The two stations on (2, 2) are at indexes 0 and 2, so removal must take both and keep the
  // other two in their order.
  stage.CreateStationAtPosition(BoardPieceType::Frosting, StationType::Plain, {2, 2}, Orientation::Up, 0);
  stage.CreateStationAtPosition(BoardPieceType::Sprinkles, StationType::Plain, {1, 1}, Orientation::Up, 0);
  stage.CreateStationAtPosition(BoardPieceType::Sprinkles, StationType::Plain, {2, 2}, Orientation::Up, 0);
  stage.CreateStationAtPosition(BoardPieceType::WhippedCream, StationType::Plain, {3, 3}, Orientation::Up, 0);
  stage.CreateStationAtPosition(BoardPieceType::FixedWalls, StationType::Plain, {2, 2}, Orientation::Up, 0);
  stage.startingConveyorBelts.push_back(std::make_shared<ConveyorBelt>(Orientation::Up, 2, 2, true));
  stage.RemoveStationAtPosition({2, 2});
  ASSERT_EQ(stage.stations.size(), 2u);
  EXPECT_EQ(stage.stations[0]->stationType(), StationType::Sprinkles);
  EXPECT_EQ(stage.stations[1]->stationType(), StationType::WhippedCream);
  EXPECT_TRUE(stage.fixedWalls.empty());
  EXPECT_EQ(stage.startingConveyorBelts.size(), 1u);
  stage.RemoveStationAtPosition({9, 9});
  EXPECT_EQ(stage.stations.size(), 2u);
}

}  // namespace
