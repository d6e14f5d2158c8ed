/*
 * Ties the current value of each setting to the child object that stands for it. Every class here
 * answers the same three questions: which SettingType it belongs to, what SettingsManager reads
 * now, and which object goes with which value. The classes add no copy of the value, only
 * references to objects, and those are filled in from outside, by a scene or by the row builders.
 */
#pragma once
// The choice displays of the settings pages, one per shown setting. Each
// names its children as the scene sets them; see ValueDisplay.

#include "settings/settings_manager.h"
#include "settings/value_display.h"

class AntialiasingDisplay final : public ValueDisplay<int> {
 public:
  // The row builder assigns these only after it has added the component. entries builds its list
  // anew on each call, so it holds whatever the fields refer to at that moment.
  engine::Ref<engine::GameObject> displayNah, display2x, display4x, display8x;

  SettingType settingType() const override { return SettingType::Antialiasing; }
  int Read() const override { return SettingsManager::GetAntialiasing(); }
  // The keys are sample counts, not positions in the list: a reading of 4 belongs to display4x,
  // the third entry. A number outside these four, such as 3, has no entry.
  Entries entries() const override { return {{0, displayNah}, {2, display2x}, {4, display4x}, {8, display8x}}; }
};

class AudioOutputDisplay final : public ValueDisplay<bool> {
 public:
  engine::Ref<engine::GameObject> stereoDisplay, monoDisplay;

  SettingType settingType() const override { return SettingType::AudioOutput; }
  bool Read() const override { return SettingsManager::ShouldAudioBeStereo(); }
  // True is stereo, the same sense in which SetAudioOutput takes the value at start-up.
  Entries entries() const override { return {{true, stereoDisplay}, {false, monoDisplay}}; }
};

class BackgroundEffectsDisplay final : public ValueDisplay<bool> {
 public:
  // YeahNahRow takes the addresses of fields with exactly these two names, so renaming one stops
  // the row builder from compiling.
  engine::Ref<engine::GameObject> yeahDisplay, nahDisplay;

  SettingType settingType() const override { return SettingType::BackgroundEffects; }
  bool Read() const override { return SettingsManager::ShouldShowBackgroundEffects(); }
  Entries entries() const override { return {{true, yeahDisplay}, {false, nahDisplay}}; }
};

class BuildDeleteButtonStyleDisplay final : public ValueDisplay<bool> {
 public:
  engine::Ref<engine::GameObject> holdDisplay, toggleDisplay;

  SettingType settingType() const override { return SettingType::DeleteButtonStyle; }
  bool Read() const override { return SettingsManager::ShouldBuildAndDeleteButtonsBeHold(); }
  // Neither side is an "off" state here: true picks hold and false picks toggle.
  Entries entries() const override { return {{true, holdDisplay}, {false, toggleDisplay}}; }
};

class DonutRotationModeDisplay final : public ValueDisplay<DonutRotationMode> {
 public:
  engine::Ref<engine::GameObject> randomDisplay, fixedDisplay, noneDisplay;

  SettingType settingType() const override { return SettingType::DonutRotation; }
  DonutRotationMode Read() const override { return SettingsManager::GetDonutRotationMode(); }
  // None is a mode with an object of its own, so the row still has a word to show when it is
  // chosen.
  Entries entries() const override { return {{DonutRotationMode::Random, randomDisplay}, {DonutRotationMode::Fixed, fixedDisplay}, {DonutRotationMode::None, noneDisplay}}; }
};

class FastModeDisplay final : public ValueDisplay<bool> {
 public:
  // YesNoRow binds to these two field names, as it does for the other yes/no displays.
  engine::Ref<engine::GameObject> yesDisplay, noDisplay;

  SettingType settingType() const override { return SettingType::FastMode; }
  // ToggleFastMode stores the flag before it announces FastMode and restarts a paused run only
  // afterwards.
  bool Read() const override { return SettingsManager::GetFastMode(); }
  Entries entries() const override { return {{true, yesDisplay}, {false, noDisplay}}; }
};

class FullScreenDisplay final : public ValueDisplay<bool> {
 public:
  engine::Ref<engine::GameObject> yesDisplay, noDisplay;

  SettingType settingType() const override { return SettingType::FullScreen; }
  bool Read() const override { return SettingsManager::GetFullScreen(); }
  Entries entries() const override { return {{true, yesDisplay}, {false, noDisplay}}; }
};

class HideUIDisplay final : public ValueDisplay<bool> {
 public:
  engine::Ref<engine::GameObject> yesDisplay, noDisplay;

  SettingType settingType() const override { return SettingType::HideUI; }
  bool Read() const override { return SettingsManager::GetHideUI(); }
  Entries entries() const override { return {{true, yesDisplay}, {false, noDisplay}}; }
};

