#pragma once
// KWB::ConsoleHelper, the static facade through which the game talks to its
// platform: start-up, the per-frame pump, the quit hook, the hand-off of save
// blobs to the device, the active capability record, achievement hooks and the
// system language. Main thread only.
//
// The platform sits below the save subsystem, yet its start-up must first let
// the save manager subscribe: the save side installs that initializer here.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/achievement_type.h"
#include "platform/console_save_helper.h"
#include "platform/game_operations.h"
#include "platform/platform_capabilities.h"
#include "platform/platform_types.h"

namespace KWB {

class ConsoleHelper {
 public:
  static constexpr int AchievementCount = AchievementTypeCount;

  static bool AllowSavingGame;
  static bool HasIrreconcilableSaveError;
  static std::string KWBErrorCode;
  static std::string UserNameFromEvents;
  static bool IsSignedIn;
  static bool IsCurrentlyOnPressAScreen;
  static bool IsCurrentlyResettingGameToPressAScreen;
  static bool IsReadyForPressAScreen;
  static std::vector<bool> achievementUnlockCache;
  static int previousWidth;
  static std::shared_ptr<BaseGameOperations> GameOperations;

  static Callback<const void*, SlotEventArgs, bool> GameLoaded;
  static Callback<const void*> ActiveUserReplaced;
  static Callback<ConsolePauseReason> OnForcePause;
  static Callback<> OnForceClearGameCache;
  static Callback<> OnResolutionChange;
  static Callback<> OnForceReturnToPressAScreen;
  static Callback<> OnAllowContinuingPastPressAScreen;
  static Callback<> OnPressAScreenAButtonActionCanceled;

  static void OnGameStart(std::shared_ptr<BaseGameOperations> gameOperations);
  static void OnUpdate();
  static void OnGameEnd();

  static KWB::PlatformSpecificProperties PlatformSpecificProperties() {
    return KWB::PlatformSpecificProperties::Active();
  }

  // Save hand-off.
  static bool UseCustomSaveLogic();
  static void OnSaveGameData(const std::optional<std::string>& text, SaveSlotRef ref);
  static void OnSaveGameData(BlobPtr bytes, SaveSlotRef ref);
  static BlobPtr GetSaveData(SaveSlotRef ref);
  static void SaveInternal(const Bytes& container, int slot);
  static void OnGameLoaded(const void* sender, SlotEventArgs args, bool localRead);

  // Out-of-range numbers (a stored record can hold any) are logged and dropped.
  static void OnAchievementUnlocked(AchievementType achievementType);
  static void OnAchievementProgressMade(AchievementType achievementType, float percentage);
  static void ShowAchievementsSystemUI() {}
  static std::string ActiveUserName() { return {}; }
  static SystemLanguage GetSystemLanguage();
  static void OnPressAScreenAButtonPressed() {}
  static bool ContainsAButtonPressOnPressAScreen() { return false; }

  // Seams. The save manager's Initialize runs first in OnGameStart; the screen
  // width is the engine's Screen unless a test installs its own source.
  static void SetSaveManagerInitializer(std::function<void()> initialize);
  static void SetScreenWidthSource(std::function<int()> width);

  // Back to process-start state (tests).
  static void ResetForTests();
};

}  // namespace KWB
