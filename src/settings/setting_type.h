/*
 * Numbers the settings so that an update event can say which one changed. The values are written
 * out, so moving an entry does not renumber the others.
 */
#pragma once

#include <cstdint>

enum class SettingType : std::int32_t {
  MusicVolume = 0,
  SoundVolume = 1,
  NarrationVolume = 2,
  AudioOutput = 3,
  UIScale = 4,
  BackgroundEffects = 5,
  TextProgression = 6,
  VoiceOverMenus = 7,
  DeleteButtonStyle = 8,
  InputCooldown = 9,
  FullScreen = 10,
  Resolution = 11,
  HideUI = 12,
  FastMode = 13,
  ControllerVibration = 14,
  DonutRotation = 15,
  NarrativeEnabled = 16,
  TutorialsEnabled = 17,
  TextScrollEnabled = 18,
  TextScrollSpeed = 19,
  LanguageChanged = 20,
  Antialiasing = 21,
  Vsync = 22,
  Shadows = 23,
};
