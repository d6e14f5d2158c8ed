#pragma once
// glaze_settings: every player setting is one entry of the preference store
// (KWB::PlayerPrefsWrapper) under a fixed key with a fixed default; those keys
// are part of the save format. Every other subsystem reads settings through
// the static getters here, straight from the store or from a small cache.
//
// The step and toggle operations are bound to the settings pages' buttons.
// Each reads the stored value, computes the new one, applies it where it acts
// on the engine, stores it, updates the cache, and then announces
// EvSettingsUpdated, so every listener sees the new value. While a
// SettingsManager is enabled it saves the store on every such event.
//
// The first SettingsManager to start in a process applies the stored settings
// to the engine (language, screen, mixer, speaker mode, quality). Main thread
// only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "platform/platform_types.h"
#include "settings/setting_type.h"

namespace engine {
class AudioMixer;
}
struct EvSettingsUpdated;

enum class DonutRotationMode : std::int32_t {
  Random = 0,
  Fixed = 1,
  None = 2,
};

class SettingsManager : public engine::Component {
 public:
  static constexpr int MAX_VOLUME_LEVEL = 11;
  static constexpr int DEFAULT_VOLUME_LEVEL = 7;
  static constexpr int MAX_SCROLL_SPEED = 10;
  static constexpr int DEFAULT_SCROLL_SPEED = 7;
  static constexpr int CURRENT_REMAP_VERSION = 1;
  static constexpr float LARGE_UI_MULTIPLIER = 1.3f;
  static constexpr double LARGE_FONT_MULTIPLIER = 1.5;

  // Preference keys: part of the save format, spelled as stored.
  static constexpr const char* KEY_MUSIC_VOLUME = "SETTINGS_KEY_MUSIC_VOLUME";
  static constexpr const char* KEY_SFX_VOLUME = "SETTINGS_KEY_SFX_VOLUME";
  static constexpr const char* KEY_SFX_NARRATION = "SETTINGS_KEY_SFX_NARRATION";
  static constexpr const char* KEY_AUDIO_OUTPUT = "SETTINGS_KEY_AUDIO_OUTPUT";
  static constexpr const char* KEY_UI_SIZE = "SETTINGS_KEY_UISIZE";
  static constexpr const char* KEY_BACKGROUND_EFFECTS = "SETTINGS_KEY_BACKGROUND_EFFECTS";
  static constexpr const char* KEY_TEXT_PROGRESSION = "SETTINGS_KEY_TEXT_PROGRESSION";
  static constexpr const char* KEY_VOICE_OVER_MENUS = "SETTINGS_KEY_VOICE_OVER_MENUS";
  static constexpr const char* KEY_BUILD_DELETE_BUTTON_STYLE = "SETTINGS_KEY_BUILD_DELETE_BUTTON_STYLE";
  static constexpr const char* KEY_INPUT_COOLDOWN = "SETTINGS_KEY_INPUT_COOLDOWN";
  static constexpr const char* KEY_FULLSCREEN = "SETTINGS_KEY_FULLSCREEN";
  static constexpr const char* KEY_RESOLUTION_X = "SETTINGS_KEY_RESOLUTION_X";
  static constexpr const char* KEY_RESOLUTION_Y = "SETTINGS_KEY_RESOLUTION_Y";
  static constexpr const char* KEY_HIDE_UI = "SETTINGS_KEY_SHOWUI";  // 1 hides the interface
  static constexpr const char* KEY_FAST_MODE = "SETTINGS_KEY_FASTMODE";
  static constexpr const char* KEY_USE_CONTROLLER_VIBRATION = "SETTINGS_KEY_USE_CONTROLLER_VIBRATION";
  static constexpr const char* KEY_DONUT_ROTATION = "SETTINGS_KEY_DONUT_ROTATION";
  static constexpr const char* KEY_NARRATIVE_ENABLED = "SETTINGS_KEY_USE_NARRATION";
  static constexpr const char* KEY_TUTORIALS_ENABLED = "SETTINGS_KEY_TUTORIALS_ENABLED";
  static constexpr const char* KEY_TEXT_SCROLL_ON = "SETTINGS_KEY_TEXT_SCROLL";
  static constexpr const char* KEY_TEXT_SCROLL_SPEED = "SETTINGS_KEY_TEXT_SCROLL_SPEED";
  static constexpr const char* KEY_LANGUAGE = "SETTINGS_KEY_LANGUAGE";  // the only text entry
  static constexpr const char* KEY_ANTIALIASING = "SETTINGS_ANTIALIASING";
  static constexpr const char* KEY_VSYNC = "SETTINGS_VSYNC";
  static constexpr const char* KEY_SHADOWS = "SETTINGS_SHADOWS";
  static constexpr const char* KEY_REMAP_MOVE_REMAPPED = "SETTINGS_REMAP_MOVE_REMAPPED";
  static constexpr const char* KEY_REMAP_VERSION = "SETTINGS_REMAP_VERSION";

