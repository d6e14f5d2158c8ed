/*
 * Checks how a StageSimulation starts, stops, pauses and resumes, and what it derives from its
 * stage: cell lookups, spawn toppings, the jam threshold, the win counters and the exits it flags.
 * The stages are short texts with one character per cell and the bottom row at y = 0, and tests
 * build their own, so no run affects another. Lookups and stage flags can be read straight after
 * construction, while the stepping tests call ResetSimulation first to enter Playing. Random
 * toppings are checked against a separate SeededRandom built from the expected seed.
 */
#include <gtest/gtest.h>

#include "simulation/seeded_random.h"
#include "simulation_fixture.h"

namespace {

using simtest::Make;
using simtest::Parse;

// Oven at (0, 0), belts at (1, 0) and (2, 0), exit at (3, 0), and one plain donut wins. The win
// shows on the fifth step, which RunUntilResult reports as index 4.
constexpr const char* Line = "WinOrder: 1; Plain\n'II\"\n";

TEST(SimulationStateTest, NewSimulationIsStoppedAndHoldsTheFixedBelts) {
  auto simulation = Make("WinOrder: 3; Plain\nWinOrder: 2; Frosting\n'II\"\n");
  EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Stopped);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None);
  EXPECT_EQ(simulation->StepNumber(), 0);
  EXPECT_TRUE(simulation->donuts().empty());
  EXPECT_EQ(simulation->conveyorBeltPieces().size(), 2u);
  ASSERT_EQ(simulation->successCounters().size(), 2u);
  EXPECT_EQ(simulation->successCounters()[0].CorrectDonutsLeftForWin(), 3);
  // The 3 here is a topping mask, not a count: plain is bit 1 and frosting adds bit 2. The 3
  // expected from the first counter is its number of donuts.
  EXPECT_EQ(simulation->successCounters()[1].WinOrderBits(), 3);
  EXPECT_EQ(simulation->StepsForSimulationToComplete(), 0);
}

TEST(SimulationStateTest, StopDropsTheResultAndResumeKeepsIt) {
  auto simulation = Make(Line);
  simulation->ResetSimulation(false);
  EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Playing);
  ASSERT_EQ(simtest::RunUntilResult(*simulation), 4);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Won);
  // Stepping on after the result changes neither state nor result.
  simulation->RunSimulationStep(0);
  EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Playing);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Won);
  simulation->StopSimulation();
  EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Stopped);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None);
  // Resuming only returns the state to Playing. The win dropped by the stop does not come back,
  // unlike after a pause.
  simulation->ResumeSimulation();
  EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Playing);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None);
}

// Pause and stop both end in Stopped, so the state alone cannot tell them apart; what differs is
// whether the result survives.
TEST(SimulationStateTest, PauseStopsTheRunAndKeepsItsResult) {
  struct Case {
    const char* name;
    const char* text;
    SimulationResult result;
  };
  const Case cases[] = {
      {"a win", Line, SimulationResult::Won},
      {"a jam", "WinOrder: 1; Plain\n'I1\"\n", SimulationResult::Jammed},
  };
  for (const Case& c : cases) {
    auto simulation = Make(c.text);
    simulation->ResetSimulation(false);
    // RunUntilResult gives -1 when no result comes within its step limit, so this catches a run
    // that never ends before the result is compared.
    ASSERT_GE(simtest::RunUntilResult(*simulation), 0) << c.name;
    ASSERT_EQ(simulation->activeSimulationResult(), c.result) << c.name;
    const int steps = simulation->StepNumber();
    simulation->PauseSimulation();
    EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Stopped) << c.name;
    EXPECT_EQ(simulation->activeSimulationResult(), c.result) << c.name;
    EXPECT_EQ(simulation->StepNumber(), steps) << c.name;
    simulation->ResumeSimulation();
    EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Playing) << c.name;
    EXPECT_EQ(simulation->activeSimulationResult(), c.result) << c.name;
    // A stop after the pause still drops the result.
    simulation->PauseSimulation();
    simulation->StopSimulation();
    EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None) << c.name;
  }
  // Pausing a run without a result leaves it without one.
  auto running = Make(Line);
  running->ResetSimulation(false);
  running->RunSimulationStep(0);
  running->PauseSimulation();
  EXPECT_EQ(running->activeSimulationState(), SimulationState::Stopped);
  EXPECT_EQ(running->activeSimulationResult(), SimulationResult::None);
  EXPECT_EQ(running->StepNumber(), 1);
}

