/*
 * Shows whether vibration is on and keeps its wording in the current language. While enabled it
 * listens for setting changes and re-localisation; both lead to SetDisplay, whose argument tells a
 * mere refresh from a change of the setting.
 */
#include "settings/controller_vibration_display.h"

#include "engine/localization/localization.h"
#include "events/event_records.h"
#include "platform/localization_helper.h"
#include "settings/setting_display_hooks.h"
#include "settings/settings_manager.h"

void ControllerVibrationDisplay::OnEnable() {
  SetDisplay(true);
  // A repeated OnEnable still refreshes the row but must not add a second listener: only one id is
  // kept, so the first listener could no longer be removed.
  if (subscription_.subscribed()) return;
  subscription_.Subscribe(this);
  localizeListener_ = engine::Localization::AddLocalizeListener([this] { SetDisplay(true); });
}

void ControllerVibrationDisplay::OnDisable() {
  if (!subscription_.subscribed()) return;
  subscription_.Unsubscribe(this);
  engine::Localization::RemoveLocalizeListener(localizeListener_);
}

void ControllerVibrationDisplay::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  if (ev.settingType == SettingType::ControllerVibration) SetDisplay(false);
}

void ControllerVibrationDisplay::SetDisplay(bool initialising) {
  const bool on = SettingsManager::IsControllerVibrationOn();
  if (yeahDisplay) yeahDisplay->SetActive(on);
  if (nahDisplay) nahDisplay->SetActive(!on);
  if (on && !initialising) SettingDisplayHooks::Rumble();
  // An unknown language name answers the English word, so this never fails.
  const std::string word =
      KWB::LocalizationHelper::GetOfficialRumbleTerminology(std::string_view(engine::Localization::CurrentLanguage()));
  for (const engine::Ref<engine::RichText>& text : displays) {
    if (text) text->SetText(word);
  }
}