  // Exposed decibel parameters of the game's mixer.
  static constexpr const char* MIXER_PARAM_MUSIC_VOLUME = "musicVolume";
  static constexpr const char* MIXER_PARAM_SFX_VOLUME = "sfxVolume";
  static constexpr const char* MIXER_PARAM_NARRATION_VOLUME = "narrationVolume";

  struct GameResolution {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const GameResolution&, const GameResolution&) = default;
  };

  // Static getters: each reads the store, with the setting's default, on every call.
  static int GetMusicLevel();
  static int GetSFXLevel();
  static int GetNarrationLevel();
  static bool GetVoiceOverEnabled();
  static bool ShouldAudioBeStereo();
  static bool GetUIStandardSize();
  static bool ShouldShowBackgroundEffects();
  static bool IsTextProgressionAutomatic();
  static bool ShouldVoiceOverMenus();
  static bool ShouldBuildAndDeleteButtonsBeHold();
  static float InputCooldownInSeconds();
  static bool GetFullScreen();
  static bool GetHideUI();
  static bool GetFastMode();
  static bool IsControllerVibrationOn();
  // The stored number, not range-tested.
  static DonutRotationMode GetDonutRotationMode();
  static bool IsTextScrollEnabled();
  static int GetScrollTextSpeed();
  // The stored language, else the default for the system language (computed once per process).
  static std::string GetCurrentLanguage();
  // As stored.
  static int GetAntialiasing();
  // On unless the stored value is 0.
  static bool GetVsync();
  // Always 0: the automatic shadow toggler owns shadows on this build.
  static int GetShadows();
  static bool ShouldClearRemapping();

  // The cached settings. Filled at the first read, refilled after the store
  // was reloaded; the toggles write store and cache alike.
  static bool narrativeEnabled();
  static bool tutorialsEnabled();
  static bool controlsRemapped();
  static bool toggleModeOn();
  static bool uiStandardSize();
  // Seconds.
  static float inputCooldown();
  static bool automaticTextProgression();
  static bool vibrationEnabled();
  static bool hideUI();

  // The controls marks: no event, so they reach the file with the next save of the store.
  static void SetControlsHaveBeenRemapped(bool remapped);
  static void SetRemapVersionToCurrent();

  // The language default for a system language: the candidate name when the
  // list holds it exactly, else "English".
  static std::string DefaultLanguageFor(KWB::SystemLanguage system, const std::vector<std::string>& languages);

  // Step and toggle operations (the settings pages' buttons).
  void IncreaseMusicVolume();
  void DecreaseMusicVolume();
  void IncreaseSoundVolume();
  void DecreaseSoundVolume();
  void IncreaseNarrationVolume();
  void DecreaseNarrationVolume();
  void ToggleVoiceOverEnabled();
  void ToggleAudioOutput();
  void ToggleUIScale();
  void ToggleBackgroundEffects();
  void ToggleTextProgression();
  void ToggleVoiceOverMenus();
  void ToggleBuildDeleteButtonStyle();
  void IncreaseInputCooldown();
  void DecreaseInputCooldown();
  void ToggleFullscreen();
  void NextResolution();
  void PreviousResolution();
  void ToggleHideUI();
  void ToggleFastMode();
  void ToggleControllerVibration();
  void NextDonutRotationMode();
  void PreviousDonutRotationMode();
  void ToggleNarrativeEnabled();
  void ToggleTutorialsEnabled();
  void ToggleTextScrollEnabled();
  void IncreaseScrollSpeed();
  void DecreaseScrollSpeed();
  void NextLanguage();
  void PreviousLanguage();
  static void NextAntialiasing();
  static void PreviousAntialiasing();
  static void ToggleVsync();
  static void NextShadows();
  static void PreviousShadows();

  // Applications to the engine.
  void SetMusicLevel(int level);
  void SetSoundLevel(int level);
  void SetNarrationLevel(int level);
  void SetAudioOutput(bool shouldBeStereo);
  // The engine's mixer, or null without an audio system.
  engine::AudioMixer* audioMixer() const;

  // The sizes the resolution steps walk; built once, at the start-up application.
  static const std::vector<GameResolution>& gameResolutions() { return _gameResolutions; }

  void OnSettingsUpdated(const EvSettingsUpdated& ev);

  // Clears the process-wide state (start-up done, resolutions, language
  // default, cache), so a restart within one test runs the start-up again.
  static void ResetForTests();

  // Saves on every settings event while enabled; the first Start in the
  // process applies the stored settings.
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void ApplyStartup();
  void ApplyStartupLanguage();
  void ApplyStartupWindow(int notedWidth, int notedHeight);
  static void ApplyStartupAntialiasing();
  static void BuildGameResolutions(int notedWidth, int notedHeight);
  void ApplyLevel(const char* parameter, const char* what, int level);
  void StepLevel(const char* key, int delta, SettingType type);
  void StepLanguage(bool next);
  void StepResolution(bool next);

  static inline bool _initialized = false;
  static inline std::vector<GameResolution> _gameResolutions;
  static inline std::optional<std::string> defaultLanguageCache;
};
