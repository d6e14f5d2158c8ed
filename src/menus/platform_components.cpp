/*
 * Asks the subclass about the active platform record on enable and switches the object off on a
 * no.
 */
#include "menus/platform_components.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "menus/menu_services.h"

void PlatformConditional::OnEnable() {
  if (!StaysActive(MenuPlatform::Active())) gameObject().SetActive(false);
}

// An empty list hides the object on no platform.
bool DisableForPlatforms::StaysActive(const KWB::PlatformSpecificProperties& record) const {
  return std::find(platformsToDisableFor.begin(), platformsToDisableFor.end(), record.Platform) ==
         platformsToDisableFor.end();
}

// An empty list hides the object on every platform, the reverse of DisableForPlatforms.
bool EnableForPlatforms::StaysActive(const KWB::PlatformSpecificProperties& record) const {
  return std::find(platformsToEnableFor.begin(), platformsToEnableFor.end(), record.Platform) !=
         platformsToEnableFor.end();
}
