#pragma once
// What the achievement rules read of the rest of the game, and where an
// unlock goes: the real time since start-up, the play state, two settings,
// and the two unlock sinks (the platform facade's cache, the progress
// record). AchievementManager holds one; the gameplay foundation and the
// settings install the real answers at start-up, tests install recorders.

#include <cstdint>

#include "platform/achievement_type.h"

class IAchievementServices {
 public:
  virtual ~IAchievementServices() = default;

  // Seconds of real time since start-up, paused or not.
  virtual double RealtimeSinceStartup() = 0;
  // The factory of the current stage runs (GameplayManager::isPlaying).
  virtual bool IsFactoryRunning() = 0;
  // A stage object is current (GameplayManager::currentStage is set).
  virtual bool IsStageCurrent() = 0;
  virtual bool GetFastMode() = 0;
  // The music level, 0 to 11.
  virtual std::int32_t GetMusicLevel() = 0;

  // The platform facade's unlock cache and progress hook.
  virtual void OnPlatformAchievementUnlocked(KWB::AchievementType achievementType) = 0;
  virtual void OnPlatformAchievementProgressMade(KWB::AchievementType achievementType, float percentage) = 0;
  // The progress record's list of unlocked achievements.
  virtual void OnRecordAchievementUnlocked(KWB::AchievementType achievementType) = 0;
};

// Until the later subsystems install theirs: the engine's clock, no stage
// and a stopped factory, the settings' defaults (fast mode off, music level
// 7), and the real sinks, KWB::ConsoleHelper and SaveManager. Each member may
// be overridden alone.
class DefaultAchievementServices : public IAchievementServices {
 public:
  static constexpr std::int32_t DefaultMusicLevel = 7;

  double RealtimeSinceStartup() override;
  bool IsFactoryRunning() override { return false; }
  bool IsStageCurrent() override { return false; }
  bool GetFastMode() override { return false; }
  std::int32_t GetMusicLevel() override { return DefaultMusicLevel; }
  void OnPlatformAchievementUnlocked(KWB::AchievementType achievementType) override;
  void OnPlatformAchievementProgressMade(KWB::AchievementType achievementType, float percentage) override;
  void OnRecordAchievementUnlocked(KWB::AchievementType achievementType) override;
};
