#pragma once
// Replaces a selectable element's navigation on the platforms named, so menus
// can move differently where some entries are hidden.

#include "engine/core/component.h"
#include "engine/ui/selectable.h"
#include "platform/per_platform_object.h"
#include "platform/platform_types.h"

namespace KWB {

class PlatformSpecificNavigation : public engine::Component {
 public:
  Platform platforms = Platform::None;
  PlatformSpecificObject::EventType eventType = PlatformSpecificObject::EventType::Awake;
  // Taken from the same object when not set.
  engine::Ref<engine::Selectable> selectable;
  engine::Navigation navigationOverride;

  void Awake() override;
  void Start() override;
  void OnEnable() override;

  void DoPlatformCheck();
};

}  // namespace KWB
