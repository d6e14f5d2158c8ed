// The two silent test runs that predict a layout's outcome, the fast-forward
// that relies on the real run repeating test run 1, and the reminders'
// predicates.
#include "engine/core/log.h"
#include "simulation/stage_simulation.h"

SimulationResult StageSimulation::TestIterateSimulation() {
  if (activeSimulationState_ == SimulationState::Playing) {
    engine::Log::Warning("Simulation", "Don't call TestIterateSimulation when activeSimulationState is Playing!");
    return SimulationResult::None;
  }
  const StageData& stage = *_stageData;
  bool hasTeleporters = false;
  for (const auto& endPoint : stage.endPoints) hasTeleporters = hasTeleporters || endPoint->TeleportId != 0;
  for (const auto& startPoint : stage.startPoints) hasTeleporters = hasTeleporters || startPoint->TeleportId != 0;

  testStepCount_ = TestIterations;
  for (std::int32_t run = 1; run <= 2; ++run) {
    ResetSimulationInternal(false);
    bool resultSeen = false;
    for (std::int32_t step = 0; step < TestIterations; ++step) {
      RunSimulationStep(run);
      if (activeSimulationResult_ == SimulationResult::None) continue;
      if (run == 1 && !resultSeen) testStepCount_ = step;
      resultSeen = true;
      // With teleporters the run goes on, so late uses of every piece are learned.
      if (!hasTeleporters) break;
    }
    if (run == 1) SetStartAndEndPointReceiverValuesBasedOnTestRun();
  }
  const SimulationResult result = activeSimulationResult_;

  ResetSimulationInternal(false);
  activeSimulationState_ = SimulationState::Stopped;
  activeSimulationResult_ = SimulationResult::None;
  willResultInWinCache_ = result == SimulationResult::Won;
  predictedResult_ = result;
  return result;
}

bool StageSimulation::WillResultInWin() {
  if (activeSimulationState_ == SimulationState::Playing) return willResultInWinCache_;
  willResultInWinCache_ = TestIterateSimulation() == SimulationResult::Won;
  return willResultInWinCache_;
}

void StageSimulation::RunSimulationToJustBeforeWin() {
  testStepCount_ = TestIterations;
  activeSimulationState_ = SimulationState::Stopped;
  TestIterateSimulation();
  ResetSimulationAfterTestIterateSimulation();
  for (std::int32_t step = 0; step < testStepCount_ - 2; ++step) RunSimulationStep(0);
}

void StageSimulation::SetStartAndEndPointReceiverValuesBasedOnTestRun() {
  for (const auto& endPoint : _stageData->endPoints) endPoint->WillEventuallyReceiveAnything = endPoint->HasReceivedAnything;
  for (const auto& startPoint : _stageData->startPoints) {
    startPoint->WillEventuallyProduceADonutThatLeadsToAnyExit = startPoint->HasAnyDonutFromHereMadeItToAnExit();
  }
}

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
    if (donut->StepsSinceMovement <= 2 && !donut->IsPartOfDenseCycleThisStep) return false;
  }
  return true;
}
