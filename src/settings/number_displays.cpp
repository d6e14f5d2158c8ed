/*
 * Writes the audio levels and the screen size as text. Each level class gathers its texts in Awake
 * and supplies Read, while the shared base filters the events and does the writing. The screen
 * size is instead compared in each Update.
 */
#include "settings/number_displays.h"

#include <string>

#include "engine/render/screen.h"
#include "events/event_records.h"
#include "settings/setting_display_hooks.h"
#include "settings/settings_manager.h"

namespace {

// Empty references and objects without a RichText are skipped, so the result can be shorter than
// the input.
std::vector<engine::Ref<engine::RichText>> TextsOf(const std::vector<engine::Ref<engine::GameObject>>& objects) {
  std::vector<engine::Ref<engine::RichText>> texts;
  for (const engine::Ref<engine::GameObject>& object : objects) {
    if (engine::RichText* text = object ? object->GetComponent<engine::RichText>() : nullptr) texts.emplace_back(text);
  }
  return texts;
}

void WriteAll(const std::vector<engine::Ref<engine::RichText>>& texts, const std::string& value) {
  for (const engine::Ref<engine::RichText>& text : texts) {
    if (text) text->SetText(value);
  }
}

}  // namespace

void LevelDisplay::OnEnable() {
  Write();
  subscription_.Subscribe(this);
}

void LevelDisplay::OnDisable() { subscription_.Unsubscribe(this); }

void LevelDisplay::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  if (ev.settingType != settingType()) return;
  // The level is read from the manager and not from the event, so the manager must hold the new
  // level before the event is sent.
  OnOwnEvent(Read());
  Write();
}

void LevelDisplay::Write() { WriteAll(_texts, std::to_string(Read())); }

void MusicLevelDisplay::Awake() { _texts = TextsOf(displays); }
int MusicLevelDisplay::Read() const { return SettingsManager::GetMusicLevel(); }

void SoundLevelDisplay::Awake() { _texts = TextsOf(displays); }
int SoundLevelDisplay::Read() const { return SettingsManager::GetSFXLevel(); }

void NarrationLevelDisplay::Awake() { _texts = displays; }
int NarrationLevelDisplay::Read() const { return SettingsManager::GetNarrationLevel(); }
void NarrationLevelDisplay::OnOwnEvent(int level) { SettingDisplayHooks::PlayNarrationSample(level); }

void ResolutionDisplay::Awake() { _texts = TextsOf(resolutionDisplays); }

void ResolutionDisplay::Update() {
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  // The last size starts as 0 by 0, so the first Update with a real screen size writes the texts.
  if (width == lastWidth_ && height == lastHeight_) return;
  WriteAll(_texts, std::to_string(width) + "x" + std::to_string(height));
  lastWidth_ = width;
  lastHeight_ = height;
}
