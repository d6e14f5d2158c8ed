#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/core/log.h"
#include "simulation_fixture.h"
#include "tests/support/teleporter_fixtures.h"

namespace {

using simtest::Make;
using simtest::RunUntilResult;

constexpr const char* Line = "WinOrder: 1; Plain\n'II\"\n";
// Oven (0, 1) feeds a square loop of four belts forever.
constexpr const char* Ring = "-JU\n'I*\n---\n";
// One lane delivers; the other oven runs into a wall and its exit is unfed.
constexpr const char* HalfUsed =
    "WinOrder: 1; Plain\n"
    "'I\"-\n"
    "'I1\"\n";

TEST(OutcomePredictionTest, TestRunsPredictAndTheRealRunRepeatsThem) {
  auto simulation = Make(Line);
  simulation->ResetSimulation(true);
  EXPECT_EQ(simulation->PredictedSimulationResult(), SimulationResult::Won);
  EXPECT_EQ(simulation->StepsForSimulationToComplete(), 4);
  EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Playing);
  EXPECT_EQ(simulation->StepNumber(), 0);
  EXPECT_TRUE(simulation->donuts().empty());
  EXPECT_TRUE(simulation->WillResultInWin());  // Playing: the cache
  EXPECT_EQ(simulation->StepNumber(), 0);
  simulation->RunSimulationStep(0);
  // The real run's donuts come after every test donut.
  EXPECT_GT(simulation->donuts()[0]->ID(), 8);
  EXPECT_FALSE(simulation->donuts()[0]->IsTestDonut());
  EXPECT_EQ(RunUntilResult(*simulation), 3);
  EXPECT_EQ(simulation->StepNumber(), 5);
}

TEST(OutcomePredictionTest, WillResultInWinWhileStoppedResetsTheStoppedRun) {
  auto simulation = Make(Line);
  simulation->ResetSimulation(false);
  for (int i = 0; i < 3; ++i) simulation->RunSimulationStep(0);
  simulation->StopSimulation();
  EXPECT_TRUE(simulation->WillResultInWin());
  EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Stopped);
  EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None);
  EXPECT_TRUE(simulation->donuts().empty());
  EXPECT_EQ(simulation->StepNumber(), 0);
}

TEST(OutcomePredictionTest, TestRunsRefuseToRunWhilePlaying) {
  engine::LogCapture log;
  auto simulation = Make(Line);
  simulation->ResetSimulation(true);
  ASSERT_TRUE(simulation->WillResultInWin());
  simulation->ResetSimulation(true);  // still Playing
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "Don't call TestIterateSimulation when activeSimulationState is Playing!"));
  EXPECT_FALSE(simulation->stageData()->startPoints[0]->WillEventuallyProduceADonutThatLeadsToAnyExit);
  EXPECT_TRUE(simulation->WillResultInWin());  // the cache is kept
  EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Playing);
}

TEST(OutcomePredictionTest, FastForwardLandsTwoStepsBeforeTheResult) {
  struct Case {
    const char* text;
    int stepsRun;
  };
  // 4 -> 2 steps; the ring never ends -> 448; a result after the second step -> none.
  for (const Case& c : {Case{Line, 2}, Case{Ring, 448}, Case{"WinOrder: 1; Plain\n'\"\n", 0}}) {
    auto simulation = Make(c.text);
    simulation->RunSimulationToJustBeforeWin();
    EXPECT_EQ(simulation->activeSimulationState(), SimulationState::Playing) << c.text;
    EXPECT_EQ(simulation->StepNumber(), c.stepsRun) << c.text;
    EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None) << c.text;
  }
  auto simulation = Make(Line);
  simulation->RunSimulationToJustBeforeWin();
  EXPECT_EQ(RunUntilResult(*simulation), 2);  // the third step from here is the one that wins
}