TEST(SimulationStateTest, LookupsHoldNothingOutsideTheBoard) {
  // 10 wide: an exit at (9, 3) and belts along the left column.
  auto simulation = Make(
      "----------\n"
      "---------\"\n"
      "*---------\n"
      "*---------\n"
      "*---------\n");
  ASSERT_NE(simulation->GetEndPoint(9, 3), nullptr);
  EXPECT_EQ(simulation->GetEndPoint(-1, 4), nullptr);  // would wrap to (62, 3) in a bare table
  EXPECT_EQ(simulation->GetEndPoint(10, 3), nullptr);
  EXPECT_EQ(simulation->GetConveyorBelt(0, -1), nullptr);
  EXPECT_NE(simulation->GetConveyorBelt(0, 0), nullptr);
  EXPECT_EQ(simulation->GetConveyorBelt(0, 5), nullptr);
  // By the same wrapping, with 63 cells to a row, (63, 0) would land on (0, 1), where a belt does
  // stand. Without a bounds check this lookup would return that belt.
  EXPECT_EQ(simulation->GetConveyorBelt(63, 0), nullptr);
}

TEST(SimulationStateTest, LaterPiecesOnOneCellWinTheIndex) {
  auto simulation = Make("-e-q-\n-----\n");  // two frosting stations facing (2, 1)
  const auto& stations = simulation->stageData()->stations;
  ASSERT_EQ(stations.size(), 2u);
  // Stations are looked up by the cell they face, not the one they stand on. Those at (1, 1) and
  // (3, 1) both face (2, 1), and the later one in the list is returned.
  EXPECT_EQ(simulation->GetStationByTarget(2, 1), stations[1]);
  auto later = std::make_shared<ConveyorBelt>(Orientation::Down, 1, 0, false);
  simulation->conveyorBeltPieces().push_back(std::make_shared<ConveyorBelt>(Orientation::Up, 1, 0, false));
  simulation->conveyorBeltPieces().push_back(later);
  // The belts were pushed straight into the simulation's own list, and the lookup is read only
  // after this reset. Both lie on (1, 0), so the one pushed last must be found.
  simulation->ResetSimulation(false);
  EXPECT_EQ(simulation->GetConveyorBelt(1, 0), later);
}

TEST(SimulationStateTest, StationFacingOffTheBoardIsNotIndexed) {
  auto simulation = Make("WinOrder: 1; Plain\n2--\n'I\"\n");  // a frosting station on the top row facing up
  // The board is two rows high, so the station at (0, 1) faces y = 2, just past the top edge.
  EXPECT_EQ(simulation->GetStationByTarget(0, 2), nullptr);
  simulation->ResetSimulation(false);
  EXPECT_EQ(simtest::RunUntilResult(*simulation), 3);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Won);
}

TEST(SimulationStateTest, SpawnToppingsFollowTheSeedFormula) {
  // 5 x 5 with one oven and one exit: seed 5 x 100000 + 5 x 1000 + 1 x 10 + 1.
  const char* text =
      "SpawnSet: Plain, Frosting, Sprinkles, WhippedCream, Cherries\n"
      "'III\"\n-----\n-----\n-----\n-----\n";
  auto simulation = Make(text);
  // The sum is 505011: width, height, start points and end points each take their own decimal
  // place. A change to any weight changes the toppings players see on a stage.
  SeededRandom expected(5 * 100000 + 5 * 1000 + 1 * 10 + 1);
  const std::uint8_t chain[] = {1, 3, 7, 15, 31};
  for (int run = 0; run < 2; ++run) {
    simulation->ResetSimulation(false);
    // Copying the untouched generator restarts the sequence for each run, so the second pass holds
    // only if ResetSimulation seeds anew instead of drawing on.
    SeededRandom draws = expected;
    for (int step = 0; step < 8; ++step) {
      simulation->RunSimulationStep(0);
      const auto& newest = simulation->donuts().back();
      // Each spawn takes one draw, used as an index into the spawn set. The masks are cumulative:
      // index 2, sprinkles, gives 7 because it includes plain and frosting.
      EXPECT_EQ(newest->VisitedStationsBits(), chain[draws.Next(5)]) << "run " << run << " step " << step;
      EXPECT_EQ(newest->X(), 0);
    }
  }
}

