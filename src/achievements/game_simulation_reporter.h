#pragma once
// GameSimulationReporter, the reporter every real stage's simulation carries:
// each delivered donut raises the lifetime total in the progress record, then
// goes to the achievement rules with the new total; the simulation's own
// unlocks go to AchievementManager. Replays of a stored run silence the
// simulation instead, so they never reach here.

#include <cstdint>

#include "simulation/simulation_reporter.h"

class GameSimulationReporter final : public ISimulationReporter {
 public:
  std::int32_t IncrementNumberOfDonutsDelivered() override;
  void OnDonutDelivered(const StageSimulation& stageSimulation, const StageData& stageData, const Donut& donut,
                        std::int32_t totalNumberOfDonutsDelivered) override;
  void UnlockAchievement(std::int32_t achievementType) override;
};