TEST(OutcomePredictionTest, LearnedFlagsAndReminderPredicates) {
  auto simulation = Make(HalfUsed);
  simulation->ResetSimulation(true);
  const auto& stage = *simulation->stageData();
  auto ovenAt = [&](int y) { return simulation->GetStartPoint(0, y); };
  auto exitAt = [&](int x, int y) { return simulation->GetEndPoint(x, y); };
  EXPECT_TRUE(ovenAt(1)->WillEventuallyProduceADonutThatLeadsToAnyExit);
  EXPECT_FALSE(ovenAt(0)->WillEventuallyProduceADonutThatLeadsToAnyExit);
  EXPECT_TRUE(exitAt(2, 1)->WillEventuallyReceiveAnything);
  EXPECT_FALSE(exitAt(3, 0)->WillEventuallyReceiveAnything);
  // Test run 1 never ends; test run 2 holds back the stalled oven and jams.
  EXPECT_EQ(simulation->StepsForSimulationToComplete(), StageSimulation::TestIterations);
  EXPECT_EQ(simulation->PredictedSimulationResult(), SimulationResult::Jammed);
  ASSERT_EQ(stage.endPoints.size(), 2u);

  EXPECT_FALSE(simulation->HasUsedEveryPossibleExitWithAnotherExitUnused());
  for (int i = 0; i < 3; ++i) simulation->RunSimulationStep(0);
  EXPECT_TRUE(simulation->HasUsedEveryPossibleExitWithAnotherExitUnused());
  EXPECT_TRUE(simulation->HasUsedEveryPossibleStartPointWithAnotherStartPointUnused());
  EXPECT_FALSE(simulation->WillRunForeverWithoutFinishingButWithAllOvensAndExitsUsed());
  // The real run does not search paths, so it runs on where the prediction jammed.
  EXPECT_EQ(RunUntilResult(*simulation, 500), -1);
  EXPECT_FALSE(simulation->IsStuckInALoop());
}

TEST(OutcomePredictionTest, PredicatesOnSingleOvensAndDonuts) {
  auto simulation = Make(Line);
  simulation->ResetSimulation(true);
  for (int i = 0; i < 3; ++i) simulation->RunSimulationStep(0);
  EXPECT_FALSE(simulation->HasUsedEveryPossibleStartPointWithAnotherStartPointUnused());
  auto single = Make("'I1\n");
  single->ResetSimulation(false);
  single->RunSimulationStep(0);
  single->RunSimulationStep(0);
  for (int i = 0; i < 5; ++i) single->RunSimulationStep(3);  // a donut stuck for several steps
  EXPECT_EQ(single->donuts().size(), 2u);
  EXPECT_TRUE(single->IsStuckInALoop());
  auto lone = Make("'1\n");
  lone->ResetSimulation(false);
  for (int i = 0; i < 5; ++i) lone->RunSimulationStep(3);
  EXPECT_FALSE(lone->IsStuckInALoop());
}

TEST(OutcomePredictionTest, RunsForeverWithEveryOvenAndExitUsed) {
  // The splitter alternates one donut to each exit; the stage wants a frosted donut.
  auto simulation = Make(
      "WinOrder: 1; Frosting\n"
      "-I\"\n"
      "'i-\n"
      "-I\"\n");
  simulation->ResetSimulation(true);
  EXPECT_EQ(simulation->PredictedSimulationResult(), SimulationResult::WrongDonutNotInUI);
  EXPECT_LT(simulation->StepsForSimulationToComplete(), StageSimulation::TestIterations);
  EXPECT_FALSE(simulation->WillRunForeverWithoutFinishingButWithAllOvensAndExitsUsed());
  auto loop = Make("WinOrder: 1; Frosting\nEndPointTypes: Plain\n-I\"\n'i-\n-I\"\n");
  loop->ResetSimulation(true);
  // Every donut is wrong at a Plain exit -> a result. A stage where the exits take Any
  // but nothing counts would end in a wrong result too; so check the predicate's guard.
  EXPECT_FALSE(loop->WillRunForeverWithoutFinishingButWithAllOvensAndExitsUsed());
}

TEST(OutcomePredictionTest, WithTeleportersBothTestRunsRunInFull) {
  auto simulation = Make(
      "WinOrder: 1; Plain\nTeleportIds: 1, 0, 0, 1, 1, 0\n"
      "--'I\"\n"
      "'I\"--\n"
      "--'I\"\n");
  simulation->ResetSimulation(true);
  EXPECT_EQ(simulation->PredictedSimulationResult(), SimulationResult::Won);
  const int predictedStep = simulation->StepsForSimulationToComplete();
  EXPECT_LT(predictedStep, StageSimulation::TestIterations);
  EXPECT_TRUE(simulation->willAnyTeleporterExitDeliveredDonut());
  EXPECT_EQ(RunUntilResult(*simulation), predictedStep);
}

TEST(PathSearchTest, CandidatePriorities) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<OffendingPoint> candidates;
  };
  const Case cases[] = {
      {"a loop closes at the cell that re-enters it", Ring, {{1, 2, OffendingPoint::FeedingIntoStuckLoop}}},
      // (A win would clear the candidates, so this line wants nothing.)
      {"an exit is a dead end for the search", "'II\"\n", {{2, 0, OffendingPoint::FeedingIntoDeadEndPath}}},
      {"a stuck donut on a turntable replaces its feeding cell", "'+-\n",
       {{1, 0, OffendingPoint::FeedingIntoNonreceptiveTurntable}}},
      {"a teleporter whose exits lead nowhere", "TeleportIds: 0, 1, 1\n'I\"'\n",
       {{1, 0, OffendingPoint::FeedingIntoStuckTeleporter}}},
  };
  for (const Case& c : cases) {
    auto simulation = Make(c.text);
    simulation->ResetSimulation(true);
    for (const OffendingPoint& want : c.candidates) {
      const auto& got = simulation->offendingPointCandidatesForJam();
      EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << c.name;
    }
    if (std::string(c.name).find("turntable") != std::string::npos) {
      EXPECT_EQ(simulation->offendingPointCandidatesForJam(), c.candidates) << c.name;
    }
  }
}

