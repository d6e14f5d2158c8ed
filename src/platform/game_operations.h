#pragma once
// The game-operations object the boot components hand to the platform facade:
// the save blob addresses, the title screen's link buttons and the start of
// the engine's online services.

#include <optional>
#include <string>
#include <vector>

#include "platform/platform_types.h"

namespace KWB {

struct ConsoleControllerConfig {
  bool allowOnlyPrimaryUserInput = false;
  bool initializeForSwitch = true;
};

class BaseGameOperations {
 public:
  static const SaveSlotRef PLAYER_PREFS_SLOT_REF;
  static const SaveSlotRef MAIN_DATA_SLOT_REF;

  virtual ~BaseGameOperations() = default;
  // Splits container bytes into one container per configured slot.
  virtual std::vector<Bytes> MigrateSaveData(const Bytes& container);
  virtual ConsoleControllerConfig GetControllerConfig() { return {false, true}; }
  virtual std::optional<std::string> GetAndroidAchievementId(int /*achievementType*/) { return std::nullopt; }
};

class GameOperations : public BaseGameOperations {
 public:
  // Starts the engine's online services ("production") without waiting.
  GameOperations();

  ConsoleControllerConfig GetControllerConfig() override { return {true, true}; }

  void ShowMoreGames();
  void ShowTwitter();
  void ShowYoutube();
  void ShowInstagram();
  void ShowWebsite() {}

  static bool IsConsole();
};

}  // namespace KWB
