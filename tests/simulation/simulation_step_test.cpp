#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "simulation/seeded_random.h"
#include "simulation_fixture.h"

namespace {

using simtest::Make;
using simtest::RunUntilResult;

// Puts all three kinds of report into one list as text, so a test can compare their order as well
// as their content.
class RecordingReporter : public ISimulationReporter {
 public:
  std::int32_t IncrementNumberOfDonutsDelivered() override {
    calls.push_back("increment");
    // Adds before returning, so the first delivery reports 1; the tests expect that number back in
    // OnDonutDelivered.
    return ++total;
  }
  void OnDonutDelivered(const StageSimulation&, const StageData&, const Donut& donut, std::int32_t value) override {
    calls.push_back("delivered " + std::to_string(donut.ID()) + " " + std::to_string(value));
  }
  void UnlockAchievement(std::int32_t achievementType) override {
    calls.push_back("unlock " + std::to_string(achievementType));
  }
  std::int32_t total = 0;
  std::vector<std::string> calls;
};

// Returns the index of the step for each new donut. A donut is new when its ID beats the highest
// seen so far, so this relies on IDs growing with each spawn, and a donut that came and went
// within one step would be missed.
std::vector<int> SpawnSteps(StageSimulation& simulation, int steps) {
  std::vector<int> spawned;
  std::int32_t newest = -1;
  for (int step = 0; step < steps; ++step) {
    simulation.RunSimulationStep(0);
    for (const auto& donut : simulation.donuts()) {
      if (donut->ID() > newest) {
        newest = donut->ID();
        spawned.push_back(step);
      }
    }
  }
  return spawned;
}

// With n blank spaces the period is n + 1 steps, starting at step 0: 2 blanks give steps 0, 3 and
// 6. The belt is long enough that no donut reaches the exit within the 7 steps.
TEST(SimulationStepTest, SpawnCadenceFollowsTheBlankSpaces) {
  struct Case {
    int blanks;
    std::vector<int> steps;
  };
  for (const Case& c : {Case{0, {0, 1, 2, 3, 4, 5, 6}}, Case{2, {0, 3, 6}}, Case{1, {0, 2, 4, 6}}}) {
    auto simulation =
        Make("BlankSpacesBetweenNewDonuts: " + std::to_string(c.blanks) + "\n'IIIIIIIIIII\"\n");
    simulation->ResetSimulation(false);
    EXPECT_EQ(SpawnSteps(*simulation, 7), c.steps) << c.blanks;
  }
}

// A spawn takes one number from the random sequence even when there is a single type to choose
// from, and none when the list is empty, where the donut comes out with bits 1. Three donuts are
// spawned first; the type of the fourth then shows how far the sequence has moved.
TEST(SimulationStepTest, EverySpawnDrawsOnceExceptWithoutSpawnTypes) {
  // Expected station bits, by the same index as the types in the next list. Each type also carries
  // the bits of those before it, so Sprinkles gives 1 + 2 + 4 = 7.
  const std::uint8_t chain[] = {1, 3, 7, 15, 31};
  const std::vector<StationType> all = {StationType::Plain, StationType::Frosting, StationType::Sprinkles,
                                        StationType::WhippedCream, StationType::Cherries};
  struct Case {
    std::vector<StationType> first;
    int drawsUsed;
  };
  for (const Case& c : {Case{{StationType::Sprinkles}, 3}, Case{{}, 0}}) {
    auto simulation = Make("'IIIIIIIII\"\n");
    auto& stage = *simulation->stageData();
    stage.SpawnTypes = c.first;
    simulation->ResetSimulation(false);
    for (int step = 0; step < 3; ++step) {
      simulation->RunSimulationStep(0);
      EXPECT_EQ(simulation->donuts().back()->VisitedStationsBits(), c.first.empty() ? 1 : 7);
    }
    // Must equal the seed the simulation uses for this stage, here 1101011, or the predicted type
    // would not match.
    SeededRandom expected(11 * 100000 + 1 * 1000 + 1 * 10 + 1);
    // Skips the draws already used: 3 for the one-type list, so the fourth number decides, and 0
    // for the empty list, so the first one does.
    for (int i = 0; i < c.drawsUsed; ++i) expected.Next(1);
    // Swapped without a reset, so the next spawn carries on with the same random sequence.
    stage.SpawnTypes = all;
    simulation->RunSimulationStep(0);
    EXPECT_EQ(simulation->donuts().back()->VisitedStationsBits(), chain[expected.Next(5)]);
  }
}

TEST(SimulationStepTest, JamRules) {
  struct Case {
    const char* text;
    int jamStep;  // -1: never within 50 steps
  };
  // In the first board the second donut spawns in step 1 and step 2 is the first standstill. The
  // teleporter board stalls in the same step, but needs the standstills of steps 2, 3 and 4 to
  // reach its threshold.
  const Case cases[] = {
      {"'I1\n", 2},                                       // a belt into a wall
      {"UsesReversedConveyors:\n'I1\n", -1},             // reversed belts never jam
      {"TeleportIds: 0, 1, 1, 1\n\"''\n---\n'I1\n", 4},  // threshold 3 with two teleporter exits
  };
  for (const Case& c : cases) {
    auto simulation = Make(c.text);
    simulation->ResetSimulation(false);
    EXPECT_EQ(RunUntilResult(*simulation, 50), c.jamStep) << c.text;
    if (c.jamStep >= 0) {
      EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Jammed);
    } else {
      EXPECT_EQ(simulation->donuts().size(), 2u) << "no spawn while nothing moves";
    }
  }
}

