#pragma once
// What the setting displays ask of the layers above them, behind two hooks:
// the input dispatcher registers a small rumble of the current controller
// when it is created, and the sound-effect manager the narration-level
// sample. A hook not registered yet does nothing and says so once. Main
// thread only.

#include <functional>

class SettingDisplayHooks {
 public:
  SettingDisplayHooks() = delete;

  // InputManager::TryVibrateCurrentController(Small). Empty unregisters.
  static void SetRumbleHook(std::function<void()> rumble);
  // SoundEffectManager::PlayNarrationVolumeSoundEffect(level). Empty unregisters.
  static void SetNarrationSampleHook(std::function<void(int level)> play);

  static void Rumble();
  static void PlayNarrationSample(int level);

  // Drops both hooks and the once-only messages.
  static void ResetForTests();
};
