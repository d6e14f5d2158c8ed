/*
 * Turns stored preference numbers into setting values and lets the settings pages step or toggle
 * them. The getters whose names begin with a capital read the store on each call, while the
 * lower-case ones go through Cache(), which compares the store's generation before it answers.
 * Step and toggle methods compute the next value with small shared helpers, write it, bring the
 * cached field or the engine into line where the setting has one, and end in Announce. That event
 * leads to OnSettingsUpdated, which saves the store, so the new value has to be written before it
 * is announced.
 */
#include "settings/settings_manager.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/localization/localization.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "platform/console_helper.h"
#include "platform/localization_helper.h"
#include "save/player_prefs_wrapper.h"

namespace {

using Prefs = KWB::PlayerPrefsWrapper;
using S = SettingsManager;
constexpr const char* kTag = "Settings";

int Stored(const char* key, int defaultValue) { return Prefs::GetInt(key, defaultValue); }
// Only an exact 1 counts as on; a stored 0, 5 or -1 reads as off.
bool IsOn(const char* key, int defaultValue) { return Stored(key, defaultValue) == 1; }
// Matches IsOn: whatever reads as off becomes 1, so a stray 5 turns on with the first toggle
// instead of needing two.
int Toggled(int old) { return old != 1 ? 1 : 0; }
void Announce(SettingType type) { EventBus::EventManager::SendEvent(EvSettingsUpdated(type)); }

// The stored value may be anything the file held: step in 64 bits, then clamp.
int StepClamped(int value, int delta, int low, int high) {
  // In plain int, a stored INT_MAX plus 1 would overflow, which is undefined behaviour.
  const std::int64_t next = static_cast<std::int64_t>(value) + delta;
  // Testing the bound in the direction of travel is enough to keep the result within int. With a
  // range of 0 to 11, a step up from 11 gives 12 and is cut to 11, and a step down from 0 gives -1
  // and is raised to 0.
  return static_cast<int>(delta > 0 ? std::min<std::int64_t>(next, high) : std::max<std::int64_t>(next, low));
}

// The store keeps an index, not a duration. Index 0 and an index outside 1 to 3 both mean no
// cooldown.
float CooldownSeconds(int index) {
  switch (index) {
    case 1: return 0.25f;
    case 2: return 0.5f;
    case 3: return 1.0f;
    default: return 0.0f;
  }
}

// The cache answers what the store held when it was filled; a reload of the
// store (a new generation) refills it at the next read.
struct SettingsCache {
  bool valuesInitialized = false;
  // The store's generation at the last fill; a mismatch makes the whole cache stale.
  std::uint64_t generation = 0;
  // The initial values from here on are placeholders: Cache() overwrites them before it first
  // returns, because valuesInitialized starts false.
  bool narrativeEnabled = true;
  bool tutorialsEnabled = true;
  bool controlsRemapped = false;
  // The inverse of the stored setting, where 1 means the build and delete buttons are held.
  bool toggleModeOn = false;
  bool uiStandardSize = true;
  float inputCooldown = 0.0f;
  bool automaticTextProgression = true;
  bool vibrationEnabled = true;
  bool hideUI = false;
};

// Gives the cache without refreshing it, which lets ResetForTests clear it without first reading
// the store.
SettingsCache& RawCache() {
  static SettingsCache cache;
  return cache;
}

// Refreshes the cache if needed and returns a reference to the shared object, so callers can write
// single fields through it. The getters used for the refill must read the store directly; one that
// called Cache() would get back a partly filled cache.
SettingsCache& Cache() {
  SettingsCache& c = RawCache();
  if (c.valuesInitialized && c.generation == Prefs::generation()) return c;
  c.valuesInitialized = true;
  c.generation = Prefs::generation();
  c.narrativeEnabled = IsOn(S::KEY_NARRATIVE_ENABLED, 1);
  c.tutorialsEnabled = IsOn(S::KEY_TUTORIALS_ENABLED, 1);
  c.controlsRemapped = IsOn(S::KEY_REMAP_MOVE_REMAPPED, 0);
  c.toggleModeOn = !S::ShouldBuildAndDeleteButtonsBeHold();
  c.uiStandardSize = S::GetUIStandardSize();
  c.inputCooldown = S::InputCooldownInSeconds();
  c.automaticTextProgression = S::IsTextProgressionAutomatic();
  c.vibrationEnabled = S::IsControllerVibrationOn();
  c.hideUI = S::GetHideUI();
  return c;
}

// A plain boolean toggle: stores and returns the new value.
int StoreToggle(const char* key, int defaultValue) {
  // The default has to be the one the setting's getter uses. With no entry and default 1 the
  // setting reads as on, so the first toggle stores 0; a default of 0 here would store 1 and
  // change nothing for the player.
  const int next = Toggled(Stored(key, defaultValue));
  Prefs::SetInt(key, next);
  return next;
}

}  // namespace