// A reset with true makes the test runs first, so candidates for the cause of a jam are known
// before the first real step. When the real run jams, the candidate cell turns up in
// offendingPoints and the candidate list is emptied.
TEST(SimulationStepTest, RealJamFlagsTheStalledCellsFromTestRunTwo) {
  auto simulation = Make("'I1\n");
  simulation->StopSimulation();
  simulation->ResetSimulation(true);
  // Test run 2 found the dead end behind the belt.
  EXPECT_EQ(simulation->offendingPointCandidatesForJam(),
            (std::vector<OffendingPoint>{{1, 0, OffendingPoint::FeedingIntoDeadEndPath}}));
  EXPECT_EQ(RunUntilResult(*simulation), 2);
  EXPECT_EQ(simulation->offendingPoints, (std::vector<GridCell>{{1, 0}}));
  EXPECT_TRUE(simulation->offendingPointCandidatesForJam().empty());
}

// The donut reaches the belt in step 1 and is refused by the exit in step 2. That counts as a
// standstill, so the result is a jam and not a wrong donut.
TEST(SimulationStepTest, ExitTakesDonutsOnlyAlongItsOrientation) {
  auto simulation = Make("WinOrder: 1; Plain\n'IP\n");  // exit facing up, fed from the left
  simulation->ResetSimulation(false);
  EXPECT_EQ(RunUntilResult(*simulation), 2);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Jammed);
  EXPECT_FALSE(simulation->stageData()->endPoints[0]->HasReceivedAnything);
  EXPECT_TRUE(simtest::HasDonutAt(*simulation, 1, 0));
}

// The short lane delivers in step 2 and meets the win order of 1, so from then on only the long
// lane, which delivers in step 5, holds the win back. The result changes in step 6, the seventh
// step run.
TEST(SimulationStepTest, WinNeedsEveryOvenAndExitAndComesTheStepAfter) {
  auto simulation = Make(
      "WinOrder: 1; Plain\n"
      "'I\"---\n"
      "'IIII\"\n");
  simulation->ResetSimulation(false);
  for (int step = 0; step <= 4; ++step) simulation->RunSimulationStep(0);
  // The short lane has delivered; the counter is done but the long lane's oven is not.
  EXPECT_EQ(simulation->successCounters()[0].CorrectDonutsLeftForWin(), 0);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None);
  simulation->RunSimulationStep(0);  // step 5: the long lane delivers
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None);
  simulation->RunSimulationStep(0);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Won);
  EXPECT_EQ(simulation->StepNumber(), 7);
}

