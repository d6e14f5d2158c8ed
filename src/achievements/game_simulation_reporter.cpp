/*
 * Bridges the simulation, which names achievements by integer, to the save and achievement
 * managers. The class holds no state: counts and deliveries are forwarded unchanged, and an unlock
 * is checked before it is passed on.
 */
#include "achievements/game_simulation_reporter.h"

#include <string>

#include "achievements/achievement_manager.h"
#include "engine/core/log.h"
#include "platform/achievement_type.h"
#include "save/save_manager.h"

// UnlockAchievement casts the simulation's number straight to the enum, so these constants must
// match the enumerators; renumbering one side stops the build.
static_assert(SimulationAchievements::WaitThatsNotHowYouDoIt ==
              static_cast<std::int32_t>(KWB::AchievementType::WaitThatsNotHowYouDoIt));
static_assert(SimulationAchievements::Clockwork == static_cast<std::int32_t>(KWB::AchievementType::Clockwork));

std::int32_t GameSimulationReporter::IncrementNumberOfDonutsDelivered() {
  return SaveManager::IncrementNumberOfDonutsDelivered();
}

void GameSimulationReporter::OnDonutDelivered(const StageSimulation& stageSimulation, const StageData& stageData,
                                              const Donut& donut, std::int32_t totalNumberOfDonutsDelivered) {
  AchievementManager::OnDonutDelivered(stageSimulation, stageData, donut, totalNumberOfDonutsDelivered);
}

void GameSimulationReporter::UnlockAchievement(std::int32_t achievementType) {
  // The check has to precede the cast: an unknown number is logged and dropped here.
  if (!KWB::IsAchievementType(achievementType)) {
    engine::Log::Warning("Achievements", "The simulation reported achievement " + std::to_string(achievementType) +
                                             ", which does not exist");
    return;
  }
  AchievementManager::UnlockAchievement(static_cast<KWB::AchievementType>(achievementType));
}
