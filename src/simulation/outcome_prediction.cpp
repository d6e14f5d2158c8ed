// The two silent test runs that predict a layout's outcome, the fast-forward
// that relies on the real run repeating test run 1, and the reminders'
// predicates.
#include <algorithm>

#include "engine/core/log.h"
#include "simulation/stage_simulation.h"

// Predicts the outcome and leaves the simulation reset and stopped, with the result kept in
// predictedResult_ and willResultInWinCache_. It resets the board, hence the refusal during play.
SimulationResult StageSimulation::TestIterateSimulation() {
  if (activeSimulationState_ == SimulationState::Playing) {
    engine::Log::Warning("Simulation", "Don't call TestIterateSimulation when activeSimulationState is Playing!");
    return SimulationResult::None;
  }
  const StageData& stage = *_stageData;
  bool hasTeleporters = false;
  for (const auto& endPoint : stage.endPoints) hasTeleporters = hasTeleporters || endPoint->TeleportId != 0;
  for (const auto& startPoint : stage.startPoints) hasTeleporters = hasTeleporters || startPoint->TeleportId != 0;

  // Stays at TestIterations when test run 1 reaches no result; other methods read that as "never
  // finishes".
  testStepCount_ = TestIterations;
  // Runs up to 450 steps of a test run; the number of steps run.
  const auto runTest = [&](std::int32_t run) {
    ResetSimulationInternal(false);
    bool resultSeen = false;
    for (std::int32_t step = 0; step < TestIterations; ++step) {
      RunSimulationStep(run);
      if (activeSimulationResult_ == SimulationResult::None) continue;
      // Zero-based index of the first result: a result on the 121st step stores 120, while the run
      // returns 121 steps when there are no teleporters.
      if (run == 1 && !resultSeen) testStepCount_ = step;
      resultSeen = true;
      // With teleporters the run goes on, so late uses of every piece are learned.
      if (!hasTeleporters) return step + 1;
    }
    return TestIterations;
  };

  // Test run 1, making test run 2's path searches along.
  SearchEmulation& emulation = searchEmulation_;
  emulation.notes.clear();
  emulation.stepNotes.clear();
  emulation.replayed = {0, 0};
  emulation.replayedSettles = false;
  emulation.firstStall.clear();
  emulation.winClearStep = -1;
  emulation.failed = false;
  emulation.replayUntilStep = 0;
  // Taken before test run 1 to measure how many ids that run uses up.
  const std::int32_t firstDonutId = simulationDonutId_;
  emulation.active = true;
  std::int32_t steps = 0;
  try {
    steps = runTest(1);
  } catch (...) {
    emulation.active = false;
    throw;
  }
  emulation.active = false;
  // Must precede the loop below, which reads the flags this sets from test run 1.
  SetStartAndEndPointReceiverValuesBasedOnTestRun();

  // Test run 2 parts from test run 1 at the first step at which the path of
  // an oven that delivered nothing stalled.
  std::int32_t parting = emulation.failed ? 0 : steps;
  // Ovens that did deliver are ignored. With 200 steps, a stall at 40 for a delivering oven and
  // one at 90 for an oven that delivered nothing, the runs part at 90. A failed emulation parts at
  // 0.
  for (const auto& [oven, step] : emulation.firstStall) {
    if (!oven->WillEventuallyProduceADonutThatLeadsToAnyExit) parting = std::min(parting, step);
  }
  if (parting >= steps) {
    // Test run 2 is test run 1 again: what its searches noted, its donuts' ids.
    for (std::int32_t step = 0; step < steps; ++step) {
      // The clearing comes before the same step's candidates are replayed, so those survive it.
      if (step == emulation.winClearStep) offendingPointCandidatesForJam_.Clear();
      ReplayLoggedCandidates(step);
    }
    // Advances the id as a second run would: 10 before and 17 after test run 1 ends at 24.
    simulationDonutId_ = WrapAdd(simulationDonutId_, WrapSub(simulationDonutId_, firstDonutId));
  } else {
    emulation.replayUntilStep = parting;
    try {
      runTest(2);
    } catch (...) {
      emulation.replayUntilStep = 0;
      throw;
    }
    emulation.replayUntilStep = 0;
  }
  // Read before the reset and the assignments below wipe it.
  const SimulationResult result = activeSimulationResult_;

  ResetSimulationInternal(false);
  activeSimulationState_ = SimulationState::Stopped;
  activeSimulationResult_ = SimulationResult::None;
  willResultInWinCache_ = result == SimulationResult::Won;
  predictedResult_ = result;
  return result;
}