// The result follows the type of the exit, not that of the donut: the frosted donut fails even at
// the Frosting exit, because the win order wants a plain one.
TEST(SimulationStepTest, WrongDonutResultByExitType) {
  struct Case {
    const char* exitType;
    SimulationResult result;
  };
  const Case cases[] = {
      {"Plain", SimulationResult::WrongDonutExitPlain},
      {"Frosting", SimulationResult::WrongDonutExitFrosting},
      {"Sprinkles", SimulationResult::WrongDonutExitSprinkles},
      {"WhippedCream", SimulationResult::WrongDonutExitWhippedCream},
      {"Cherries", SimulationResult::WrongDonutExitCherries},
      {"Any", SimulationResult::WrongDonutNotInUI},
  };
  for (const Case& c : cases) {
    // A frosted donut where the stage wants plain ones (and Plain exits want plain).
    auto simulation =
        Make(std::string("WinOrder: 1; Plain\nSpawnSet: Frosting\nEndPointTypes: ") + c.exitType + "\n'I\"\n");
    simulation->ResetSimulation(false);
    EXPECT_EQ(RunUntilResult(*simulation), 2) << c.exitType;
    EXPECT_EQ(simulation->activeSimulationResult(), c.result) << c.exitType;
    EXPECT_EQ(simulation->donuts()[0]->DonutRemovalAnimation, DonutRemovalType::ExitFailure);
    EXPECT_EQ(simulation->offendingPoints, (std::vector<GridCell>{{2, 0}}));
  }
}

// Both donuts arrive in step 2. Each adds its cell to offendingPoints, but only the first sets the
// result, and a further step does not replace it.
TEST(SimulationStepTest, FirstWrongResultOfAStepIsKept) {
  auto simulation = Make(
      "WinOrder: 1; Plain\nEndPointTypes: Frosting, Cherries\n"
      "'I\"\n"
      "'I\"\n");
  simulation->ResetSimulation(false);
  EXPECT_EQ(RunUntilResult(*simulation), 2);
  // The donut from (0, 0) is older, so it reaches its Frosting exit first.
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::WrongDonutExitFrosting);
  EXPECT_EQ(simulation->offendingPoints, (std::vector<GridCell>{{2, 0}, {2, 1}}));
  simulation->RunSimulationStep(0);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::WrongDonutExitFrosting);
}

// The donut arrives in step 2 and still fills its cell with DeleteNextStep set. Step 3 takes it
// out, lists it in donutsRemovedThisStep and lets the next donut in.
TEST(SimulationStepTest, DeliveredDonutsLeaveTheStepAfterAndAreKeptForTheirViews) {
  auto simulation = Make("WinOrder: 2; Plain\n'I\"\n");
  simulation->ResetSimulation(false);
  for (int step = 0; step < 3; ++step) simulation->RunSimulationStep(0);
  const auto delivered = simulation->GetDonut(2, 0);
  ASSERT_NE(delivered, nullptr);
  EXPECT_TRUE(delivered->DeleteNextStep);
  EXPECT_EQ(delivered->DonutRemovalAnimation, DonutRemovalType::ExitSuccess);
  simulation->RunSimulationStep(0);
  ASSERT_EQ(simulation->donutsRemovedThisStep.size(), 1u);
  EXPECT_EQ(simulation->donutsRemovedThisStep[0], delivered);
  // The IDs follow on by one because the only oven spawns one donut in each step.
  EXPECT_EQ(simulation->GetDonut(2, 0)->ID(), delivered->ID() + 1);
  // A test step leaves the list of the last real step alone.
  simulation->RunSimulationStep(1);
  EXPECT_EQ(simulation->donutsRemovedThisStep.size(), 1u);
}

// Oven (0, 1) -> belt -> teleporter entrance (2, 1); teleporter exits at (2, 0)
// and (2, 2) lead to exits at (4, 0) and (4, 2).
constexpr const char* FanOut =
    "TeleportIds: 1, 0, 0, 1, 1, 0\n"
    "--'I\"\n"
    "'I\"--\n"
    "--'I\"\n";

