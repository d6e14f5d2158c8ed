#include "gameplay/gameplay_services.h"

#include <memory>

#include "achievements/achievement_manager.h"
#include "achievements/achievement_services.h"
#include "board/board_services.h"
#include "gameplay/gameplay_manager.h"
#include "save/save_services.h"

namespace {

class PlayKioskFlags final : public IKioskFlags {
 public:
  bool isActive() const override { return GameplayManager::demoMode().isActive; }
  bool useDemoWorlds() const override { return GameplayManager::demoMode().useDemoWorlds(); }
};

// The rest (clock, settings, sinks) keeps the defaults until settings fill theirs.
class PlayAchievementServices final : public DefaultAchievementServices {
 public:
  bool IsFactoryRunning() override { return GameplayManager::isPlaying; }
  bool IsStageCurrent() override { return static_cast<bool>(GameplayManager::currentStage); }
};

}  // namespace

void GameplayServices::Install() {
  SaveServices::SetBlockSavingQuery([] { return GameplayManager::demoMode().blockSaving(); });
  BoardServices::SetKioskFlags(std::make_shared<PlayKioskFlags>());
  AchievementManager::SetServices(std::make_shared<PlayAchievementServices>());
}

void GameplayServices::Uninstall() {
  SaveServices::SetBlockSavingQuery({});
  BoardServices::SetKioskFlags(nullptr);
  AchievementManager::SetServices(nullptr);
}