// ---- Getters ----

int SettingsManager::GetMusicLevel() { return Stored(KEY_MUSIC_VOLUME, DEFAULT_VOLUME_LEVEL); }
int SettingsManager::GetSFXLevel() { return Stored(KEY_SFX_VOLUME, DEFAULT_VOLUME_LEVEL); }
int SettingsManager::GetNarrationLevel() { return Stored(KEY_SFX_NARRATION, DEFAULT_VOLUME_LEVEL); }
// Voice-over has no entry of its own: it is on exactly while the narration level is above 0.
bool SettingsManager::GetVoiceOverEnabled() { return GetNarrationLevel() > 0; }
bool SettingsManager::ShouldAudioBeStereo() { return IsOn(KEY_AUDIO_OUTPUT, 1); }
// Standard size is stored as 0, so unlike the IsOn settings every other number means large.
bool SettingsManager::GetUIStandardSize() { return Stored(KEY_UI_SIZE, 0) == 0; }
bool SettingsManager::ShouldShowBackgroundEffects() { return IsOn(KEY_BACKGROUND_EFFECTS, 1); }
bool SettingsManager::IsTextProgressionAutomatic() { return IsOn(KEY_TEXT_PROGRESSION, 1); }
bool SettingsManager::ShouldVoiceOverMenus() { return IsOn(KEY_VOICE_OVER_MENUS, 0); }
bool SettingsManager::ShouldBuildAndDeleteButtonsBeHold() { return IsOn(KEY_BUILD_DELETE_BUTTON_STYLE, 1); }
float SettingsManager::InputCooldownInSeconds() { return CooldownSeconds(Stored(KEY_INPUT_COOLDOWN, 0)); }
bool SettingsManager::GetFullScreen() { return IsOn(KEY_FULLSCREEN, 1); }
bool SettingsManager::GetHideUI() { return IsOn(KEY_HIDE_UI, 0); }
bool SettingsManager::GetFastMode() { return IsOn(KEY_FAST_MODE, 0); }
bool SettingsManager::IsControllerVibrationOn() { return IsOn(KEY_USE_CONTROLLER_VIBRATION, 1); }
DonutRotationMode SettingsManager::GetDonutRotationMode() {
  return static_cast<DonutRotationMode>(Stored(KEY_DONUT_ROTATION, 0));
}
bool SettingsManager::IsTextScrollEnabled() { return IsOn(KEY_TEXT_SCROLL_ON, 1); }
int SettingsManager::GetScrollTextSpeed() { return Stored(KEY_TEXT_SCROLL_SPEED, DEFAULT_SCROLL_SPEED); }
int SettingsManager::GetAntialiasing() { return Stored(KEY_ANTIALIASING, 4); }
bool SettingsManager::GetVsync() { return Stored(KEY_VSYNC, 1) != 0; }
int SettingsManager::GetShadows() { return 0; }
// A store without the entry reads 0, which differs from version 1, so this answers true until
// SetRemapVersionToCurrent has run.
bool SettingsManager::ShouldClearRemapping() { return Stored(KEY_REMAP_VERSION, 0) != CURRENT_REMAP_VERSION; }

bool SettingsManager::narrativeEnabled() { return Cache().narrativeEnabled; }
bool SettingsManager::tutorialsEnabled() { return Cache().tutorialsEnabled; }
bool SettingsManager::controlsRemapped() { return Cache().controlsRemapped; }
bool SettingsManager::toggleModeOn() { return Cache().toggleModeOn; }
bool SettingsManager::uiStandardSize() { return Cache().uiStandardSize; }
float SettingsManager::inputCooldown() { return Cache().inputCooldown; }
bool SettingsManager::automaticTextProgression() { return Cache().automaticTextProgression; }
bool SettingsManager::vibrationEnabled() { return Cache().vibrationEnabled; }
bool SettingsManager::hideUI() { return Cache().hideUI; }