// The traveller reaches the entrance in step 2; step 3 removes it and puts a clone on both exits.
TEST(SimulationStepTest, TeleportedDonutIsClonedAtEveryFreeExit) {
  auto simulation = Make(FanOut);
  simulation->ResetSimulation(false);
  for (int step = 0; step < 3; ++step) simulation->RunSimulationStep(0);
  const auto traveller = simulation->GetDonut(2, 1);
  ASSERT_NE(traveller, nullptr);  // stands on the entrance until the next step
  EXPECT_EQ(traveller->DonutRemovalAnimation, DonutRemovalType::TeleportEntrance);
  simulation->RunSimulationStep(0);
  // This donut was spawned in step 1, before there were clones to take an ID, so its ID comes
  // right after the traveller's.
  EXPECT_EQ(simulation->GetDonut(2, 1)->ID(), traveller->ID() + 1);  // the next donut arrived
  ASSERT_EQ(simulation->donutsRemovedThisStep.size(), 1u);
  EXPECT_EQ(simulation->donutsRemovedThisStep[0], traveller);
  for (int y : {0, 2}) {
    const auto clone = simulation->GetDonut(2, y);
    ASSERT_NE(clone, nullptr) << y;
    EXPECT_EQ(clone->DonutAdditionAnimation, DonutAdditionType::TeleportExit);
    const auto exitId = simulation->GetStartPoint(2, y)->ID();
    // A clone keeps the spawner history of its source and adds the teleporter exit it came out of.
    EXPECT_EQ(clone->SpawnerIds(), (std::vector<std::int32_t>{traveller->SpawnerIds()[0], exitId}));
    EXPECT_TRUE(simulation->GetStartPoint(2, y)->UsedThisTurn);
  }
}

TEST(SimulationStepTest, TeleportGoesToTheFirstFreeExit) {
  // The exit at (2, 0) leads into a wall, so its first clone stays there.
  auto simulation = Make(
      "TeleportIds: 1, 0, 1, 1, 0\n"
      "--'I\"\n"
      "'I\"--\n"
      "--'1-\n");
  simulation->ResetSimulation(false);
  // Step 3 brings the first clones out at (2, 0) and (2, 2) and moves the second traveller onto
  // the entrance.
  for (int step = 0; step < 4; ++step) simulation->RunSimulationStep(0);
  const auto stuck = simulation->GetDonut(2, 0);
  ASSERT_NE(stuck, nullptr);
  // The second traveller stands on the entrance; it leaves by (2, 2).
  simulation->RunSimulationStep(0);
  ASSERT_EQ(simulation->donutsRemovedThisStep.size(), 1u);
  EXPECT_EQ(simulation->GetDonut(2, 0), stuck);
  const auto clone = simulation->GetDonut(2, 2);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->DonutAdditionAnimation, DonutAdditionType::TeleportExit);
  // One stuck clone is no standstill: the counter stays at 0 while other donuts move.
  EXPECT_EQ(simulation->stepsSinceLastDonutMovement(), 0);
}

// The only teleporter exit, (2, 0), faces a wall. Its clone from step 3 stays there, so in step 4
// the second traveller has nowhere to go and keeps its place.
TEST(SimulationStepTest, DonutWaitsOnTheEntranceWhenEveryExitIsBlocked) {
  auto simulation = Make(
      "TeleportIds: 1, 0, 1\n"
      "'I\"1\n"
      "--'1\n");
  simulation->ResetSimulation(false);
  for (int step = 0; step < 4; ++step) simulation->RunSimulationStep(0);
  ASSERT_NE(simulation->GetDonut(2, 0), nullptr);  // the clone, stuck
  simulation->RunSimulationStep(0);                 // the next traveller tries to leave
  const auto waiting = simulation->GetDonut(2, 1);
  ASSERT_NE(waiting, nullptr);
  EXPECT_FALSE(waiting->DeleteThisStep);
  // A refused traveller must not stay queued for cloning at the end of the step.
  EXPECT_EQ(simulation->donutCloneInfoPerTeleportId()[1].donutToCloneAtStepEnd, nullptr);
}

