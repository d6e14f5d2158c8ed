// Nothing the largest board holds may need a call stack as deep as the
// board: a chain of donuts attempted tail-first every step, a path search
// that branches at every cell. Each run plays on a thread with a small stack.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

#include "bench/benchmark_boards.h"
#include "simulation_fixture.h"

namespace {

// Runs `body` on a thread whose whole stack is `stackBytes`.
void OnSmallStack(std::size_t stackBytes, std::function<void()> body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(DeepChainTest, AChainFillingTheLargestBoardJamsWithoutDeepRecursion) {
  SimulationResult predicted = SimulationResult::None;
  int testStepCount = 0, jamStep = -1;
  std::size_t donuts = 0;
  std::vector<GridCell> offending;
  bool packed = true;
  OnSmallStack(512 * 1024, [&] {
    StageSimulation simulation(simtest::Parse(benchboards::DeepChain(), "_deep_chain"));
    simulation.ResetSimulation(true);
    predicted = simulation.PredictedSimulationResult();
    testStepCount = simulation.StepsForSimulationToComplete();
    jamStep = simtest::RunUntilResult(simulation, 1000);
    // Jammed, the chain is still attempted tail-first at every further step.
    for (int i = 0; i < 3; ++i) simulation.RunSimulationStep(0);
    donuts = simulation.donuts().size();
    offending = simulation.offendingPoints;
    for (const auto& donut : simulation.donuts()) packed = packed && donut->StepsSinceMovement >= 4;
  });
  EXPECT_EQ(predicted, SimulationResult::Jammed);
  EXPECT_EQ(testStepCount, 122);
  EXPECT_EQ(jamStep, 122);
  // Every belt cell and every oven holds a donut, and none moved since the jam.
  EXPECT_EQ(donuts, 6200u);
  EXPECT_TRUE(packed);
  EXPECT_EQ(offending, (std::vector<GridCell>{{1, 99}}));
}

TEST(DeepChainTest, APathSearchBranchingAtEveryCellOfTheLargestBoardNeedsNoDeepStack) {
  SimulationResult predicted = SimulationResult::None;
  int testStepCount = 0;
  std::size_t candidates = 0;
  OnSmallStack(512 * 1024, [&] {
    StageSimulation simulation(simtest::Parse(benchboards::TurntableField(), "_turntable_field"));
    simulation.ResetSimulation(true);
    predicted = simulation.PredictedSimulationResult();
    testStepCount = simulation.StepsForSimulationToComplete();
    candidates = simulation.offendingPointCandidatesForJam().size();
  });
  EXPECT_EQ(predicted, SimulationResult::Jammed);
  EXPECT_EQ(testStepCount, 62);
  // The search reached every turntable: a stuck-loop candidate beside nearly every cell.
  EXPECT_GT(candidates, 6000u);
}

}  // namespace
