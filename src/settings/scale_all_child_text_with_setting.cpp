/*
 * Switches the texts below an object between their own font sizes and enlarged ones. Awake records
 * both sizes once, and ApplyScale picks a set on enable and on each UI scale event.
 */
#include "settings/scale_all_child_text_with_setting.h"

#include "engine/core/game_object.h"
#include "events/event_records.h"
#include "settings/settings_manager.h"

void ScaleAllChildTextWithSetting::Awake() {
  const float factor = overrideScale ? scaleOverride : static_cast<float>(SettingsManager::LARGE_FONT_MULTIPLIER);
  for (engine::RichText* text : gameObject().GetComponentsInChildren<engine::RichText>(true)) {
    _texts.emplace_back(text);
    _originalTextSizes.push_back(text->fontSize());
    // The three lists share one index. With a factor of 1.5, a text of size 4 gets 6 here;
    // computing from the recorded size keeps repeated switches from adding up.
    _largeFontSizes.push_back(factor * text->fontSize());
  }
}

void ScaleAllChildTextWithSetting::OnEnable() {
  ApplyScale();
  subscription_.Subscribe(this);
}

void ScaleAllChildTextWithSetting::OnDisable() { subscription_.Unsubscribe(this); }

void ScaleAllChildTextWithSetting::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  if (ev.settingType == SettingType::UIScale) ApplyScale();
}

void ScaleAllChildTextWithSetting::ApplyScale() {
  const std::vector<float>& sizes = SettingsManager::uiStandardSize() ? _originalTextSizes : _largeFontSizes;
  for (std::size_t i = 0; i < _texts.size(); ++i) {
    if (_texts[i]) _texts[i]->SetFontSize(sizes[i]);
  }
}
