/*
 * Swaps in navigationOverride on the selectable when the active platform is among the chosen
 * flags. Awake finds the selectable first, then whichever of the three engine events matches
 * eventType runs the check.
 */
#include "platform/per_platform_navigation.h"

#include "platform/platform_capabilities.h"

namespace KWB {

void PlatformSpecificNavigation::Awake() {
  if (!selectable) selectable = engine::Ref<engine::Selectable>(GetComponent<engine::Selectable>());
  if (eventType == PlatformSpecificObject::EventType::Awake) DoPlatformCheck();
}

void PlatformSpecificNavigation::Start() {
  if (eventType == PlatformSpecificObject::EventType::Start) DoPlatformCheck();
}

void PlatformSpecificNavigation::OnEnable() {
  if (eventType == PlatformSpecificObject::EventType::Enable) DoPlatformCheck();
}

void PlatformSpecificNavigation::DoPlatformCheck() {
  Platform active = PlatformSpecificProperties::Active().Platform;
  // Every bit of the active platform must be in the set; otherwise the selectable keeps the
  // navigation it has.
  if ((Bits(platforms) & Bits(active)) != Bits(active)) return;
  if (selectable) selectable->navigation = navigationOverride;
}

}  // namespace KWB
