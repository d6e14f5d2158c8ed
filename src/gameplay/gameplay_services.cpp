/*
 * Plugs gameplay's answers into the services that saving, the board, achievements, settings, input
 * and analytics own, so those modules can ask about play without depending on the controller.
 * Install registers small objects and lambdas that read the static state of GameplayManager,
 * ViewManager and SettingsManager at the moment they are asked. It then installs the world looks
 * and the seam adapters and registers the stage templates. Uninstall clears the queries and
 * objects again.
 */
#include "gameplay/gameplay_services.h"

#include <memory>

#include "achievements/achievement_manager.h"
#include "achievements/achievement_services.h"
#include "achievements/analytics_services.h"
#include "board/board_services.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/gameplay_seam_adapters.h"
#include "gameplay/quality_hooks.h"
#include "gameplay/stage_manager.h"
#include "gameplay/templates/stage_template.h"
#include "gameplay/view_manager.h"
#include "input/input_manager.h"
#include "presentation/world_view_data_services.h"
#include "save/save_services.h"
#include "settings/settings_gameplay.h"
#include "settings/settings_manager.h"

namespace {

class PlayKioskFlags final : public IKioskFlags {
 public:
  bool isActive() const override { return GameplayManager::demoMode().isActive; }
  bool useDemoWorlds() const override { return GameplayManager::demoMode().useDemoWorlds(); }
};

// The layout of the stage being played, for the stage text writer (a stored win).
class PlayCurrentStageLayout final : public ICurrentStageLayout {
 public:
  std::vector<std::shared_ptr<ConveyorBelt>> GetConveyorBelts() const override {
    // Without a current stage the list is empty, which the writer cannot tell from a stage that
    // has no belts.
    if (StageManager* stage = GameplayManager::currentStage.get()) return stage->GetConveyorBelts();
    return {};
  }
};

// The clock and the unlock sinks keep their defaults.
class PlayAchievementServices final : public DefaultAchievementServices {
 public:
  // The parade sets isPlaying to false when it starts, so its moving boards do not count as a
  // running factory.
  bool IsFactoryRunning() override { return GameplayManager::isPlaying; }
  bool IsStageCurrent() override { return static_cast<bool>(GameplayManager::currentStage); }
  bool GetFastMode() override { return SettingsManager::GetFastMode(); }
  std::int32_t GetMusicLevel() override { return SettingsManager::GetMusicLevel(); }
};

// A fast-mode change while paused restarts the run through these.
class PlaySettingsGameplay final : public ISettingsGameplay {
 public:
  View currentView() const override { return ViewManager::currentView(); }
  bool simulationPaused() const override { return GameplayManager::isPaused; }
  void ResumeSimulation() override { GameplayManager::ResumeSimulation(); }
  void StopSimulation(bool stopMusic) override { GameplayManager::StopSimulation(stopMusic); }
  // The controller's StartSimulation also returns a result, which is dropped here: settings does
  // not learn whether the run started.
  void StartSimulation() override { GameplayManager::StartSimulation(); }
  void PauseSimulation() override { GameplayManager::PauseSimulation(); }
  bool ToggleShadowsWhenApplicable(bool force) override { return AutoShadowToggler::ToggleShadowsWhenApplicable(force); }
};

}  // namespace

void GameplayServices::Install() {
  // Passed as a query and not as a value, so a change of the demo mode after installation takes
  // effect at the next save.
  SaveServices::SetBlockSavingQuery([] { return GameplayManager::demoMode().blockSaving(); });
  BoardServices::SetKioskFlags(std::make_shared<PlayKioskFlags>());
  BoardServices::SetCurrentStage(std::make_shared<PlayCurrentStageLayout>());
  AchievementManager::SetServices(std::make_shared<PlayAchievementServices>());
  SettingsGameplay::Install(std::make_shared<PlaySettingsGameplay>());
  GameInput::InputManager::SetCurrentViewQuery([] { return ViewManager::currentView(); });
  AnalyticsServices::SetKioskQuery([] {
    const DemoMode& mode = GameplayManager::demoMode();
    // Filled by position: the active flag first, then whether analytics are recorded. Both are
    // booleans, so a swap would compile unnoticed.
    return AnalyticsServices::KioskFlags{mode.isActive, mode.recordAnalytics()};
  });
  WorldViewDataServices::Install();
  GameplaySeamAdapters::Install();
  StageTemplates::RegisterAll();
}

// Empty braces clear the stored queries and nullptr gives up the service objects. The template
// registration is left as it is.
void GameplayServices::Uninstall() {
  SaveServices::SetBlockSavingQuery({});
  BoardServices::SetKioskFlags(nullptr);
  BoardServices::SetCurrentStage(nullptr);
  AchievementManager::SetServices(nullptr);
  SettingsGameplay::Install(nullptr);
  GameInput::InputManager::SetCurrentViewQuery({});
  AnalyticsServices::SetKioskQuery({});
  WorldViewDataServices::Uninstall();
  GameplaySeamAdapters::Uninstall();
}
