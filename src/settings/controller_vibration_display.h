#pragma once
// The controller-vibration row: yeahDisplay or nahDisplay, the platform's
// word for vibration in the current language in every text of `displays`,
// and a small rumble when the player switches vibration on, so they feel it.
// Showing the row (on enable, or after a re-localisation) never rumbles.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/text/rich_text.h"
#include "settings/settings_subscription.h"

struct EvSettingsUpdated;

class ControllerVibrationDisplay final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> yeahDisplay, nahDisplay;
  std::vector<engine::Ref<engine::RichText>> displays;

  void OnEnable() override;
  void OnDisable() override;
  void OnSettingsUpdated(const EvSettingsUpdated& ev);

  void SetDisplay(bool initialising);

 private:
  SettingsSubscription<&ControllerVibrationDisplay::OnSettingsUpdated> subscription_;
  std::uint64_t localizeListener_ = 0;
};
