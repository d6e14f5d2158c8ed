/*
 * Decides from the active platform whether to act on an object, then acts at once or after a wait.
 * Each engine event runs the same check if eventType names it. A delayed action goes to a
 * coroutine on a shared host object, which holds the target through a Ref and tests it again
 * before acting.
 */
#include "platform/per_platform_object.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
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
  // With platforms as Android and iOS (1024 + 8 = 1032), Android gives 1032 & 1024 = 1024, a
  // match; Windows gives 1032 & 32 = 0, no match. Platform::None has no bits and so matches any
  // set.
  return (Bits(platforms) & Bits(platform)) == Bits(platform);
}

namespace {

// Hosts the delayed actions, so that a checker disabled (or disabled from the
// start) still acts when its wait ends. It survives scene loads; an action
// whose object went with its scene is skipped.
class DelayedPlatformActions final : public engine::Component {};

// Creates the host on first use, in the scene of the object passed in, and returns the same one
// afterwards. Should the host be destroyed, its Ref reads null and the next call makes another.
DelayedPlatformActions* DelayedActionHost(engine::GameObject& near) {
  static engine::Ref<DelayedPlatformActions> host;
  if (!host) {
    engine::GameObject& go = near.scene().CreateGameObject("[Platform Delayed Actions]");
    engine::SceneManager::DontDestroyOnLoad(go);
    host = &go.AddComponent<DelayedPlatformActions>();
  }
  return host.get();
}

void Apply(engine::GameObject& object, PlatformSpecificObject::ActionType action) {
  using ActionType = PlatformSpecificObject::ActionType;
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
      // Only the renderer is switched off; the object stays active, and one without a renderer is
      // left as it is.
      if (auto* renderer = object.GetComponent<engine::Renderer>()) renderer->SetEnabled(false);
      break;
  }
}

// The parameters are taken by value because the coroutine outlives the call that started it; a
// reference to a caller's local would dangle after the first wait.
engine::Routine ActAfter(engine::Ref<engine::GameObject> object, PlatformSpecificObject::ActionType action,
                         PlatformSpecificObject::DelayType delayType, float delay) {
  if (delayType == PlatformSpecificObject::DelayType::Frames) {
    // A fractional frame count rounds up: a delay of 2.5 waits for i = 0, 1 and 2, so three
    // frames.
    for (int i = 0; static_cast<float>(i) < delay; ++i) co_await engine::EndOfFrame();
  } else {
    co_await engine::WaitForSeconds(delay);
  }
  if (object) Apply(*object, action);
}

}  // namespace

void PlatformSpecificObject::CheckPlatform() {
  if (runOnce && hasRun) return;
  // Set before the platform is looked at, so with runOnce even a check that decides not to act
  // uses up the single run.
  hasRun = true;
  Platform active = PlatformSpecificProperties::Active().Platform;
  // None would match any set in IsSpecifiedPlatform, so without this return Disallowed mode would
  // act with no platform known.
  if (active == Platform::None) return;
  bool inSet = IsSpecifiedPlatform(active);
  // Disallowed acts on the listed platforms, Allowed on those not listed. With only Android listed
  // and active, Disallowed acts and Allowed leaves the object alone.
  bool acts = mode == ModeType::Disallowed ? inSet : !inSet;
  if (!acts) return;
  // Without a target the action falls on the checker's own object.
  engine::GameObject& object = target ? *target : gameObject();
  if (delay <= 0.0f) {
    Apply(object, action);
    return;
  }
  DelayedActionHost(gameObject())->StartRoutine(ActAfter(engine::Ref<engine::GameObject>(&object), action, delayType, delay));
}

}  // namespace KWB
