// Edge rails of belts, rounded corners of turntables and exits, and the
// tutorials' path question.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "board/stage_data.h"
#include "presentation/station_views.h"
#include "tests/gameplay/stage_fixture.h"

namespace gameplay_test {
namespace {

using ConveyorEdgesTest = StageTest;

// Cells count from the bottom left: the last row of a board text is y = 0 and Up adds 1 to y. In a
// 5 x 3 board the middle of the top row is therefore {2, 2}.
struct Belt {
  GridCell cell;
  Orientation o;
};

// Lays the belts as written (no turning).
void LayAll(StageManager& stage, const std::vector<Belt>& belts) {
  // The switch holds until the function returns. With snapping on, a belt could turn toward a
  // neighbour while being laid, and the test would no longer have the layout it wrote down.
  ConveyorManager::ScopedSwitch noSnap(ConveyorManager::SkipEndPointConveyorSnapping);
  // Passing the same cell as start and target is a tap, so no earlier belt is turned toward this
  // one. Belts go down in list order, which lets a case choose which view is created last.
  for (const Belt& b : belts) stage.AddConveyorBelt(b.cell, b.cell, b.o, false, false);
}

// A missing view is recorded as a failure, and a default state is returned, so the caller can go
// on comparing without touching a null pointer.
ConveyorEdgeState Shown(StageManager& stage, GridCell cell) {
  BeltView* view = stage.conveyorManager()->GetBeltView(cell);
  EXPECT_NE(view, nullptr);
  return view ? view->edgeState : ConveyorEdgeState{};
}

// Expected values are written in this same order: exit left, exit right, entrance left, entrance
// right.
StationCornerState ShownCorners(const StationViewBase& view) {
  return {view.exitLeftRoundyBit->activeSelf(), view.exitRightRoundyBit->activeSelf(),
          view.entranceLeftRoundyBit->activeSelf(), view.entranceRightRoundyBit->activeSelf()};
}

// The rails and corner pieces a belt view shows, as a state; false when the
// corner pieces disagree with the side rails.
bool ShownRailsMatch(const BeltView& view, const ConveyorEdgeState& state) {
  // The order is entrance, exit, left, right, as in the expected values of the cases.
  const ConveyorEdgeState shown{view.entranceBeltEdge->activeSelf(), view.exitBeltEdge->activeSelf(),
                                view.leftBeltEdge->activeSelf(), view.rightBeltEdge->activeSelf()};
  // The two pieces of a side must agree. If just one of them is active, both the "corners" and the
  // "no corners" flag of that side are false, so the match fails whatever the rail says.
  const bool cornersLeft = view.exitLeftRoundyBit->activeSelf() && view.entranceLeftRoundyBit->activeSelf();
  const bool cornersRight = view.exitRightRoundyBit->activeSelf() && view.entranceRightRoundyBit->activeSelf();
  const bool noCornersLeft = !view.exitLeftRoundyBit->activeSelf() && !view.entranceLeftRoundyBit->activeSelf();
  const bool noCornersRight = !view.exitRightRoundyBit->activeSelf() && !view.entranceRightRoundyBit->activeSelf();
  // A side rail and its round pieces exclude each other: a closed side shows the rail and neither
  // piece, an open side shows both pieces and no rail.
  return shown == state && (state.showLeft ? noCornersLeft : cornersLeft) &&
         (state.showRight ? noCornersRight : cornersRight);
}

struct EdgeCase {
  const char* name;
  const char* rows;  // 5 x 3, top row first
  std::vector<Belt> belts;
  GridCell probe;
  ConveyorEdgeState expected;  // entrance, exit, left, right
  // Changes the parsed data before the stage is built, for settings the row text does not carry
  // here, such as a TeleportId. An empty function means no change.
  std::function<void(StageData&)> adjust = {};
};

constexpr auto U = Orientation::Up, D = Orientation::Down, L = Orientation::Left, R = Orientation::Right;

class EdgeTest : public StageTest, public testing::WithParamInterface<EdgeCase> {};

// Checks one belt three ways: the state stored in its view, the rail and corner objects that are
// really active, and a new computation by the manager. A view that was not refreshed after a
// neighbour was laid fails the first check.
TEST_P(EdgeTest, TheBeltShowsItsRails) {
  const EdgeCase& c = GetParam();
  auto data = Parse(std::string("WinOrder: 1; Plain\n") + c.rows);
  if (c.adjust) c.adjust(*data);
  StageManager& stage = Build(data);
  LayAll(stage, c.belts);
  EXPECT_EQ(Shown(stage, c.probe), c.expected);
  // The null case has already failed inside Shown, so here it only needs to be skipped.
  if (BeltView* view = stage.conveyorManager()->GetBeltView(c.probe)) EXPECT_TRUE(ShownRailsMatch(*view, c.expected));
  EXPECT_EQ(stage.conveyorManager()->GetConveyorEdgeState(c.probe, Facing(stage, c.probe)), c.expected);
}

const char* kEmpty = "-----\n-----\n-----\n";

// All probed belts but one face Right, so their left side is y + 1 and their right side y - 1. In
// FedFromTheLeftSide the belt at (2, 2) faces Down into (2, 1), which removes the left rail there
// and leaves the other three. The two cases with an L in the row differ only in TeleportId, and
// that alone opens the front. Case names become part of the test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    ConveyorEdges, EdgeTest,
    testing::Values(
        EdgeCase{"Isolated", kEmpty, {{{2, 1}, R}}, {2, 1}, {true, true, true, true}},
        EdgeCase{"ChainFirst", kEmpty, {{{1, 1}, R}, {{2, 1}, R}, {{3, 1}, R}}, {1, 1}, {true, false, true, true}},
        EdgeCase{"ChainMiddle", kEmpty, {{{1, 1}, R}, {{2, 1}, R}, {{3, 1}, R}}, {2, 1}, {false, false, true, true}},
        EdgeCase{"ChainLast", kEmpty, {{{1, 1}, R}, {{2, 1}, R}, {{3, 1}, R}}, {3, 1}, {false, true, true, true}},
        // The centre is laid last, on a view fresh from its template.
        EdgeCase{"FedFromEverySide", kEmpty, {{{3, 1}, R}, {{1, 1}, R}, {{2, 2}, D}, {{2, 0}, U}, {{2, 1}, R}}, {2, 1},
                 {false, false, false, false}},
        EdgeCase{"FedFromTheLeftSide", kEmpty, {{{2, 1}, R}, {{2, 2}, D}}, {2, 1}, {true, true, false, true}},
        EdgeCase{"FeedingFromTheSide", kEmpty, {{{2, 1}, R}, {{2, 2}, D}}, {2, 2}, {true, false, true, true}},
        EdgeCase{"PusherPushingAcross", "-----\n-----\n--3--\n", {{{2, 1}, R}}, {2, 1}, {true, true, false, true}},
        EdgeCase{"PusherBeyondASideBelt", "--4--\n-----\n-----\n", {{{2, 0}, R}, {{2, 1}, R}}, {2, 0},
                 {true, true, false, true}},
        EdgeCase{"OvenFacingIt", "-----\n-'---\n-----\n", {{{2, 1}, R}}, {2, 1}, {false, true, true, true}},
        EdgeCase{"OvenFacingAway", "-----\n-l---\n-----\n", {{{2, 1}, R}}, {2, 1}, {true, true, true, true}},
        EdgeCase{"IntoAnExit", "-----\n---\"-\n-----\n", {{{2, 1}, R}}, {2, 1}, {true, false, true, true}},
        EdgeCase{"IntoAnExitTheOtherWay", "-----\n---L-\n-----\n", {{{2, 1}, R}}, {2, 1}, {true, true, true, true}},
        EdgeCase{"IntoATeleporterEntrance", "-----\n---L-\n-----\n", {{{2, 1}, R}}, {2, 1}, {true, false, true, true},
                 [](StageData& d) { d.endPoints.front()->TeleportId = 2; }},
        EdgeCase{"IntoATurntable", "-----\n---+-\n-----\n", {{{2, 1}, R}}, {2, 1}, {true, false, true, true}},
        EdgeCase{"BelowASplitterFacingDown", "--j--\n-----\n-----\n", {{{2, 1}, R}}, {2, 1},
                 {true, true, true, true}},
        EdgeCase{"BelowASplitterFacingRight", "--i--\n-----\n-----\n", {{{2, 1}, R}}, {2, 1}, {true, true, false, true}}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Every view against a fresh computation from the shown snapshot.
void ExpectViewsMatchTheSnapshot(StageManager& stage) {
  ConveyorManager& editor = *stage.conveyorManager();
  const auto& belts = editor.GetCurrentState().conveyorBelts;
  // Equal sizes here, together with finding a view for each belt below, prove that no view is left
  // over for a cell without a belt.
  ASSERT_EQ(editor.beltViews().size(), belts.size());
  for (const auto& [cell, belt] : belts) {
    SCOPED_TRACE(testing::Message() << "belt at " << cell.x << "," << cell.y);
    auto it = editor.beltViews().find(cell);
    // An ASSERT leaves only this helper, before the iterator is dereferenced. The caller has to
    // look at the failure flags itself.
    ASSERT_NE(it, editor.beltViews().end());
    ASSERT_TRUE(it->second);
    EXPECT_EQ(it->second->transform().localPosition, glm::vec3(cell.x, cell.y, 0));
    EXPECT_EQ(it->second->GetComponent<RotatableObject>()->orientation, belt->orientation);
    // The stored state is compared with one computed now from the current snapshot, so an edit
    // that forgot to refresh a neighbour shows up here.
    EXPECT_EQ(it->second->edgeState, editor.GetConveyorEdgeState(cell, belt->orientation));
    EXPECT_TRUE(ShownRailsMatch(*it->second, it->second->edgeState));
    EXPECT_EQ(editor.GetFixedConveyorBelt(cell), nullptr);  // one belt per cell
    EXPECT_FALSE(stage.stationManager()->CellOccupied(cell));
  }
  // Fixed belts are not part of the snapshot, so their orientation comes from the manager's lookup
  // by cell, but their rails depend on the laid belts around them and must follow each edit.
  for (const auto& [cell, view] : editor.fixedBeltViews()) {
    EXPECT_EQ(view->edgeState, editor.GetConveyorEdgeState(cell, editor.GetFixedConveyorBelt(cell)->orientation));
    EXPECT_TRUE(ShownRailsMatch(*view, view->edgeState));
  }
  const StageData& data = *stage.stageData();
  StationManager& stations = *stage.stationManager();
  for (const auto& [cell, piece] : stations._stationMap) {
    StationViewBase* view = stations.CornerView(*piece);
    // Pieces without a corner view, or whose view has no round pieces, have nothing to compare.
    if (!view || !view->hasRoundyBits) continue;
    SCOPED_TRACE(testing::Message() << "station at " << cell.x << "," << cell.y);
    StationCornerState expected;
    // The call fills in the expected state, so its result is asserted before that state is read.
    ASSERT_TRUE(stations.ComputeCornerState(data, cell, *piece, expected));
    EXPECT_EQ(ShownCorners(*view), expected);
  }
  // Every handed-out belt view under the grid is one of the two maps'.
  std::size_t beltObjects = 0;
  // Counts views by walking the container rather than the maps. A view that was dropped from its
  // map but left under the grid raises the count above the sum of both maps.
  for (BeltView* v : stage.gridObjectsContainer->GetComponentsInChildren<BeltView>()) {
    (void)v;
    ++beltObjects;
  }
  EXPECT_EQ(beltObjects, belts.size() + editor.fixedBeltViews().size());
}

TEST_F(ConveyorEdgesTest, ARandomEditSequenceKeepsEveryRailAndCornerTrue) {
  StageManager& stage = Build(
      "WinOrder: 1; Plain\n"
      "--+---\n"
      "'--1-\"\n"
      "-I--u-\n"
      "--#-L-\n"
      "-----+\n");
  stage.stageData()->endPoints.back()->TeleportId = 1;  // the lower exit is a teleporter entrance
  // The exit was changed after Build had made the station views, so they are made again before the
  // first edit.
  stage.stationManager()->RegenerateStations();
  // With a fixed seed a failing step comes back in the next run. The generator's output is set by
  // the C++ standard and reduced with a plain remainder, since the standard distributions may give
  // other numbers on other libraries.
  std::mt19937 random(2024);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const Orientation directions[] = {U, D, L, R};
  GridCell cursor{2, 2};
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    // Out of 20 values, 0 to 5 drag, 6 to 8 tap, 9 to 11 turn, 12 to 14 erase, 15 clears, 16 and
    // 17 undo, 18 and 19 redo. The three draws are made on every step, even when an operation
    // ignores some of them.
    const int op = pick(20);
    // Braces evaluate from left to right, so x is drawn before y on every compiler. The cell may
    // hold a station or nothing; the checks must hold then too.
    const GridCell cell{pick(6), pick(5)};
    const Orientation o = directions[pick(4)];
    if (op < 9) {
      // A drag step to a neighbour or a tap anywhere.
      GridCell next = cell;
      if (op < 6) {
        // The comparisons count as 0 or 1: from (2, 2), Up gives (2, 3) and Left gives (1, 2).
        next = {cursor.x + (o == R) - (o == L), cursor.y + (o == U) - (o == D)};
        // A step off the 6 x 5 board falls back to the random cell, which also tries drags between
        // cells that do not touch.
        if (next.x < 0 || next.y < 0 || next.x > 5 || next.y > 4) next = cell;
      }
      stage.AddConveyorBelt(cursor, next, o, false, false);
      cursor = next;
    } else if (op < 12) {
      stage.RotateConveyorAtPosition(cell, o);
    } else if (op < 15) {
      stage.DestroyStationAtPosition(cell, BoardPieceType::Conveyor);
    } else if (op == 15) {
      stage.ResetGrid(true);
    } else if (op < 18) {
      stage.Undo();
    } else {
      stage.Redo();
    }
    ExpectViewsMatchTheSnapshot(stage);
    // Stops at the first broken step, whose number is in the trace; later steps would only repeat
    // the damage.
    if (HasFatalFailure() || HasFailure()) return;
  }
}

TEST_F(ConveyorEdgesTest, TurntableCornersShowWhereTwoSidesHoldBelts) {
  StageManager& stage = Build(
      "WinOrder: 1; Plain\n"
      "-----\n"
      "-----\n"
      "--+--\n"
      "-----\n"
      "-----\n");
  StationViewBase* view = stage.stationManager()->_turntableViewMap.at({2, 2}).get();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->hasRoundyBits);
  // Neither belt points into the turntable: one faces away, the other past it. Only their presence
  // counts, and front plus left gives the exit left corner alone.
  LayAll(stage, {{{2, 3}, U}, {{1, 2}, D}});  // in front and on its left
  EXPECT_EQ(ShownCorners(*view), (StationCornerState{true, false, false, false}));
  LayAll(stage, {{{3, 2}, R}, {{2, 1}, L}});
  EXPECT_EQ(ShownCorners(*view), (StationCornerState{true, true, true, true}));
  // Without the front belt both exit corners lose one of their two sides. The belts on the left,
  // on the right and behind still hold up the entrance pair.
  stage.DestroyStationAtPosition({2, 3}, BoardPieceType::Conveyor);
  EXPECT_EQ(ShownCorners(*view), (StationCornerState{false, false, true, true}));
}

TEST_F(ConveyorEdgesTest, ExitCornersShowWhereABeltPointsIn) {
  StageManager& stage = Build(
      "WinOrder: 1; Plain\n"
      "-----\n"
      "--\"--\n"
      "-----\n");
  StationViewBase* view = stage.stationManager()->_endViewMap.begin()->second.get();
  ASSERT_NE(view, nullptr);
  // (2, 2) and (2, 0) touch the exit at (2, 1) but face along it, and (1, 0) touches it only
  // diagonally, so no corner shows.
  LayAll(stage, {{{2, 2}, R}, {{1, 0}, R}, {{2, 0}, R}});  // passing beside, not in
  EXPECT_EQ(ShownCorners(*view), (StationCornerState{}));
  LayAll(stage, {{{1, 1}, R}});  // from behind
  EXPECT_EQ(ShownCorners(*view), (StationCornerState{false, false, true, true}));
  // The exit faces Right, so (2, 2) is on its left. Turned Down, that belt adds the exit left
  // corner; the entrance left one was already showing.
  stage.RotateConveyorAtPosition({2, 2}, D);  // a side neighbour pointing in too
  EXPECT_EQ(ShownCorners(*view), (StationCornerState{true, false, true, true}));
}

TEST_F(ConveyorEdgesTest, ThePathQuestionFollowsLaidBeltsOnly) {
  StageManager& stage = Build(
      "WinOrder: 1; Plain\n"
      "------\n"
      "-----\"\n"
      "-I----\n");
  // Four belts run from (1, 1) to the exit at (5, 1). The belt at (0, 0) points into the fixed
  // belt at (1, 0), for the case where the path would have to cross it.
  LayAll(stage, {{{1, 1}, R}, {{2, 1}, R}, {{3, 1}, R}, {{4, 1}, R}, {{0, 0}, R}});
  struct Case {
    const char* name;
    std::vector<GridCell> required;
    bool expected;
  };
  // The required cells must be met in the order given. A station is accepted only as the last one:
  // (5, 1) passes at the end of the list and fails in the middle.
  const Case cases[] = {
      {"along the belts", {{1, 1}, {3, 1}}, true},
      {"a station as the last cell", {{1, 1}, {3, 1}, {5, 1}}, true},
      {"a station before the last cell", {{1, 1}, {5, 1}, {4, 1}}, false},
      {"out of order", {{1, 1}, {4, 1}, {2, 1}}, false},
      {"through a fixed belt", {{0, 0}, {2, 0}}, false},
      {"a single cell", {{1, 1}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(stage.CheckPathForTutorial(c.required), c.expected) << c.name;
  // Comes from the single cell case, which is refused with a warning rather than just answered
  // with false.
  EXPECT_TRUE(game.log.Contains(engine::LogType::Warning, "at least two cells"));

  LayAll(stage, {{{1, 2}, D}});
  stage.RotateConveyorAtPosition({2, 1}, U);
  // Closes the ring (1, 1), (2, 1), (2, 2), (1, 2) and back. (3, 1) is never met, so the walk must
  // notice the repetition to end at all.
  LayAll(stage, {{{2, 2}, L}});
  EXPECT_FALSE(stage.CheckPathForTutorial({{1, 1}, {3, 1}}));  // a loop
  // (2, 2) is in the top row, so the path now leaves the board at y = 3 before it meets (5, 2).
  stage.RotateConveyorAtPosition({2, 2}, U);
  EXPECT_FALSE(stage.CheckPathForTutorial({{1, 1}, {5, 2}}));  // off the top edge
}

}  // namespace
}  // namespace gameplay_test
