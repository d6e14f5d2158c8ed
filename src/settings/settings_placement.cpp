/*
 * Gives a host object its settings component, returning the one already there so that repeated
 * calls add no second.
 */
#include "settings/settings_placement.h"

#include "engine/core/game_object.h"
#include "settings/settings_manager.h"

SettingsManager& AddSettingsManager(engine::GameObject& host) {
  if (SettingsManager* existing = host.GetComponent<SettingsManager>()) return *existing;
  return host.AddComponent<SettingsManager>();
}
