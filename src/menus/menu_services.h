#pragma once
// What the menus call in the presentation layer (sounds, the scrim, the
// current world's look), the progress and play state the dialogs reset, the
// analytics log, quitting, and the UI random source, reached through one seam
// so tests can record the calls and seed the clouds' paths. By default each
// call goes to the game's own manager; a call with no manager in the scene
// does nothing.
// Main thread only.

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "engine/render/color.h"
#include "platform/platform_capabilities.h"
#include "presentation/sound_effect_type.h"

class MenuServices {
 public:
  struct Hooks {
    std::function<void(SoundEffectType, float delay, int clipIndex)> playSound;
    std::function<void(bool active, std::function<void()> onClick)> setScrimActive;
    std::function<void(std::function<void()> onClick)> setScrimOnClick;
    std::function<engine::Color()> cloudColor;
    std::function<void()> clearSaveData;
    std::function<void(std::int32_t)> setCurrentStageNumber;
    std::function<void(std::int32_t)> setCurrentWorldNumber;
    std::function<void(const std::string& reason)> writeAnalyticsEntry;
    std::function<void()> quitApplication;
  };

  static void PlaySound(SoundEffectType type, float delay = 0.0f, int clipIndex = -1);
  static void SetScrimActive(bool active, std::function<void()> onClick = {});
  static void SetScrimOnClickCallback(std::function<void()> onClick);
  // The clouds' colour of the current world's look (white without one).
  static engine::Color ProgressCloudColor();
  static void ClearSaveData();
  static void SetCurrentStageNumber(std::int32_t stage);
  static void SetCurrentWorldNumber(std::int32_t world);
  static void WriteAnalyticsEntry(const std::string& reason);
  static void QuitApplication();

  // Tests: replaces the hooks that are set (empty ones keep the game's).
  static void SetHooksForTests(Hooks hooks);
  static void ResetForTests();

 private:
  static inline Hooks _hooks;
};

// Randomness of the UI only (cloud paths), apart from the simulation's generator.
class UiRandom {
 public:
  // Uniform in [min, max].
  static float Range(float min, float max);
  static void Seed(std::uint32_t seed) { generator().seed(seed); }

 private:
  static std::mt19937& generator();
};

// The platform record the platform-conditional components read.
class MenuPlatform {
 public:
  static KWB::PlatformSpecificProperties Active();
  static void SetActiveForTests(std::function<KWB::PlatformSpecificProperties()> record);

 private:
  static inline std::function<KWB::PlatformSpecificProperties()> _record;
};
