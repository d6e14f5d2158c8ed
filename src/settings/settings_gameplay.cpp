/*
 * Holds one process-wide set of gameplay answers, which Install replaces and Current fills with a
 * default ISettingsGameplay whenever the slot is empty.
 */
#include "settings/settings_gameplay.h"

namespace {

std::shared_ptr<ISettingsGameplay>& Installed() {
  static std::shared_ptr<ISettingsGameplay> gameplay;
  return gameplay;
}

}  // namespace

void SettingsGameplay::Install(std::shared_ptr<ISettingsGameplay> gameplay) { Installed() = std::move(gameplay); }

std::shared_ptr<ISettingsGameplay> SettingsGameplay::Current() {
  if (!Installed()) Installed() = std::make_shared<ISettingsGameplay>();
  return Installed();
}
