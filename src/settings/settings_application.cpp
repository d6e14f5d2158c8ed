// What the settings do to the engine: the mixer levels, the speaker mode, the
// window, the quality settings and a fast-mode change while paused.
#include <algorithm>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/audio/decibels.h"
#include "engine/core/log.h"
#include "engine/localization/localization.h"
#include "engine/render/quality_settings.h"
#include "engine/render/screen.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "platform/platform_capabilities.h"
#include "save/player_prefs_wrapper.h"
#include "settings/settings_gameplay.h"
#include "settings/settings_manager.h"

namespace {

using Prefs = KWB::PlayerPrefsWrapper;
constexpr const char* kTag = "Settings";
constexpr int kDefaultAntialiasing = 4;

// Every caller in this file stores the new value before it announces, so a listener that reads the
// setting back finds the new one.
void Announce(SettingType type) { EventBus::EventManager::SendEvent(EvSettingsUpdated(type)); }

bool IsSampleCount(int samples) { return samples == 0 || samples == 2 || samples == 4 || samples == 8; }

// The quality takes only 0, 2, 4 or 8 samples; anything else the file held runs at the default.
void ApplyAntialiasing(int samples) {
  if (!IsSampleCount(samples)) {
    engine::Log::Warning(kTag, "Stored antialiasing of " + std::to_string(samples) + " samples is not 0, 2, 4 or 8; using " +
                                   std::to_string(kDefaultAntialiasing));
    // Only the local copy changes; the stored number is left as it was.
    samples = kDefaultAntialiasing;
  }
  engine::QualitySettings::SetAntiAliasing(samples);
}

void StoreAntialiasing(int samples) {
  ApplyAntialiasing(samples);
  Prefs::SetInt(SettingsManager::KEY_ANTIALIASING, samples);
  Announce(SettingType::Antialiasing);
}

// Leaves the engine alone: the two stepping methods set the shadow quality themselves before they
// call this.
void StoreShadows(int value) {
  Prefs::SetInt(SettingsManager::KEY_SHADOWS, value);
  Announce(SettingType::Shadows);
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

// ---- Audio ----

engine::AudioMixer* SettingsManager::audioMixer() const {
  // Looked up on each call and not kept, so an audio system created later is picked up. Null while
  // there is none.
  engine::AudioSystem* audio = engine::AudioSystem::Current();
  return audio ? &audio->mixer() : nullptr;
}

void SettingsManager::ApplyLevel(const char* parameter, const char* what, int level) {
  engine::AudioMixer* mixer = audioMixer();
  if (!mixer) {
    engine::Log::Info(kTag, std::string("No audio system; the ") + what + " level " + std::to_string(level) +
                                " is stored but not applied");
    return;
  }
  // The mixer takes decibels, so the level is converted against MAX_VOLUME_LEVEL as the top of its
  // scale.
  mixer->SetFloat(parameter, engine::Decibels::FromLevel(level, MAX_VOLUME_LEVEL));
}

// These three only pass a level to the mixer. They neither store nor announce it, which lets
// start-up call them with values just read.
void SettingsManager::SetMusicLevel(int level) { ApplyLevel(MIXER_PARAM_MUSIC_VOLUME, "music", level); }
void SettingsManager::SetSoundLevel(int level) { ApplyLevel(MIXER_PARAM_SFX_VOLUME, "sound", level); }
void SettingsManager::SetNarrationLevel(int level) { ApplyLevel(MIXER_PARAM_NARRATION_VOLUME, "narration", level); }

void SettingsManager::SetAudioOutput(bool shouldBeStereo) {
  engine::AudioSystem* audio = engine::AudioSystem::Current();
  if (!audio) {
    engine::Log::Info(kTag, "No audio system; the audio output mode is stored but not applied");
    return;
  }
  const engine::AudioSpeakerMode target =
      shouldBeStereo ? engine::AudioSpeakerMode::Stereo : engine::AudioSpeakerMode::Mono;
  // Applying the mode that is already in use ends here and spares the audio system a reset.
  if (audio->speakerMode() == target) return;
  // Starts from the running configuration, so the reset changes the speaker mode and carries the
  // other values over.
  engine::AudioConfiguration configuration = audio->GetConfiguration();
  configuration.speakerMode = target;
  audio->Reset(configuration);
}

// ---- Start-up ----

void SettingsManager::ApplyStartup() {
  // Noted before anything below can resize the window. The size counts as an offered one for the
  // stored resolution and also joins the list the player steps through.
  const int notedWidth = engine::Screen::width();
  const int notedHeight = engine::Screen::height();
  ApplyStartupLanguage();
  ApplyStartupWindow(notedWidth, notedHeight);
  BuildGameResolutions(notedWidth, notedHeight);
  SetSoundLevel(GetSFXLevel());
  SetMusicLevel(GetMusicLevel());
  SetNarrationLevel(GetNarrationLevel());
  SetAudioOutput(ShouldAudioBeStereo());
  engine::QualitySettings::SetVSyncCount(GetVsync() ? 1 : 0);
  ApplyStartupAntialiasing();
  // The engine's shadow quality is disabled here only when the gameplay side answers false.
  if (!SettingsGameplay::Current()->ToggleShadowsWhenApplicable(false)) {
    engine::QualitySettings::SetShadows(engine::ShadowQuality::Disable);
  }
}

// The localisation layer is handed only a language it lists.
void SettingsManager::ApplyStartupLanguage() {
  const std::vector<std::string> languages = engine::Localization::GetAllLanguages();
  // Must come before the fallback below, which calls front() and needs at least one language.
  if (languages.empty()) {
    engine::Log::Error(kTag, "The localisation data lists no languages; the language is not set");
    return;
  }
  const auto listed = [&](const std::string& name) {
    return std::find(languages.begin(), languages.end(), name) != languages.end();
  };
  std::string language = GetCurrentLanguage();
  if (!listed(language)) {
    // The default is preferred but has to be listed too. If the list is A, B and the default is C,
    // an unlisted stored language becomes A.
    const std::string fallback = listed(*defaultLanguageCache) ? *defaultLanguageCache : languages.front();
    engine::Log::Warning(kTag, "Language \"" + language + "\" is not listed; using \"" + fallback + "\"");
    language = fallback;
  }
  engine::Localization::SetCurrentLanguage(language);
}

// Where the platform hides the video rows it owns the window mode, so the
// stored mode and size are left alone there. Elsewhere a stored size is taken
// only when the display offers it: the file may hold anything.
void SettingsManager::ApplyStartupWindow(int notedWidth, int notedHeight) {
  if (!KWB::PlatformSpecificProperties::Active().SupportsAdjustingVideoSettings) return;
  const int width = Prefs::GetInt(KEY_RESOLUTION_X, 0);
  const int height = Prefs::GetInt(KEY_RESOLUTION_Y, 0);
  const bool full = GetFullScreen();
  // Zero is what a missing key reads as, so it means that no size was stored. The window mode is
  // still applied.
  if (width == 0 || height == 0) {
    engine::Screen::SetFullScreen(full);
    return;
  }
  // The window's own size is accepted even when the display's modes lack it, because
  // BuildGameResolutions offers it to the player and it may have been stored from there.
  bool offered = width == notedWidth && height == notedHeight;
  for (const engine::Resolution& mode : engine::Screen::resolutions()) {
    offered = offered || (mode.width == width && mode.height == height);
  }
  if (width <= 0 || height <= 0 || !offered) {
    engine::Log::Warning(kTag, "Stored resolution " + SizeText(width, height) +
                                   " is not one the display offers; keeping the window's size");
    engine::Screen::SetFullScreen(full);
    return;
  }
  engine::Screen::SetResolution(width, height, full);
}

void SettingsManager::BuildGameResolutions(int notedWidth, int notedHeight) {
  // Keeps the first of equal sizes, since modes can share a width and height. Modes 1280 x 720,
  // 1280 x 720 and 1920 x 1080 with a noted 1600 x 900 give three entries, the noted one last. The
  // list is not sorted, and a second call would add only new sizes.
  const auto add = [](GameResolution size) {
    if (std::find(_gameResolutions.begin(), _gameResolutions.end(), size) == _gameResolutions.end()) {
      _gameResolutions.push_back(size);
    }
  };
  for (const engine::Resolution& mode : engine::Screen::resolutions()) add({mode.width, mode.height});
  add({notedWidth, notedHeight});
}

void SettingsManager::ApplyStartupAntialiasing() { ApplyAntialiasing(GetAntialiasing()); }

// ---- Screen ----

void SettingsManager::ToggleFullscreen() {
  // A missing key reads as 1, so the first toggle leaves full screen. Any stored number other than
  // 1 counts as windowed and becomes 1.
  const int next = Prefs::GetInt(KEY_FULLSCREEN, 1) != 1 ? 1 : 0;
  engine::Screen::SetFullScreen(next == 1);
  Prefs::SetInt(KEY_FULLSCREEN, next);
  Announce(SettingType::FullScreen);
}

void SettingsManager::StepResolution(bool next) {
  if (_gameResolutions.empty()) {
    engine::Log::Warning(kTag, "No resolutions to step through before the settings start-up");
    return;
  }
  const GameResolution current{engine::Screen::width(), engine::Screen::height()};
  const auto it = std::find(_gameResolutions.begin(), _gameResolutions.end(), current);
  // A window size that is not in the list gives -1, and both directions then land on the first
  // entry: min(0, last) and max(-2, 0) are both 0. The index is signed so that it can go below
  // zero.
  const std::ptrdiff_t i = it == _gameResolutions.end() ? -1 : it - _gameResolutions.begin();
  const auto last = static_cast<std::ptrdiff_t>(_gameResolutions.size()) - 1;
  // Clamps and does not wrap. With three sizes, next at index 2 gives min(3, 2) = 2, so the same
  // size is applied, stored and announced again.
  const std::ptrdiff_t j = next ? std::min(i + 1, last) : std::max<std::ptrdiff_t>(i - 1, 0);
  const GameResolution chosen = _gameResolutions[static_cast<std::size_t>(j)];
  // Keeps the window mode in use now; only the size is stepped.
  engine::Screen::SetResolution(chosen.width, chosen.height, engine::Screen::fullScreen());
  Prefs::SetInt(KEY_RESOLUTION_X, chosen.width);
  Prefs::SetInt(KEY_RESOLUTION_Y, chosen.height);
  Announce(SettingType::Resolution);
}

void SettingsManager::NextResolution() { StepResolution(true); }
void SettingsManager::PreviousResolution() { StepResolution(false); }

// ---- Quality ----

void SettingsManager::NextAntialiasing() {
  const int value = GetAntialiasing();
  int next = value;
  switch (value) {
    case 0: next = 2; break;
    case 2: next = 4; break;
    case 4: next = 8; break;
    // Already at the top: nothing is applied, stored or announced.
    case 8: return;
    default: break;
  }
  StoreAntialiasing(next);
}

// The mirror of NextAntialiasing, 8 to 4 to 2 to 0, with the early return at the bottom.
void SettingsManager::PreviousAntialiasing() {
  const int value = GetAntialiasing();
  int next = value;
  switch (value) {
    case 0: return;
    case 2: next = 0; break;
    case 4: next = 2; break;
    case 8: next = 4; break;
    default: break;
  }
  StoreAntialiasing(next);
}

void SettingsManager::ToggleVsync() {
  // Only a stored 0 turns sync on; any other number turns it off. The missing key reads as 1, so
  // the first toggle switches it off.
  const int next = Prefs::GetInt(KEY_VSYNC, 1) == 0 ? 1 : 0;
  engine::QualitySettings::SetVSyncCount(next);
  Prefs::SetInt(KEY_VSYNC, next);
  Announce(SettingType::Vsync);
}

void SettingsManager::NextShadows() {
  // Read from the store and not through GetShadows, which answers 0 on this build and would start
  // every step from there. A missing key counts as the full step, 2.
  const int value = Prefs::GetInt(KEY_SHADOWS, 2);
  int next = value;
  switch (value) {
    case 0: next = 1; engine::QualitySettings::SetShadows(engine::ShadowQuality::HardOnly); break;
    case 1: next = 2; engine::QualitySettings::SetShadows(engine::ShadowQuality::All); break;
    case 2: return;
    default: break;
  }
  StoreShadows(next);
}

void SettingsManager::PreviousShadows() {
  const int value = Prefs::GetInt(KEY_SHADOWS, 2);
  int next = value;
  switch (value) {
    // Already off, so there is no lower step and no event is sent.
    case 0: return;
    case 1: next = 0; engine::QualitySettings::SetShadows(engine::ShadowQuality::Disable); break;
    case 2: next = 1; engine::QualitySettings::SetShadows(engine::ShadowQuality::HardOnly); break;
    default: break;
  }
  StoreShadows(next);
}

// ---- Fast mode ----

// A paused run is ended and started again under the new setting, then paused
// again, so the player resumes into a run that obeys it.
void SettingsManager::ToggleFastMode() {
  // The shared pointer keeps this gameplay object alive through the stop and the restart, even if
  // the current one is replaced meanwhile.
  const std::shared_ptr<ISettingsGameplay> gameplay = SettingsGameplay::Current();
  // Remembered up front, because resuming and stopping below change the state it is read from. A
  // run that is not paused is left running and gets only the stored value and the event.
  const bool paused = gameplay->currentView() == View::Game && gameplay->simulationPaused();
  if (paused) {
    gameplay->ResumeSimulation();
    gameplay->StopSimulation(true);
  }
  // Stored between the stop and the start, so the new run begins with the new value in place. A
  // stored 1 becomes 0, anything else becomes 1.
  Prefs::SetInt(KEY_FAST_MODE, Prefs::GetInt(KEY_FAST_MODE, 0) != 1 ? 1 : 0);
  Announce(SettingType::FastMode);
  if (paused) {
    gameplay->StartSimulation();
    gameplay->PauseSimulation();
  }
}