// World 0 and a silenced simulation still deliver their donuts but report nothing.
TEST(SimulationStepTest, DeliveriesAreReportedInRealRunsOfLaterWorlds) {
  struct Case {
    int world;
    bool silenced;
    bool reported;
  };
  for (const Case& c : {Case{1, false, true}, Case{0, false, false}, Case{2, true, false}}) {
    auto reporter = std::make_shared<RecordingReporter>();
    auto simulation = Make("'I\"\n", {}, reporter);
    simulation->stageData()->worldNumber = c.world;
    simulation->SetReportingSilenced(c.silenced);
    simulation->ResetSimulation(true);  // the test runs deliver too, silently
    for (int step = 0; step < 4; ++step) simulation->RunSimulationStep(0);
    // Step 2 delivers the first donut; step 3 removes it and delivers the second. The removed
    // donut therefore gives the ID that the first report should carry.
    const std::int32_t first = simulation->donutsRemovedThisStep.empty() ? -1 : simulation->donutsRemovedThisStep[0]->ID();
    if (c.reported) {
      EXPECT_EQ(reporter->calls, (std::vector<std::string>{"increment", "delivered " + std::to_string(first) + " 1",
                                                           "increment",
                                                           "delivered " + std::to_string(first + 1) + " 2"}));
    } else {
      EXPECT_TRUE(reporter->calls.empty()) << c.world;
    }
  }
}

// Each oven stands next to its exit, so all three donuts arrive in step 1. The count is 3 in both
// worlds; only the unlock depends on the world number.
TEST(SimulationStepTest, ThreeFirstDeliveriesInOneStepUnlockClockwork) {
  for (int world : {1, 0}) {
    auto reporter = std::make_shared<RecordingReporter>();
    auto simulation = Make("'\"\n'\"\n'\"\n", {}, reporter);
    simulation->stageData()->worldNumber = world;
    simulation->ResetSimulation(false);
    simulation->RunSimulationStep(0);
    simulation->RunSimulationStep(0);
    EXPECT_EQ(simulation->endPointsThatReceivedTheirFirstDonutThisStep(), 3);
    // Compares with exactly 1, so a second report in world 1 would fail the test as well.
    const bool unlocked = std::count(reporter->calls.begin(), reporter->calls.end(), "unlock 77") == 1;
    EXPECT_EQ(unlocked, world == 1);
  }
}

TEST(SimulationStepTest, StandstillAfterTheWinUnlocksWaitThatsNotHowYouDoIt) {
  // The splitter sends its first donut up to the exit and the second down into a wall.
  auto reporter = std::make_shared<RecordingReporter>();
  auto simulation = Make(
      "WinOrder: 1; Plain\n"
      "-I\"\n"
      "'i-\n"
      "-1-\n",
      {}, reporter);
  simulation->ResetSimulation(false);
  // The first donut is delivered in step 3 while the second waits on the splitter, facing the
  // wall. In step 4 nothing moves, yet the result is the win and not a jam, and that standstill
  // brings the unlock.
  EXPECT_EQ(RunUntilResult(*simulation), 4);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::Won);
  EXPECT_EQ(reporter->calls, (std::vector<std::string>{"unlock 76"}));
  simulation->RunSimulationStep(0);
  EXPECT_EQ(reporter->calls.size(), 2u);  // reported again; the unlock itself is idempotent
  // The same standstill in a test step reports nothing.
  simulation->RunSimulationStep(1);
  EXPECT_EQ(reporter->calls.size(), 2u);
}

TEST(SimulationStepTest, FailureInAStepLeavesTheNextResetClean) {
  // A turntable on the oven's cell cannot tell which way a fresh donut goes.
  auto simulation = Make("WinOrder: 1; Plain\n'I\"\n");
  auto& stage = *simulation->stageData();
  stage.turntableConveyorBelts.push_back(std::make_shared<TurntableConveyorBelt>(0, 0));
  simulation->ResetSimulation(false);
  simulation->RunSimulationStep(0);
  // Step 0 only spawns the donut; the turntable is asked for a direction when it should move on in
  // step 1.
  EXPECT_THROW(simulation->RunSimulationStep(0), std::runtime_error);
  stage.turntableConveyorBelts.clear();
  simulation->ResetSimulation(false);
  EXPECT_TRUE(simulation->donuts().empty());
  EXPECT_EQ(simulation->StepNumber(), 0);
  // Delivery in step 2 and the win in step 3 are the normal timing of this board, so nothing of
  // the broken step is left over.
  EXPECT_EQ(RunUntilResult(*simulation), 3);
}

}  // namespace
