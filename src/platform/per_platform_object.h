#pragma once
// Destroys, disables or hides an object depending on the active platform.
// Settings are scene data; the check runs on creation, on start or on every
// enable, as eventType says. It acts at once without a delay; a delayed action
// runs on a routine of its own, so disabling the checker does not cancel it.

#include <cstdint>

#include "engine/core/component.h"
#include "platform/platform_types.h"

namespace KWB {

class PlatformSpecificObject : public engine::Component {
 public:
  enum class ModeType : std::uint8_t { Allowed = 0, Disallowed = 1 };
  enum class ActionType : std::uint8_t { Destroy = 0, DestroyImmediate = 1, Disable = 2, DisableRenderer = 3 };
  // 0 on creation, 1 on start, 2 each time the object is enabled.
  enum class EventType : std::uint8_t { Awake = 0, Start = 1, Enable = 2 };
  enum class DelayType : std::uint8_t { Frames = 0, Seconds = 1 };

  ModeType mode = ModeType::Disallowed;
  Platform platforms = Platform::None;
  ActionType action = ActionType::DestroyImmediate;
  EventType eventType = EventType::Awake;
  DelayType delayType = DelayType::Frames;
  float delay = 0.0f;
  bool runOnce = true;
  engine::Ref<engine::GameObject> target;
  bool hasRun = false;

  void Awake() override;
  void Start() override;
  void OnEnable() override;

  void CheckPlatform();
  bool IsSpecifiedPlatform(Platform platform) const;
};

}  // namespace KWB