// During play the cached answer is used, since a test run would be refused and its None would
// overwrite the cache with false. Otherwise each call pays for a full prediction.
bool StageSimulation::WillResultInWin() {
  if (activeSimulationState_ == SimulationState::Playing) return willResultInWinCache_;
  willResultInWinCache_ = TestIterateSimulation() == SimulationResult::Won;
  return willResultInWinCache_;
}

void StageSimulation::RunSimulationToJustBeforeWin() {
  testStepCount_ = TestIterations;
  // Keeps the prediction from being refused when called during play.
  activeSimulationState_ = SimulationState::Stopped;
  TestIterateSimulation();
  ResetSimulationAfterTestIterateSimulation();
  // With a result at step index 120, steps 0 to 117 run here and three remain, the last bringing
  // the result. A count of 2 or less runs nothing.
  for (std::int32_t step = 0; step < testStepCount_ - 2; ++step) RunSimulationStep(0);
}

void StageSimulation::SetStartAndEndPointReceiverValuesBasedOnTestRun() {
  for (const auto& endPoint : _stageData->endPoints) endPoint->WillEventuallyReceiveAnything = endPoint->HasReceivedAnything;
  for (const auto& startPoint : _stageData->startPoints) {
    startPoint->WillEventuallyProduceADonutThatLeadsToAnyExit = startPoint->HasAnyDonutFromHereMadeItToAnExit();
  }
}

// True once some exit has received a donut and each one still unused was also unused in test run
// 1. An exit that is still due a donut gives false, so the answer waits for it. Teleporter
// entrances don't count.
bool StageSimulation::HasUsedEveryPossibleExitWithAnotherExitUnused() const {
  bool someReceived = false;
  bool someUnused = false;
  for (const auto& exit : _stageData->endPoints) {
    if (exit->TeleportId != 0) continue;
    if (exit->HasReceivedAnything) {
      someReceived = true;
    } else {
      if (exit->WillEventuallyReceiveAnything) return false;
      someUnused = true;
    }
  }
  return someReceived && someUnused;
}

// The same test for ovens, where "used" means that a donut from the oven has reached an exit.
bool StageSimulation::HasUsedEveryPossibleStartPointWithAnotherStartPointUnused() const {
  bool someDelivered = false;
  bool someUnused = false;
  for (const auto& oven : _stageData->startPoints) {
    if (oven->TeleportId != 0) continue;
    if (oven->HasAnyDonutFromHereMadeItToAnExit()) {
      someDelivered = true;
    } else {
      if (oven->WillEventuallyProduceADonutThatLeadsToAnyExit) return false;
      someUnused = true;
    }
  }
  return someDelivered && someUnused;
}

bool StageSimulation::WillRunForeverWithoutFinishingButWithAllOvensAndExitsUsed() const {
  // A smaller step count means test run 1 did reach a result, so the layout does not run forever.
  if (willResultInWinCache_ || testStepCount_ < TestIterations) return false;
  for (const auto& exit : _stageData->endPoints) {
    if (exit->TeleportId == 0 && !exit->HasReceivedAnything) return false;
  }
  for (const auto& oven : _stageData->startPoints) {
    if (oven->TeleportId == 0 && !oven->HasAnyDonutFromHereMadeItToAnExit()) return false;
  }
  return true;
}

bool StageSimulation::IsStuckInALoop() const {
  if (_donuts.size() < 2 || willResultInWinCache_) return false;
  for (const auto& donut : _donuts) {
    // One donut that moved within the last two steps and is outside a dense cycle disproves the
    // loop. A donut circling in a dense cycle counts as stuck although it moves.
    if (donut->StepsSinceMovement <= 2 && !donut->IsPartOfDenseCycleThisStep) return false;
  }
  return true;
}
