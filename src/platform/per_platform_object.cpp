#include "platform/per_platform_object.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "platform/platform_capabilities.h"

namespace KWB {

void PlatformSpecificObject::Awake() {
  if (eventType == EventType::Awake) CheckPlatform();
}

void PlatformSpecificObject::Start() {
  if (eventType == EventType::Start) CheckPlatform();
}

void PlatformSpecificObject::OnEnable() {
  if (eventType == EventType::Enable) CheckPlatform();
}

bool PlatformSpecificObject::IsSpecifiedPlatform(Platform platform) const {
  return (Bits(platforms) & Bits(platform)) == Bits(platform);
}

void PlatformSpecificObject::CheckPlatform() {
  if (runOnce && hasRun) return;
  hasRun = true;
  Platform active = PlatformSpecificProperties::Active().Platform;
  if (active == Platform::None) return;
  bool inSet = IsSpecifiedPlatform(active);
  bool acts = mode == ModeType::Disallowed ? inSet : !inSet;
  if (!acts) return;
  // Without a delay the routine finishes at once, inside this call.
  StartRoutine(Act());
}

engine::Routine PlatformSpecificObject::Act() {
  if (delay > 0.0f) {
    if (delayType == DelayType::Frames) {
      for (int i = 0; static_cast<float>(i) < delay; ++i) co_await engine::EndOfFrame();
    } else {
      co_await engine::WaitForSeconds(delay);
    }
  }
  engine::GameObject& object = target ? *target : gameObject();
  switch (action) {
    case ActionType::Destroy:
      engine::Destroy(object);
      break;
    case ActionType::DestroyImmediate:
      engine::DestroyImmediate(object);
      break;
    case ActionType::Disable:
      object.SetActive(false);
      break;
    case ActionType::DisableRenderer:
      if (auto* renderer = object.GetComponent<engine::Renderer>()) renderer->SetEnabled(false);
      break;
  }
}

}  // namespace KWB