TEST(PathSearchTest, SplitterBesideATurntableIsSearchedWhenItPointsAway) {
  // Turntable (1, 1) with a splitter on its right; the splitter sends donuts on
  // to belts that end at the board's edge.
  for (const char* splitter : {"i", "u"}) {
    std::string text = std::string("'+") + splitter + "\n";
    auto simulation = Make(text);
    simulation->ResetSimulation(true);
    const auto& got = simulation->offendingPointCandidatesForJam();
    const bool searchedThrough =
        std::find(got.begin(), got.end(), OffendingPoint{2, 0, OffendingPoint::FeedingIntoDeadEndPath}) != got.end();
    EXPECT_EQ(searchedThrough, std::string(splitter) == "i") << splitter;
  }
}

// Small random boards without teleporters: the real run ends where test run 1
// ended, with its result. The prediction is test run 2's result, which can be
// an early Jammed where an oven stalls; otherwise it is the real result.
TEST(OutcomePredictionPropertyTest, RealRunRepeatsTheTestRun) {
  std::mt19937 random(20240611);
  const std::string pieces = "IIIIJJJJUUUU****iju8++1e@5%x#";
  int agreed = 0, stalledEarly = 0, won = 0;
  for (int layout = 0; layout < 300; ++layout) {
    const int width = 3 + static_cast<int>(random() % 5);
    const int height = 3 + static_cast<int>(random() % 5);
    std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '-'));
    auto at = [&](int x, int y) -> char& { return rows[static_cast<std::size_t>(height - 1 - y)][static_cast<std::size_t>(x)]; };
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (random() % 100 < 25) at(x, y) = pieces[random() % pieces.size()];
      }
    }
    // One or two random walks from an oven, laying belts, ending in an exit.
    const char ovens[] = {'p', '/', 'l', '\''};
    const char belts[] = {'*', 'J', 'U', 'I'};
    const char exits[] = {'P', '?', 'L', '"'};
    const int dx[] = {0, 0, -1, 1};
    const int dy[] = {1, -1, 0, 0};
    const int walks = 1 + static_cast<int>(random() % 2);
    for (int walk = 0; walk < walks; ++walk) {
      int x = static_cast<int>(random() % width), y = static_cast<int>(random() % height);
      int dir = static_cast<int>(random() % 4);
      at(x, y) = ovens[dir];
      const int length = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < length; ++i) {
        const int nx = x + dx[dir], ny = y + dy[dir];
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) break;
        x = nx;
        y = ny;
        if (random() % 100 < 30) dir = static_cast<int>(random() % 4);
        at(x, y) = belts[dir];
      }
      const int ex = x + dx[dir], ey = y + dy[dir];
      if (ex >= 0 && ey >= 0 && ex < width && ey < height) at(ex, ey) = exits[dir];
    }
    std::string text = std::string("WinOrder: ") + std::to_string(1 + random() % 2) + "; Plain\n" +
                       (random() % 3 == 0 ? "SpawnSet: Plain, Frosting\n" : "") +
                       "BlankSpacesBetweenNewDonuts: " + std::to_string(random() % 3) + "\n";
    for (const auto& row : rows) text += row + "\n";

    auto simulation = Make(text);
    simulation->ResetSimulation(true);
    const int predictedStep = simulation->StepsForSimulationToComplete();
    const SimulationResult predicted = simulation->PredictedSimulationResult();
    const int realStep = RunUntilResult(*simulation, StageSimulation::TestIterations);
    const SimulationResult real = simulation->activeSimulationResult();
    if (predictedStep < StageSimulation::TestIterations) {
      ASSERT_EQ(realStep, predictedStep) << text;
    } else {
      ASSERT_EQ(realStep, -1) << text;
    }
    if (predicted == real) {
      ++agreed;
    } else {
      ASSERT_EQ(predicted, SimulationResult::Jammed) << text;
      ++stalledEarly;
    }
    if (real == SimulationResult::Won) ++won;
  }
  EXPECT_GT(agreed, 150);
  EXPECT_GT(won, 10);
  RecordProperty("stalledEarly", stalledEarly);
  RecordProperty("won", won);
}

}  // namespace