void SettingsManager::SetControlsHaveBeenRemapped(bool remapped) {
  // Refreshing first means the one field set below joins values that are already current. The
  // toggles of other cached settings do the same.
  SettingsCache& cache = Cache();
  Prefs::SetInt(KEY_REMAP_MOVE_REMAPPED, remapped ? 1 : 0);
  cache.controlsRemapped = remapped;
}

void SettingsManager::SetRemapVersionToCurrent() { Prefs::SetInt(KEY_REMAP_VERSION, CURRENT_REMAP_VERSION); }

// ---- Language ----

std::string SettingsManager::DefaultLanguageFor(KWB::SystemLanguage system, const std::vector<std::string>& languages) {
  std::string candidate;
  switch (system) {
    case KWB::SystemLanguage::Chinese:
    // Chinese without a stated script is treated as Simplified.
    case KWB::SystemLanguage::ChineseSimplified: candidate = "Simplified Chinese"; break;
    case KWB::SystemLanguage::ChineseTraditional: candidate = "Traditional Chinese"; break;
    default: candidate = KWB::LocalizationHelper::GetEnglishName(system); break;
  }
  // The fallback is not looked up, so "English" is returned even when the list is empty or lacks
  // it.
  return std::find(languages.begin(), languages.end(), candidate) != languages.end() ? candidate : "English";
}

std::string SettingsManager::GetCurrentLanguage() {
  // Only the default is kept; the player's stored choice is read again on each call, so a language
  // step shows at once. The default is worked out even when a choice is stored, since GetString
  // needs it as an argument.
  if (!defaultLanguageCache) {
    defaultLanguageCache = DefaultLanguageFor(KWB::ConsoleHelper::GetSystemLanguage(),
                                              engine::Localization::GetAllLanguages());
  }
  return Prefs::GetString(KEY_LANGUAGE, *defaultLanguageCache);
}

void SettingsManager::StepLanguage(bool next) {
  const std::string current = GetCurrentLanguage();
  const std::vector<std::string> languages = engine::Localization::GetAllLanguages();
  // With an empty list the search below would leave index at 0, and languages[0] would be out of
  // range.
  if (languages.empty()) {
    engine::Log::Error(kTag, "No languages to step through; the localisation data lists none");
    return;
  }
  const auto count = static_cast<std::ptrdiff_t>(languages.size());
  const auto it = std::find(languages.begin(), languages.end(), current);
  // A current language that is not in the list leads to the first entry, in both directions.
  std::ptrdiff_t index = 0;
  if (it != languages.end()) {
    const std::ptrdiff_t position = it - languages.begin();
    // Adding count before subtracting keeps the remainder from going negative. With 3 languages,
    // previous from 0 gives (0 + 3 - 1) % 3 = 2, and next from 2 gives 3 % 3 = 0.
    index = next ? (position + 1) % count : (position + count - 1) % count;
  }
  const std::string& chosen = languages[static_cast<std::size_t>(index)];
  engine::Localization::SetCurrentLanguage(chosen);
  Prefs::SetString(KEY_LANGUAGE, chosen);
  Announce(SettingType::LanguageChanged);
}

void SettingsManager::NextLanguage() { StepLanguage(true); }
void SettingsManager::PreviousLanguage() { StepLanguage(false); }

// ---- Steps and toggles ----

void SettingsManager::StepLevel(const char* key, int delta, SettingType type) {
  // An unset level starts from the default: 7 with delta 1 stores 8. At either end the level stays
  // put, yet it is still applied and announced.
  const int level = StepClamped(Stored(key, DEFAULT_VOLUME_LEVEL), delta, 0, MAX_VOLUME_LEVEL);
  Prefs::SetInt(key, level);
  switch (type) {
    case SettingType::MusicVolume: SetMusicLevel(level); break;
    case SettingType::SoundVolume: SetSoundLevel(level); break;
    // Any type other than music or sound is applied as narration, so a new volume type needs its
    // own case.
    default: SetNarrationLevel(level); break;
  }
  Announce(type);
}

