#pragma once
// The pattern of a settings row's value: one child object per shown value,
// set in the scene; exactly the child matching the setting's current value
// is active, the others inactive, and a value outside the table shows none.
// The display is set when enabled and again on EvSettingsUpdated of its own
// setting type; other types are ignored.

#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "events/event_records.h"
#include "settings/setting_type.h"
#include "settings/settings_subscription.h"

template <typename V>
class ValueDisplay : public engine::Component {
 public:
  using Entries = std::vector<std::pair<V, engine::Ref<engine::GameObject>>>;

  void OnEnable() override {
    SetDisplay();
    subscription_.Subscribe(this);
  }
  void OnDisable() override { subscription_.Unsubscribe(this); }
  void OnSettingsUpdated(const EvSettingsUpdated& ev) {
    if (ev.settingType == settingType()) SetDisplay();
  }

  void SetDisplay() {
    const V value = Read();
    for (const auto& [shown, child] : entries()) {
      if (child) child->SetActive(shown == value);
    }
  }

  virtual SettingType settingType() const = 0;
  // The setting's current value, through the settings getters.
  virtual V Read() const = 0;
  // Each shown value with its child, as set in the scene.
  virtual Entries entries() const = 0;

 private:
  SettingsSubscription<&ValueDisplay::OnSettingsUpdated> subscription_;
};