namespace {

// Oven (0, 2) feeds a teleporter entrance (2, 2) with two teleporter exits:
// (4, 4) runs into a wall; (3, 0) feeds a splitter that sends its first donut
// to the exit and every later one towards the board's edge. After one
// delivery both teleporter exits stand blocked.
constexpr const char* BlockedFanOut =
    "WinOrder: 2; Plain\nTeleportIds: 1, 0, 0, 1, 1\n"
    "----'1\n"
    "------\n"
    "'I\"---\n"
    "----I\"\n"
    "---'i-\n";

TEST(OutcomePredictionTest, SeveralTeleporterExitsCanMakeTheRealRunLeaveItsPrediction) {
  auto simulation = Make(BlockedFanOut);
  simulation->ResetSimulation(true);
  // The test runs still had the pass-through rule off: the donut on the
  // entrance waits for a free exit and the factory jams.
  EXPECT_EQ(simulation->PredictedSimulationResult(), SimulationResult::Jammed);
  EXPECT_EQ(simulation->StepsForSimulationToComplete(), 9);
  // A teleporter exit delivered in test run 1, so the real run has the rule
  // on: a donut on the entrance passes onto a blocked exit and is gone
  // without a copy, one each step, and the run never ends.
  ASSERT_TRUE(simulation->willAnyTeleporterExitDeliveredDonut());
  EXPECT_EQ(RunUntilResult(*simulation, StageSimulation::TestIterations), -1);
  simulation->RunSimulationStep(0);
  ASSERT_EQ(simulation->donutsRemovedThisStep.size(), 1u);
  EXPECT_EQ(simulation->donutsRemovedThisStep[0]->DonutRemovalAnimation, DonutRemovalType::TeleportEntrance);
  EXPECT_EQ(simulation->GetDonut(4, 4)->DonutAdditionAnimation, DonutAdditionType::None);
  // A second prediction runs with the flag the first one learned and agrees with the real run.
  simulation->StopSimulation();
  simulation->ResetSimulation(true);
  EXPECT_EQ(simulation->PredictedSimulationResult(), SimulationResult::None);
  EXPECT_EQ(simulation->StepsForSimulationToComplete(), StageSimulation::TestIterations);
}

}  // namespace

namespace {

using testing_support::kTeleporterFixtureA;
using testing_support::kTeleporterFixtureB;

// The stage without its belt cells; the belts go in as the player's.
std::unique_ptr<StageSimulation> MakeWithPlayerBelts(const char* text) {
  return Make(testing_support::WithoutBelts(text), text);
}

TEST(OutcomePredictionTest, FastForwardAfterALearningResetLandsTwoStepsBeforeTheRealResult) {
  struct Case {
    const char* name;
    const char* text;
    int landing;
    SimulationResult result;
  };
  const Case cases[] = {
      {"A", kTeleporterFixtureA, 8, SimulationResult::WrongDonutNotInUI},
      {"B", kTeleporterFixtureB, 13, SimulationResult::Won},
  };
  for (const Case& c : cases) {
    auto simulation = MakeWithPlayerBelts(c.text);
    ASSERT_FALSE(simulation->willAnyTeleporterExitDeliveredDonut()) << c.name;
    simulation->ResetSimulation(true);
    ASSERT_TRUE(simulation->willAnyTeleporterExitDeliveredDonut()) << c.name;
    simulation->RunSimulationToJustBeforeWin();
    EXPECT_EQ(simulation->StepNumber(), c.landing) << c.name;
    EXPECT_EQ(simulation->activeSimulationResult(), SimulationResult::None) << c.name;
    EXPECT_EQ(RunUntilResult(*simulation), 2) << c.name;
    EXPECT_EQ(simulation->activeSimulationResult(), c.result) << c.name;
  }
}

TEST(OutcomePredictionTest, ASecondResetPredictsTheRealRunOfAFreshStage) {
  struct Case {
    const char* name;
    const char* text;
    bool wins;
    int steps;
  };
  for (const Case& c : {Case{"A", kTeleporterFixtureA, false, 10}, Case{"B", kTeleporterFixtureB, true, 15}}) {
    auto simulation = MakeWithPlayerBelts(c.text);
    simulation->ResetSimulation(true);
    // The first reset played without the flag it learned.
    EXPECT_EQ(simulation->StepsForSimulationToComplete(), StageSimulation::TestIterations) << c.name;
    EXPECT_FALSE(simulation->WillResultInWin()) << c.name;
    simulation->StopSimulation();
    simulation->ResetSimulation(true);
    EXPECT_EQ(simulation->WillResultInWin(), c.wins) << c.name;
    EXPECT_EQ(simulation->StepsForSimulationToComplete(), c.steps) << c.name;
    EXPECT_EQ(RunUntilResult(*simulation), c.steps) << c.name;
  }
}

}  // namespace
