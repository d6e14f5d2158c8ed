#pragma once
// What the save subsystem asks of later subsystems, behind seams it owns: the
// kiosk mode's "block saving" flag, the gameplay analytics log and the
// settings announcement after the preference store was reloaded. The kiosk
// and analytics subsystems install their answers at start-up; until then
// saving is not blocked and analytics entries go nowhere. Main thread only.

#include <functional>
#include <string>

class SaveServices {
 public:
  SaveServices() = delete;

  // Empty functions restore the defaults.
  static void SetBlockSavingQuery(std::function<bool()> blockSaving);
  static void SetAnalyticsWriter(std::function<void(const std::string& entry)> writeEntry);

  // DemoMode::blockSaving: progress is neither written nor cleared.
  static bool BlockSaving();
  // DunmoorAnalytics::WriteEntry.
  static void WriteAnalyticsEntry(const std::string& entry);
  // Every setting may have changed: EvSettingsUpdated for MusicVolume.
  static void AnnounceSettingsReloaded();
};