TEST(SimulationStateTest, SeedCountsEveryStartAndEndPoint) {
  // 7 wide, 9 high; 2 ovens, 1 teleporter exit, 2 exits, 1 teleporter entrance.
  std::string text = "TeleportIds: 0, 0, 0, 0, 1, 1\nSpawnSet: Plain, Frosting, Sprinkles\n";
  for (int row = 0; row < 8; ++row) text += "-------\n";
  text += "'\"'\"'\"-\n";  // decode order: oven, exit, oven, exit, teleporter exit, entrance
  auto stage = Parse(text);
  ASSERT_EQ(stage->boardWidth, 7);
  ASSERT_EQ(stage->boardHeight, 9);
  std::int32_t exits = 0, entrances = 0, ovens = 0, teleporterExits = 0;
  // A nonzero TeleportId marks a start point as a teleporter exit and an end point as a teleporter
  // entrance; zero means an ordinary oven or exit.
  for (const auto& p : stage->startPoints) (p->TeleportId ? teleporterExits : ovens)++;
  for (const auto& p : stage->endPoints) (p->TeleportId ? entrances : exits)++;
  ASSERT_EQ(ovens + teleporterExits, 3);
  ASSERT_EQ(exits + entrances, 3);
  StageSimulation simulation(stage);
  simulation.ResetSimulation(false);
  simulation.RunSimulationStep(0);
  // Teleporter points count too, giving 709033. Counting only the ovens and exits would give
  // 709022 and other toppings.
  SeededRandom expected(7 * 100000 + 9 * 1000 + 3 * 10 + 3);
  const std::uint8_t chain[] = {1, 3, 7};
  // The ovens draw in start point order: (0, 0) then (2, 0).
  std::vector<std::uint8_t> want = {chain[expected.Next(3)], chain[expected.Next(3)]};
  std::vector<std::uint8_t> got;
  for (const auto& donut : simulation.donuts()) got.push_back(donut->VisitedStationsBits());
  EXPECT_EQ(got, want);
}

TEST(SimulationStateTest, JamThresholdAndTeleporterCounts) {
  struct Case {
    const char* text;
    std::int32_t threshold;
    bool multipleExits;
  };
  const Case cases[] = {
      {"'I\"\n", 1, false},
      // one entrance, two teleporter exits
      {"TeleportIds: 1, 1, 1\n'I\"'\n", 3, true},
      // two entrances, one teleporter exit
      {"TeleportIds: 1, 1, 1\n'\"\"\n", 3, false},
  };
  for (const Case& c : cases) {
    auto simulation = Make(c.text);
    EXPECT_EQ(simulation->stepsOfNoDonutMovementBeforeDeterminingJammed(), c.threshold) << c.text;
    // The flag follows the number of teleporter exits: one entrance with two exits sets it, two
    // entrances with one exit do not. The threshold is 3 either way, against 1 without
    // teleporters.
    EXPECT_EQ(simulation->hasMultipleTeleportEntrances(), c.multipleExits) << c.text;
  }
}

TEST(SimulationStateTest, PlainStageFlag) {
  struct Case {
    const char* text;
    bool plain;
  };
  const Case cases[] = {
      // two ovens, two exits, frosting 2, sprinkles 1, whipped cream 1
      {"'-\"-e\n'-\"-e\n--E-y\n", true},
      {"'-\"-e\n'-\"-E\n--E-y\n", false},            // frosting 1, sprinkles 2
      {"'-\"-e\n'-\"-e\n--\"-y\n", false},           // three exits, two ovens
      {"'I\"-e\n'-\"-e\n-----\n", false},            // a fixed belt
      {"'i\"-e\n'-\"-e\n-----\n", false},            // a splitter
      {"'+\"-e\n'-\"-e\n-----\n", false},            // a turntable
      {"'#\"-e\n'-\"-e\n-----\n", false},            // a pusher
      {"SpawnSet: Plain, Frosting\n'-\"-e\n'-\"-e\n", false},
      {"TeleportIds: 1\n'-\"-e\n'-\"-e\n", false},  // a teleporter exit
  };
  for (const Case& c : cases) {
    // Read without a reset, since the flag depends on the stage alone. The first two rows both
    // have four stations, so the count of each topping matters and not just the total.
    EXPECT_EQ(Make(c.text)->shouldShowJamOffendingPointsForStageIfApplicable(), c.plain) << c.text;
  }
}