void SettingsManager::IncreaseMusicVolume() { StepLevel(KEY_MUSIC_VOLUME, 1, SettingType::MusicVolume); }
void SettingsManager::DecreaseMusicVolume() { StepLevel(KEY_MUSIC_VOLUME, -1, SettingType::MusicVolume); }
void SettingsManager::IncreaseSoundVolume() { StepLevel(KEY_SFX_VOLUME, 1, SettingType::SoundVolume); }
void SettingsManager::DecreaseSoundVolume() { StepLevel(KEY_SFX_VOLUME, -1, SettingType::SoundVolume); }
void SettingsManager::IncreaseNarrationVolume() { StepLevel(KEY_SFX_NARRATION, 1, SettingType::NarrationVolume); }
void SettingsManager::DecreaseNarrationVolume() { StepLevel(KEY_SFX_NARRATION, -1, SettingType::NarrationVolume); }

void SettingsManager::ToggleVoiceOverEnabled() {
  // The earlier level is not remembered: a narration level of 10 goes to 0 and comes back as 7.
  const int level = GetNarrationLevel() == 0 ? DEFAULT_VOLUME_LEVEL : 0;
  Prefs::SetInt(KEY_SFX_NARRATION, level);
  SetNarrationLevel(level);
  Announce(SettingType::NarrationVolume);
}

void SettingsManager::ToggleAudioOutput() {
  const int next = Toggled(Stored(KEY_AUDIO_OUTPUT, 1));
  SetAudioOutput(next == 1);
  Prefs::SetInt(KEY_AUDIO_OUTPUT, next);
  Announce(SettingType::AudioOutput);
}

void SettingsManager::ToggleUIScale() {
  SettingsCache& cache = Cache();
  const int old = Stored(KEY_UI_SIZE, 0);
  // The old value decides the new state: an old 1 (large) is about to be stored as 0, which is
  // standard. Any other old value is stored as 1, hence large.
  cache.uiStandardSize = old == 1;
  Prefs::SetInt(KEY_UI_SIZE, Toggled(old));
  Announce(SettingType::UIScale);
}

void SettingsManager::ToggleBackgroundEffects() {
  // No cached field to update here, as ShouldShowBackgroundEffects reads the store each time.
  StoreToggle(KEY_BACKGROUND_EFFECTS, 1);
  Announce(SettingType::BackgroundEffects);
}

void SettingsManager::ToggleTextProgression() {
  SettingsCache& cache = Cache();
  cache.automaticTextProgression = StoreToggle(KEY_TEXT_PROGRESSION, 1) == 1;
  Announce(SettingType::TextProgression);
}

void SettingsManager::ToggleVoiceOverMenus() {
  StoreToggle(KEY_VOICE_OVER_MENUS, 0);
  Announce(SettingType::VoiceOverMenus);
}

void SettingsManager::ToggleBuildDeleteButtonStyle() {
  SettingsCache& cache = Cache();
  const int old = Stored(KEY_BUILD_DELETE_BUTTON_STYLE, 1);
  // An old 1 (hold) is about to become 0, which switches toggle mode on; any other old value
  // becomes 1, which switches it off.
  cache.toggleModeOn = old == 1;
  Prefs::SetInt(KEY_BUILD_DELETE_BUTTON_STYLE, Toggled(old));
  Announce(SettingType::DeleteButtonStyle);
}

void SettingsManager::IncreaseInputCooldown() {
  const int index = Stored(KEY_INPUT_COOLDOWN, 0);
  // Index 3, one second, is the top. Unlike the volume steps, a press at the limit stores nothing
  // and sends no event.
  if (index > 2) return;
  SettingsCache& cache = Cache();
  Prefs::SetInt(KEY_INPUT_COOLDOWN, index + 1);
  cache.inputCooldown = CooldownSeconds(index + 1);
  Announce(SettingType::InputCooldown);
}

void SettingsManager::DecreaseInputCooldown() {
  const int index = Stored(KEY_INPUT_COOLDOWN, 0);
  if (index <= 0) return;
  SettingsCache& cache = Cache();
  // The cache takes seconds while the store takes the index: from index 2, this sets 0.25 and
  // stores 1.
  cache.inputCooldown = CooldownSeconds(index - 1);
  Prefs::SetInt(KEY_INPUT_COOLDOWN, index - 1);
  Announce(SettingType::InputCooldown);
}

