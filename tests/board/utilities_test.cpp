/*
 * Pins down the grid helpers: steps and turns of a facing, neighbouring cells, world positions,
 * sprite angles and random points. Much of it concerns input outside the normal range, where each
 * helper has its own fallback: some leave the value alone, others return a fixed answer. The tests
 * share no changing state and use a stage only for its width and height.
 */
#include "board/utilities.h"

#include <gtest/gtest.h>

#include "board/stage_data.h"

namespace {

StageData Board(int width, int height) {
  StageData stage;
  stage.boardWidth = width;
  stage.boardHeight = height;
  return stage;
}

constexpr Orientation kFacings[] = {Orientation::Up, Orientation::Down, Orientation::Left, Orientation::Right};
// Matches none of the known facings, so it reaches the fallback of each helper.
const auto kOutOfRange = static_cast<Orientation>(9);

TEST(UtilitiesTest, OffsetsAndUnknownFacingsLeaveOutputs) {
  struct Case {
    Orientation orientation;
    int dx, dy;
  };
  for (Case c : {Case{Orientation::Up, 0, 1}, Case{Orientation::Down, 0, -1}, Case{Orientation::Left, -1, 0},
                 Case{Orientation::Right, 1, 0}, Case{Orientation::None, 7, 8}, Case{kOutOfRange, 7, 8}}) {
    // Real offsets lie between -1 and 1, so 7 and 8 can survive only if the helper did not write
    // to its outputs.
    int dx = 7, dy = 8;
    Utilities::GetOrientationOffsets(c.orientation, dx, dy);
    EXPECT_EQ(dx, c.dx) << int(c.orientation);
    EXPECT_EQ(dy, c.dy) << int(c.orientation);
  }
}

TEST(UtilitiesTest, RotationsAndOpposites) {
  for (Orientation o : kFacings) {
    Orientation turned = o;
    for (int i = 0; i < 4; ++i) turned = Utilities::RotateOrientation(turned, RotationDirection::Clockwise);
    EXPECT_EQ(turned, o);
    EXPECT_EQ(Utilities::RotateOrientation(Utilities::RotateOrientation(o, RotationDirection::Clockwise),
                                           RotationDirection::Counterclockwise),
              o);
    EXPECT_EQ(Utilities::GetOppositeOrientation(Utilities::GetOppositeOrientation(o)), o);
  }
  EXPECT_EQ(Utilities::RotateOrientation(Orientation::Up, RotationDirection::Clockwise), Orientation::Right);
  // Any direction other than 0 counts as counterclockwise.
  EXPECT_EQ(Utilities::RotateOrientation(Orientation::Up, static_cast<RotationDirection>(7)), Orientation::Left);
  // Turning leaves None and unknown facings as they are, unlike the opposite lookup below.
  EXPECT_EQ(Utilities::RotateOrientation(Orientation::None, RotationDirection::Clockwise), Orientation::None);
  EXPECT_EQ(Utilities::RotateOrientation(kOutOfRange, RotationDirection::Counterclockwise), kOutOfRange);
  // None and unknown facings fall back to Right, the same answer as for Left. Taking the opposite
  // twice therefore gives back the start only for the four real facings: None would end up as
  // Left.
  EXPECT_EQ(Utilities::GetOppositeOrientation(Orientation::None), Orientation::Right);
  EXPECT_EQ(Utilities::GetOppositeOrientation(kOutOfRange), Orientation::Right);
  EXPECT_EQ(Utilities::GetOppositeOrientation(Orientation::Left), Orientation::Right);
}

TEST(UtilitiesTest, DifferenceAndNeighbours) {
  // With no difference on either axis the answer is Up, so Up alone doesn't prove that the cells
  // differ.
  EXPECT_EQ(Utilities::GetDifferenceOrientation({2, 2}, {2, 2}), Orientation::Up);
  EXPECT_EQ(Utilities::GetDifferenceOrientation({2, 2}, {2, 1}), Orientation::Down);
  // The x axis decides whenever it differs, even if y is further away: here x grows by 3 and y by
  // 7, and the result is still Right.
  EXPECT_EQ(Utilities::GetDifferenceOrientation({2, 2}, {5, 9}), Orientation::Right);
  EXPECT_EQ(Utilities::GetDifferenceOrientation({2, 2}, {1, -9}), Orientation::Left);
  // Neighbours differ by exactly one step on one axis, so diagonal cells and a cell paired with
  // itself don't count.
  EXPECT_FALSE(Utilities::AreCellsNeighbors({1, 1}, {2, 2}));
  EXPECT_TRUE(Utilities::AreCellsNeighbors({3, 0}, {3, 1}));
  EXPECT_TRUE(Utilities::AreCellsNeighbors({4, 0}, {3, 0}));
  EXPECT_FALSE(Utilities::AreCellsNeighbors({3, 3}, {3, 3}));
  // Both cells share y, so the answer rests on the x distance to the largest 32-bit int. That
  // distance must not wrap round to 1.
  EXPECT_FALSE(Utilities::AreCellsNeighbors(StageData::INVALID_START, {2147483647, StageData::INVALID_START.y}));
}

TEST(UtilitiesTest, NeighbouringCellsOnAFiveByFourBoard) {
  const StageData stage = Board(5, 4);
  GridCell out;
  // Valid cells run from (0, 0) to (4, 3). A step over the edge returns false and sets the output
  // to the starting cell.
  EXPECT_FALSE(Utilities::TryGetNeighboringCell(stage, {4, 1}, Orientation::Right, out));
  EXPECT_EQ(out, (GridCell{4, 1}));
  EXPECT_TRUE(Utilities::TryGetNeighboringCell(stage, {0, 0}, Orientation::Up, out));
  EXPECT_EQ(out, (GridCell{0, 1}));
  EXPECT_FALSE(Utilities::TryGetNeighboringCell(stage, {2, 0}, Orientation::Down, out));
  // True means that no edge stopped the step, not that the cell changed: None succeeds and stays
  // where it is.
  EXPECT_TRUE(Utilities::TryGetNeighboringCell(stage, {2, 3}, Orientation::None, out));
  EXPECT_EQ(out, (GridCell{2, 3}));
  // A cell already off the board moves a step without an edge test of its own.
  EXPECT_TRUE(Utilities::TryGetNeighboringCell(stage, {9, 1}, Orientation::Right, out));
  EXPECT_EQ(out, (GridCell{10, 1}));

  // Without a success flag, a blocked step and an unknown facing look alike: both return the
  // starting cell.
  EXPECT_EQ(Utilities::GetNeighboringCell(stage, {0, 0}, Orientation::Down), (GridCell{0, 0}));
  EXPECT_EQ(Utilities::GetNeighboringCell(stage, {4, 3}, Orientation::Right), (GridCell{4, 3}));
  EXPECT_EQ(Utilities::GetNeighboringCell(stage, {4, 3}, Orientation::Left), (GridCell{3, 3}));
  EXPECT_EQ(Utilities::GetNeighboringCell(stage, {1, 3}, Orientation::Up), (GridCell{1, 3}));
  EXPECT_EQ(Utilities::GetNeighboringCell(stage, {1, 3}, kOutOfRange), (GridCell{1, 3}));
}

TEST(UtilitiesTest, WorldPositionsAndAngles) {
  // The board is centred on the origin, so cell (0, 0) lies half the size to the left and below:
  // -4 / 2 = -2 and -3 / 2 = -1.5.
  const glm::vec3 p = Utilities::GetWorldPosition(Board(4, 3), {0, 0});
  EXPECT_FLOAT_EQ(p.x, -2.0f);
  EXPECT_FLOAT_EQ(p.y, -1.5f);
  EXPECT_FLOAT_EQ(p.z, 0.0f);
  // An odd width shows that the halving keeps its fraction; integer division would give -2 here.
  EXPECT_FLOAT_EQ(Utilities::GetWorldPosition(Board(5, 3), {0, 0}).x, -2.5f);

  // Left is positive and Right negative, so angles grow counterclockwise. Values without a case
  // give 0, for facings and corners alike.
  EXPECT_EQ(Utilities::GetRotationForOrientation(Orientation::Down), 180.0f);
  EXPECT_EQ(Utilities::GetRotationForOrientation(Orientation::Left), 90.0f);
  EXPECT_EQ(Utilities::GetRotationForOrientation(Orientation::Right), -90.0f);
  EXPECT_EQ(Utilities::GetRotationForOrientation(kOutOfRange), 0.0f);
  EXPECT_EQ(Utilities::GetZRotationForWallOrientation(SideWallOrientations::Top), -90.0f);
  EXPECT_EQ(Utilities::GetZRotationForWallOrientation(SideWallOrientations::Bottom), 90.0f);
  EXPECT_EQ(Utilities::GetZRotationForCornerOrientation(CornerWallOrientations::TopRight), 180.0f);
  EXPECT_EQ(Utilities::GetZRotationForCornerOrientation(static_cast<CornerWallOrientations>(8)), 0.0f);
}

TEST(UtilitiesTest, RandomPointStaysInItsBoxAndMaximaRise) {
  // The second vector is the half size around the centre: x spans 1 - 0.5 to 1 + 0.5 and z spans 3
  // - 2 to 3 + 2. A half size of 0 pins y to 2. The points are random, so the limits are checked
  // over 100 draws.
  const Bounds box{{1.0f, 2.0f, 3.0f}, {0.5f, 0.0f, 2.0f}};
  for (int i = 0; i < 100; ++i) {
    const glm::vec3 p = Utilities::RandomPointInBounds(box);
    EXPECT_GE(p.x, 0.5f);
    EXPECT_LE(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_GE(p.z, 1.0f);
    EXPECT_LE(p.z, 5.0f);
  }
  // Each maximum is raised on its own: 5 replaces 3 for x, while 1 is below 3 and leaves y
  // unchanged.
  int xMax = 3, yMax = 3;
  Utilities::SetMaxXY(5, 1, xMax, yMax);
  EXPECT_EQ(xMax, 5);
  EXPECT_EQ(yMax, 3);
}

}  // namespace
