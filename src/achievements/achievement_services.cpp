/*
 * Connects the default achievement services to the engine clock, the platform helper and the save
 * manager by plain forwarding. The two unlock sinks are separate calls, so a caller that wants an
 * unlock in both places has to make both, as AchievementManager::UnlockAchievement does.
 */
#include "achievements/achievement_services.h"

#include "engine/core/time.h"
#include "platform/console_helper.h"
#include "save/save_manager.h"

double DefaultAchievementServices::RealtimeSinceStartup() { return engine::Time::realtimeSinceStartup(); }

void DefaultAchievementServices::OnPlatformAchievementUnlocked(KWB::AchievementType achievementType) {
  KWB::ConsoleHelper::OnAchievementUnlocked(achievementType);
}

void DefaultAchievementServices::OnPlatformAchievementProgressMade(KWB::AchievementType achievementType,
                                                                   float percentage) {
  KWB::ConsoleHelper::OnAchievementProgressMade(achievementType, percentage);
}

void DefaultAchievementServices::OnRecordAchievementUnlocked(KWB::AchievementType achievementType) {
  SaveManager::OnAchievementUnlocked(achievementType);
}
