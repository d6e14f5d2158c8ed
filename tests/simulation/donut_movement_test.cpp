#include <gtest/gtest.h>

#include "simulation_fixture.h"

namespace {

using simtest::Make;
using simtest::RunUntilResult;

void Steps(StageSimulation& simulation, int count, int testIteration = 0) {
  for (int i = 0; i < count; ++i) simulation.RunSimulationStep(testIteration);
}

TEST(DonutMovementTest, ClosedRingMovesAsOneAndFeederWaits) {
  // Oven (0, 1) feeds a square loop of four belts.
  auto simulation = Make(
      "-JU\n"
      "'I*\n"
      "---\n");
  simulation->ResetSimulation(false);
  Steps(*simulation, 5);
  ASSERT_EQ(simulation->donuts().size(), 5u);
  const auto feeder = simulation->GetDonut(0, 1);
  ASSERT_NE(feeder, nullptr);
  for (int turn = 0; turn < 3; ++turn) {
    const auto before = simtest::DonutCells(*simulation);
    simulation->RunSimulationStep(0);
    EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None);
    for (const auto& donut : simulation->donuts()) {
      if (donut == feeder) {
        EXPECT_FALSE(donut->HasBeenMovedThisStep);
        EXPECT_FALSE(donut->IsPartOfDenseCycleThisStep);
      } else {
        EXPECT_TRUE(donut->HasBeenMovedThisStep) << donut->ToString();
        EXPECT_TRUE(donut->IsPartOfDenseCycleThisStep) << donut->ToString();
      }
    }
    EXPECT_EQ(feeder->X(), 0);
  }
  // Ring donuts and a feeder waiting three steps: stuck in a loop.
  EXPECT_TRUE(simulation->IsStuckInALoop());
}

TEST(DonutMovementTest, HeadOnPairStaysAndJams) {
  auto simulation = Make("'IUl\n");
  simulation->ResetSimulation(false);
  EXPECT_EQ(RunUntilResult(*simulation), 2);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Jammed);
  EXPECT_TRUE(simtest::HasDonutAt(*simulation, 1, 0));
  EXPECT_TRUE(simtest::HasDonutAt(*simulation, 2, 0));
  for (const auto& donut : simulation->donuts()) EXPECT_FALSE(donut->IsPartOfDenseCycleThisStep);
}

TEST(DonutMovementTest, ChainBehindAHeadMovesInOneStep) {
  // A belt that ends in a turn: the donuts are sorted oldest first, but a
  // younger donut stuck longer moves first and pulls nothing apart.
  auto simulation = Make("'IIIIII\"\n");
  simulation->ResetSimulation(false);
  Steps(*simulation, 6);
  for (int step = 0; step < 4; ++step) {
    simulation->RunSimulationStep(0);
    for (const auto& donut : simulation->donuts()) {
      if (!donut->DeleteNextStep) {
        EXPECT_TRUE(donut->HasBeenMovedThisStep || donut->StepsSinceMovement == 0);
      }
    }
  }
}

struct PusherCase {
  const char* name;
  const char* text;
  GridCell donutAfter;  // where the first donut stands after step 2
  bool pushed;
  bool escapable;
};

TEST(DonutMovementTest, Pushers) {
  const PusherCase cases[] = {
      // A plain pusher facing (1, 1) from above, a belt below it.
      {"push onto a belt", "-4--\n'II\"\n-II\"\n", {1, 0}, true, true},
      // A frosting pusher ignores a plain donut, which follows its belt.
      {"pusher for another topping", "-x--\n'II\"\n-II\"\n", {2, 1}, false, true},
      // An exit below, facing down: the push delivers.
      {"push into an exit along it", "-4--\n'II\"\n-?--\n", {1, 0}, true, true},
      // An exit below facing right: the pusher holds the donut.
      {"push into an exit across it", "-4--\n'II\"\n-\"--\n", {1, 1}, false, true},
      // Nothing below: the pusher holds the donut.
      {"push into nothing", "-4--\n'II\"\n----\n", {1, 1}, false, false},
  };
  for (const PusherCase& c : cases) {
    auto simulation = Make(c.text);
    simulation->ResetSimulation(false);
    Steps(*simulation, 3);
    std::shared_ptr<Donut> oldest;
    for (const auto& donut : simulation->donuts()) {
      if (!oldest || donut->ID() < oldest->ID()) oldest = donut;
    }
    EXPECT_EQ((GridCell{oldest->X(), oldest->Y()}), c.donutAfter) << c.name;
    EXPECT_EQ(simulation->stageData()->pushers[0]->UsedThisTurn, c.pushed) << c.name;
    EXPECT_EQ(oldest->IsOnEscapableTileThisStep, c.escapable) << c.name;
  }
}

TEST(DonutMovementTest, PusherWithNoReceptacleFlag) {
  const char* text = "-4--\n'II\"\n----\n";
  // Without test runs there are no jam candidates, so the jam clears the flag.
  auto plain = Make(text);
  plain->ResetSimulation(false);
  Steps(*plain, 2);
  EXPECT_FALSE(plain->HasPusherWithNoReceptacle());
  // The blocked push ends the run in the same step (nothing moves).
  EXPECT_EQ(RunUntilResult(*plain), 0);
  EXPECT_FALSE(plain->HasPusherWithNoReceptacle());
  // With test runs, the pusher faces a stalled cell that test run 2 found: the flag stays.
  auto predicted = Make(text);
  predicted->ResetSimulation(true);
  EXPECT_EQ(RunUntilResult(*predicted), 2);
  EXPECT_EQ(predicted->activeSimulationResult(), SimulationResult::Jammed);
  EXPECT_TRUE(predicted->HasPusherWithNoReceptacle());
  // Test runs never set it.
  auto silent = Make(text);
  silent->ResetSimulation(false);
  Steps(*silent, 3, 1);
  EXPECT_FALSE(silent->HasPusherWithNoReceptacle());
}

