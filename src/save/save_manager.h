#pragma once
// SaveManager, the static facade over the player's progress. It keeps two
// copies of the record, "local" and "cloud", each from its own stream (on this
// build both read and write container blob (0, 1)). Queries combine the two
// copies; updates change each copy whose read the platform has reported, in
// memory; PushSaveData stores them, preferences first.
//
// Start-up: the platform calls Initialize first, reads the save container and
// raises ConsoleHelper::GameLoaded, whose handler loads the local copy.
// Callers: gameplay, world select, cinematics, menus, guidance, input glyphs,
// achievements, the board's stage-availability test and the simulation's
// donut reporter. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/achievement_type.h"
#include "platform/platform_types.h"
#include "save/save_data.h"
#include "save/save_file_stream.h"

class ConveyorBelt;
struct StageData;

class SaveManager {
 public:
  SaveManager() = delete;

  // Once per process: subscribes to the platform's game-loaded and
  // force-clear callbacks and answers the board's visited-stage query.
  static void Initialize();
  // Makes the platform start-up call Initialize first (the boot does this once).
  static void InstallPlatformHook();

  static void OnSaveDataRead(const void* sender, KWB::SlotEventArgs args, bool localRead);
  static void RefreshSaveData();

  static bool GetIsNewSave();
  static void SetIsNewSave(bool value);
  static bool GetHasSeenOutro();
  static void SetHasSeenOutro(bool value);
  // Clamped to the catalogue: a world from 1 to the world count, a stage from
  // 1 to that world's stage count.
  static std::int32_t GetCurrentWorld();
  static void SetCurrentWorld(std::int32_t world);
  static std::int32_t GetCurrentStage();
  static void SetCurrentStage(std::int32_t stage);

  static void SetStageVisited(const std::string& stageId);
  static bool GetStageVisited(const std::string& stageId);
  // Marks the stage completed without a layout or step count.
  static void SetStageCompleted(const std::string& stageId);
  // Records a win: the player's layout (the simulation's belts with those of
  // the stage being played) and the step number at the win. A repeated win
  // replaces both.
  static void SetStageCompleted(const StageData& stage, const std::vector<std::shared_ptr<ConveyorBelt>>& simulationBelts,
                                std::int32_t stepNumber);
  // The same from the stage's simulation (anything with conveyorBeltPieces() and StepNumber()).
  template <typename Simulation>
  static void SetStageCompleted(const StageData& stage, const Simulation& simulation) {
    SetStageCompleted(stage, simulation.conveyorBeltPieces(), simulation.StepNumber());
  }
  static bool GetStageCompleted(const std::string& stageId);

  static bool AllStagesCompleteInWorld(std::int32_t world);
  static std::int32_t NumberOfStagesCompletedInWorld(std::int32_t world);
  static std::int32_t NumberOfStagesCompletedInGame();
  static bool IsEveryStageInGameCompleted();

  // The stored winning layout, parsed, with belts off the stage's board
  // dropped; false when none is stored or it does not parse.
  static bool TryGetCompletedLayoutForStage(const std::string& stageId, std::shared_ptr<StageData>& stage);
  static bool TryGetCompletedWinIterationsForStage(const std::string& stageId, std::int32_t& iterations);

  static std::int32_t GetNumberOfDonutsDeliveredThreshold();
  // The new total (saturating at the 32-bit maximum).
  static std::int32_t IncrementNumberOfDonutsDelivered();
  // Out-of-range numbers (a stored record can hold any) are logged and dropped.
  static void OnAchievementUnlocked(KWB::AchievementType achievementType);

  static void PushSaveData();
  // Pushes once when an unlock added an entry that no push has written yet
  // (the game's quit step calls it, so unlocks with no save after them reach
  // the device); nothing otherwise or while the kiosk mode blocks saving.
  static void PushIfUnlockPending();
  // Both copies start afresh, in memory and in storage; refused while the
  // kiosk mode blocks saving. The preference store is left alone.
  static void ClearSaveData();
  static void ResetCache();

  static bool hasAttemptedLocalRead();
  static bool hasAttemptedCloudRead();

  // Back to process start (tests).
  static void ResetForTests();
};