void SettingsManager::ToggleHideUI() {
  SettingsCache& cache = Cache();
  cache.hideUI = StoreToggle(KEY_HIDE_UI, 0) == 1;
  Announce(SettingType::HideUI);
}

void SettingsManager::ToggleControllerVibration() {
  SettingsCache& cache = Cache();
  cache.vibrationEnabled = StoreToggle(KEY_USE_CONTROLLER_VIBRATION, 1) == 1;
  Announce(SettingType::ControllerVibration);
}

// A stored mode outside 0 to 2 steps as Random.
void SettingsManager::NextDonutRotationMode() {
  int mode = Stored(KEY_DONUT_ROTATION, 0);
  if (mode < 0 || mode > 2) mode = 0;
  // Cycles 0, 1, 2 and back to 0. A stray 7 was reset to 0 above, so it moves on to 1.
  Prefs::SetInt(KEY_DONUT_ROTATION, (mode + 1) % 3);
  Announce(SettingType::DonutRotation);
}

void SettingsManager::PreviousDonutRotationMode() {
  int mode = Stored(KEY_DONUT_ROTATION, 0);
  if (mode < 0 || mode > 2) mode = 0;
  // Adding 2 modulo 3 steps back by one without a negative remainder: 0 goes to 2, and 2 goes to
  // 1.
  Prefs::SetInt(KEY_DONUT_ROTATION, (mode + 2) % 3);
  Announce(SettingType::DonutRotation);
}

void SettingsManager::ToggleNarrativeEnabled() {
  SettingsCache& cache = Cache();
  cache.narrativeEnabled = StoreToggle(KEY_NARRATIVE_ENABLED, 1) == 1;
  Announce(SettingType::NarrativeEnabled);
}

void SettingsManager::ToggleTutorialsEnabled() {
  SettingsCache& cache = Cache();
  cache.tutorialsEnabled = StoreToggle(KEY_TUTORIALS_ENABLED, 1) == 1;
  Announce(SettingType::TutorialsEnabled);
}

void SettingsManager::ToggleTextScrollEnabled() {
  StoreToggle(KEY_TEXT_SCROLL_ON, 1);
  Announce(SettingType::TextScrollEnabled);
}

void SettingsManager::IncreaseScrollSpeed() {
  // The speed runs from 1 to 10, so text never reaches speed 0 by stepping; an unset speed steps
  // from 7 to 8.
  Prefs::SetInt(KEY_TEXT_SCROLL_SPEED, StepClamped(GetScrollTextSpeed(), 1, 1, MAX_SCROLL_SPEED));
  Announce(SettingType::TextScrollSpeed);
}

void SettingsManager::DecreaseScrollSpeed() {
  Prefs::SetInt(KEY_TEXT_SCROLL_SPEED, StepClamped(GetScrollTextSpeed(), -1, 1, MAX_SCROLL_SPEED));
  Announce(SettingType::TextScrollSpeed);
}

// ---- Lifecycle ----

void SettingsManager::OnEnable() { EventBus::EventManager::Subscribe<&SettingsManager::OnSettingsUpdated>(this); }

// Names the same handler and object as OnEnable, so the pair must change together.
void SettingsManager::OnDisable() { EventBus::EventManager::Unsubscribe<&SettingsManager::OnSettingsUpdated>(this); }

void SettingsManager::Start() {
  if (_initialized) return;
  // The flag is static, so later components skip the start-up too. It is set before the work, so a
  // nested Start would not run it again.
  _initialized = true;
  ApplyStartup();
}

// The event's type is ignored: the whole store is saved, whichever setting changed.
void SettingsManager::OnSettingsUpdated(const EvSettingsUpdated&) { Prefs::Save(); }

void SettingsManager::ResetForTests() {
  _initialized = false;
  _gameResolutions.clear();
  defaultLanguageCache.reset();
  // Clearing valuesInitialized forces a refill at the next read even if the store's generation has
  // not moved. The stored preferences themselves are left alone.
  RawCache() = SettingsCache{};
}