class InputCooldownDisplay final : public ValueDisplay<float> {
 public:
  engine::Ref<engine::GameObject> noneDisplay, shortDisplay, mediumDisplay, longDisplay;

  SettingType settingType() const override { return SettingType::InputCooldown; }
  float Read() const override { return SettingsManager::InputCooldownInSeconds(); }
  // The keys are seconds. All four are exact in binary, so 0.25 keeps its value through float and
  // double alike. A new step such as 0.3 would not, and a comparison for equality could then miss
  // its entry.
  Entries entries() const override { return {{0.0f, noneDisplay}, {0.25f, shortDisplay}, {0.5f, mediumDisplay}, {1.0f, longDisplay}}; }
};

class NarrativeEnabledDisplay final : public ValueDisplay<bool> {
 public:
  // Reads the cache, which the settings keep equal to the store.
  engine::Ref<engine::GameObject> yeahDisplay, nahDisplay;

  SettingType settingType() const override { return SettingType::NarrativeEnabled; }
  bool Read() const override { return SettingsManager::narrativeEnabled(); }
  Entries entries() const override { return {{true, yeahDisplay}, {false, nahDisplay}}; }
};

class ShadowDisplay final : public ValueDisplay<int> {
 public:
  // GetShadows answers 0 on this build, so displayNah shows.
  engine::Ref<engine::GameObject> displayNah, displayMedium, displayFull;

  SettingType settingType() const override { return SettingType::Shadows; }
  int Read() const override { return SettingsManager::GetShadows(); }
  // The keys are the steps that NextShadows and PreviousShadows store: 0 for disabled, 1 for hard
  // shadows only and 2 for all.
  Entries entries() const override { return {{0, displayNah}, {1, displayMedium}, {2, displayFull}}; }
};

class TextProgressionDisplay final : public ValueDisplay<bool> {
 public:
  engine::Ref<engine::GameObject> automaticDisplay, manualDisplay;

  SettingType settingType() const override { return SettingType::TextProgression; }
  bool Read() const override { return SettingsManager::IsTextProgressionAutomatic(); }
  Entries entries() const override { return {{true, automaticDisplay}, {false, manualDisplay}}; }
};

class TutorialsEnabledDisplay final : public ValueDisplay<bool> {
 public:
  // Reads the cache, which the settings keep equal to the store.
  engine::Ref<engine::GameObject> yeahDisplay, nahDisplay;

  SettingType settingType() const override { return SettingType::TutorialsEnabled; }
  bool Read() const override { return SettingsManager::tutorialsEnabled(); }
  Entries entries() const override { return {{true, yeahDisplay}, {false, nahDisplay}}; }
};

class UISizeDisplay final : public ValueDisplay<bool> {
 public:
  engine::Ref<engine::GameObject> standardDisplay, largeDisplay;

  SettingType settingType() const override { return SettingType::UIScale; }
  // True means the standard size, so the large interface is the false side. Swapping the pair
  // would show the opposite word.
  bool Read() const override { return SettingsManager::GetUIStandardSize(); }
  Entries entries() const override { return {{true, standardDisplay}, {false, largeDisplay}}; }
};

class VoiceOverEnabledDisplay final : public ValueDisplay<bool> {
 public:
  // On while the narration level is above 0, so it follows the level's event.
  engine::Ref<engine::GameObject> yesDisplay, noDisplay;

  // SettingType has no value for voice-over itself. A narration level going from 1 to 0 is what
  // moves this display from yesDisplay to noDisplay.
  SettingType settingType() const override { return SettingType::NarrationVolume; }
  bool Read() const override { return SettingsManager::GetVoiceOverEnabled(); }
  Entries entries() const override { return {{true, yesDisplay}, {false, noDisplay}}; }
};

class VoiceOverMenusDisplay final : public ValueDisplay<bool> {
 public:
  engine::Ref<engine::GameObject> yeahDisplay, nahDisplay;

  // Unlike the display above, this one has a setting type of its own and does not follow the
  // narration level.
  SettingType settingType() const override { return SettingType::VoiceOverMenus; }
  bool Read() const override { return SettingsManager::ShouldVoiceOverMenus(); }
  Entries entries() const override { return {{true, yeahDisplay}, {false, nahDisplay}}; }
};

class VsyncDisplay final : public ValueDisplay<bool> {
 public:
  engine::Ref<engine::GameObject> yesDisplay, noDisplay;

  SettingType settingType() const override { return SettingType::Vsync; }
  // ToggleVsync sets the engine's sync count and the store before it announces Vsync.
  bool Read() const override { return SettingsManager::GetVsync(); }
  Entries entries() const override { return {{true, yesDisplay}, {false, noDisplay}}; }
};