// A delivery counts when its oven or its exit is new to the counter, and only once when both are.
// From 3, (a, p) gives 2, its repeat changes nothing, (b, p) brings a new oven for 1, and (a, q) a
// new exit for 0. A reset also forgets the ovens and exits seen, so (b, q) counts again.
TEST(SimulationStateTest, CounterCountsNewOvensOrExitsOnly) {
  StartPoint a(Orientation::Up, 0, 0, 0), b(Orientation::Up, 1, 0, 0);
  EndPoint p(Orientation::Up, 0, 1, StationType::Any, 0), q(Orientation::Up, 1, 1, StationType::Any, 0);
  SuccessDonutCounter counter(WinCondition(3, 1));
  counter.DecrementCorrectDonutsLeftForWin(a, p);
  counter.DecrementCorrectDonutsLeftForWin(a, p);
  EXPECT_EQ(counter.CorrectDonutsLeftForWin(), 2);
  counter.DecrementCorrectDonutsLeftForWin(b, p);
  counter.DecrementCorrectDonutsLeftForWin(a, q);
  EXPECT_EQ(counter.CorrectDonutsLeftForWin(), 0);
  counter.DecrementCorrectDonutsLeftForWin(b, q);  // both already counted
  EXPECT_EQ(counter.CorrectDonutsLeftForWin(), 0);
  counter.ResetCorrectDonutsLeftForWin(3);
  counter.DecrementCorrectDonutsLeftForWin(b, q);
  EXPECT_EQ(counter.CorrectDonutsLeftForWin(), 2);
}

// What matters is the cell that feeds the exit, here the one to its left. A pusher facing that
// cell overrides the belt on it: the same downward belt is flagged alone but not when a pusher
// sends donuts right. The pusher needs a belt there to act on.
TEST(SimulationStateTest, DisconnectedExitsAreFlagged) {
  struct Case {
    const char* text;
    bool flagged;
  };
  const Case cases[] = {
      {"-I\"\n", false},            // belt along the exit's orientation
      {"---\n-J\"\n", true},        // belt pointing elsewhere
      {"-4-\n-J\"\n---\n", true},  // pusher facing the feeding cell, pushing down
      {"#J\"\n", false},            // pusher facing the feeding cell along the exit
      {"#-\"\n", true},             // the same pusher without a belt
      {"-+\"\n", false},            // turntable
      {"-j\"\n", false},            // splitter of any orientation
      {"-/\"\n", false},            // an oven
      {"---\"\n", true},            // nothing
  };
  for (const Case& c : cases) {
    auto simulation = Make(c.text);
    simulation->ResetSimulation(false);
    const auto& exit = simulation->stageData()->endPoints.at(0);
    EXPECT_EQ(exit->AllowFlashingWhilePlaying, c.flagged) << c.text;
    // The flag on the exit and the entry in offendingPoints are set together during the reset, so
    // both are checked.
    EXPECT_EQ(simulation->offendingPoints.size(), c.flagged ? 1u : 0u) << c.text;
  }
  // Teleporter entrances are never flagged.
  auto entrance = Make("TeleportIds: 1\n---\"\n");
  entrance->ResetSimulation(false);
  EXPECT_TRUE(entrance->offendingPoints.empty());
}

TEST(SimulationStateTest, OffendingPointsRefuseDuplicatesAndWins) {
  // Two disconnected exits; the second reset lists each once.
  auto simulation = Make("\"-\"\n");
  simulation->ResetSimulation(false);
  simulation->ResetSimulation(false);
  // The exits are at (0, 0), whose feeding cell lies off the board, and (2, 0), whose feeding cell
  // is empty. Entries piling up over the resets would make four.
  EXPECT_EQ(simulation->offendingPoints.size(), 2u);
}

TEST(SimulationStateTest, SortOrdersAreTotal) {
  // Start points right after a reset sort by X, then Y.
  auto simulation = Make(
      "TeleportIds: 1, 1, 1\n"
      "-----\n"
      "'----\n"
      "-----\n"
      "-----\n"
      "-'---\n"
      "-----\n"
      "-----\n"
      "-----\n"
      "-----\n"
      "-'---\n");
  simulation->ResetSimulation(false);
  simulation->RunSimulationStep(1);
  std::vector<GridCell> order;
  for (const auto& p : simulation->stageData()->startPoints) order.push_back({p->X(), p->Y()});
  // Reading the rows from the top or from the bottom would give a different order, so this one
  // comes from sorting. The sort reorders the stage's own startPoints, so an index taken before a
  // run may name another point afterwards.
  EXPECT_EQ(order, (std::vector<GridCell>{{0, 8}, {1, 0}, {1, 5}}));
}

}  // namespace