TEST(DonutMovementTest, TurntableAlternatesItsPassage) {
  auto simulation = Make(
      "WinOrder: 2; Plain\n"
      "-/--\n"
      "-J--\n"
      "'+I\"\n"
      "-?--\n");
  const auto& turntable = simulation->stageData()->turntableConveyorBelts.at(0);
  simulation->ResetSimulation(false);
  Steps(*simulation, 2);
  // The first crossing went across, so the passage is now the other way.
  EXPECT_EQ(turntable->toggle(), std::optional<bool>(true));
  simulation->RunSimulationStep(0);
  EXPECT_EQ(turntable->toggle(), std::optional<bool>(false));
  EXPECT_TRUE(turntable->hasEvaluatedEntryA());
  EXPECT_EQ(turntable->entryAY(), 2);
  // The waiting horizontal donut was refused while the vertical one stood there.
  EXPECT_TRUE(simtest::HasDonutAt(*simulation, 0, 1));
  EXPECT_EQ(RunUntilResult(*simulation), 1);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Won);
  EXPECT_EQ(simulation->StepNumber(), 5);
}

TEST(DonutMovementTest, SplitterTogglesWhenADonutLeaves) {
  auto simulation = Make(
      "-I\"\n"
      "'i-\n"
      "-I\"\n");
  const auto& splitter = simulation->stageData()->togglingConveyorBelts.at(0);
  simulation->ResetSimulation(false);
  Steps(*simulation, 2);
  EXPECT_FALSE(splitter->toggle());  // a donut on it has not left yet
  EXPECT_FALSE(splitter->UsedThisTurn);
  simulation->RunSimulationStep(0);
  EXPECT_TRUE(splitter->toggle());
  EXPECT_TRUE(splitter->UsedThisTurn);
  EXPECT_TRUE(simtest::HasDonutAt(*simulation, 1, 2));  // left turn of Right is Up
  simulation->RunSimulationStep(0);
  EXPECT_FALSE(splitter->toggle());
  EXPECT_TRUE(simtest::HasDonutAt(*simulation, 1, 0));
}

TEST(DonutMovementTest, WhoTakesADonutFromWhichSide) {
  struct Case {
    const char* name;
    const char* text;
    bool moves;
  };
  const Case cases[] = {
      {"belt from any side", "'J-\n-I\"\n", true},
      {"splitter along its orientation", "'i-\n---\n", true},
      {"splitter across it", "'8-\n---\n", false},
      {"teleporter entrance from any side", "TeleportIds: 0, 1\n'P-\n", true},
      {"a teleporter exit is no belt", "TeleportIds: 0, 1\n''-\n", false},
      {"a wall", "'1-\n", false},
  };
  for (const Case& c : cases) {
    auto simulation = Make(c.text);
    simulation->ResetSimulation(false);
    Steps(*simulation, 2);
    EXPECT_EQ(simtest::HasDonutAt(*simulation, 1, simulation->stageData()->boardHeight - 1), c.moves) << c.name;
  }
}

TEST(DonutMovementTest, DonutOnAnOvenMovesInItsOrientation) {
  auto simulation = Make("-I-\n-p-\n");
  simulation->ResetSimulation(false);
  Steps(*simulation, 2);
  EXPECT_TRUE(simtest::HasDonutAt(*simulation, 1, 1));
}

TEST(DonutMovementTest, OutOfOrderToppingIsNotedOnPlainStages) {
  // A sprinkles station faces the player's belt at (1, 0); the frosting
  // station faces off the board and only keeps the stage plain.
  const char* stage = "WinOrder: 1; Plain\n--2\n-S-\n'-\"\n";
  const char* layout = "---\n---\n-I-\n";
  auto simulation = Make(stage, layout);
  ASSERT_TRUE(simulation->shouldShowJamOffendingPointsForStageIfApplicable());
  simulation->ResetSimulation(false);
  Steps(*simulation, 2);
  EXPECT_EQ(simulation->CurrentStationOutOfOrderTypeForTutorialMessage(), StationOutOfOrderType::FrostingBeforeSprinkles);
  EXPECT_EQ(simulation->offendingPoints, (std::vector<GridCell>{{1, 0}}));
  EXPECT_EQ(simulation->GetDonut(1, 0)->VisitedStationsBits(), 1);
  // Predicted to win: nothing is noted.
  auto predicted = Make(stage, layout);
  predicted->ResetSimulation(true);
  Steps(*predicted, 2);
  EXPECT_EQ(predicted->CurrentStationOutOfOrderTypeForTutorialMessage(), StationOutOfOrderType::None);
  EXPECT_TRUE(predicted->offendingPoints.empty());
  // Not a plain stage: nothing either.
  auto mixed = Make(std::string("SpawnSet: Plain, Frosting\n") + stage, layout);
  mixed->ResetSimulation(false);
  Steps(*mixed, 2);
  EXPECT_EQ(mixed->CurrentStationOutOfOrderTypeForTutorialMessage(), StationOutOfOrderType::None);
}

TEST(DonutMovementTest, StationsToppingInChainOrder) {
  // Frosting then sprinkles along the belt, then a whipped-cream exit wants more.
  auto simulation = Make(
      "WinOrder: 1; Frosting, Sprinkles\nEndPointTypes: Sprinkles\n"
      "-s-S--\n"
      "'IIII\"\n");
  simulation->ResetSimulation(false);
  EXPECT_EQ(RunUntilResult(*simulation), 6);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Won);
}

}  // namespace
