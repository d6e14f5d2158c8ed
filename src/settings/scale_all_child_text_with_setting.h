#pragma once
// Enlarges every text below its object while the large interface size is
// chosen. The texts and their designed sizes are taken at creation, inactive
// ones included; texts added later are not scaled.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/text/rich_text.h"
#include "settings/settings_subscription.h"

struct EvSettingsUpdated;

class ScaleAllChildTextWithSetting final : public engine::Component {
 public:
  // Scene data: a factor of this object's own in place of the game's large-font factor.
  bool overrideScale = false;
  float scaleOverride = 1.0f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnSettingsUpdated(const EvSettingsUpdated& ev);

  void ApplyScale();

 private:
  std::vector<engine::Ref<engine::RichText>> _texts;
  std::vector<float> _originalTextSizes;
  std::vector<float> _largeFontSizes;
  SettingsSubscription<&ScaleAllChildTextWithSetting::OnSettingsUpdated> subscription_;
};
