#pragma once
// The fixed capability record per target platform. Screens, input and saving
// ask the active record (a copy) and never test the platform any other way.
// This build always runs with the Android record active.

#include <optional>

#include "platform/platform_types.h"

namespace KWB {

struct PlatformSpecificProperties {
  KWB::Platform Platform = KWB::Platform::None;
  bool SupportsAchievements = false;
  bool CanShowAchievementSystemUI = false;
  bool CanAccessPersistentDataPath = false;
  bool SupportsCustomSaveSystem = false;
  bool SupportsAdjustingVideoSettings = false;
  bool RefreshPlayfabNameAfterPressA = false;
  bool IsApple = false;
  bool MustShowEngineLogoInCreditsScreen = false;
  bool ShouldAllowExitingGame = false;
  bool ShouldShowAccountPickerButtonOnTitleScreen = false;
  bool HaltAfterPressingAOnPressAScreen = false;
  bool ShouldShowPressAScreen = false;
  bool HasPlatformDefinedUniqueID = false;
  bool MustUseActiveUserName = false;
  bool CanShowExternalURL = false;
  bool CanOpenWebBrowser = false;
  bool IgnoreKeyboardInput = false;
  float LeaderboardTimeOutTime = 0.0f;
  bool RequiresExplicitVirtualKeyboard = false;
  bool RequiresPlayerPrefsWrapper = false;
  bool SupportsMouse = false;

  static const PlatformSpecificProperties nxSwitch, xboxOneERA, xboxOneGDK, xboxSeriesX, ps4, ps5, iOS, tvOS,
      android, windows, windowsLuna, macOS, linux, webGL;

  // A copy of the active record.
  static PlatformSpecificProperties Active();
  // Tests run the console and desktop paths with another record active; the
  // game never calls this. ConsoleHelper::ResetForTests (or nullopt) undoes it.
  static void SetActiveForTests(std::optional<PlatformSpecificProperties> record);
};

}  // namespace KWB
