/*
 * Holds the default send mode and finds or creates the components that host per-object channels
 * and queued global sends. ResolveSendMode replaces Default with the stored mode before a send
 * picks its route.
 */
#include "events/event_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace EventBus {
namespace {

EventSendMode& storedDefaultSendMode() {
  static EventSendMode mode = EventSendMode::Immediate;
  return mode;
}

}  // namespace

EventSendMode EventManager::defaultSendMode() { return storedDefaultSendMode(); }

void EventManager::SetDefaultSendMode(EventSendMode value) {
  // A stored Default would resolve to itself and, not being Immediate, would end up in the
  // late-frame queue.
  if (value == EventSendMode::Default) {
    engine::Log::Warning(EventBusInternal::kLogTag, "Setting EventManager.defaultSendMode to Default has no meaning.");
    return;
  }
  storedDefaultSendMode() = value;
}

EventManager::LocalEventSystem& EventManager::GetLocalSystem(engine::GameObject& obj) {
  if (LocalEventSystem* existing = obj.GetComponent<LocalEventSystem>()) return *existing;
  return obj.AddComponent<LocalEventSystem>();
}

EventManager::LocalEventSystem* EventManager::_helper() {
  if (_mHelper) return _mHelper.get();
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (!scene) {
    // Without an engine there is no helper, and a queued global SendEvent then delivers at once
    // with a warning. With an engine but no active scene, a scene is created to hold it.
    if (!engine::Engine::Current()) return nullptr;
    scene = &engine::SceneManager::CreateScene("Untitled");
  }
  engine::GameObject& helper = scene->CreateGameObject(HELPER_NAME);
  _mHelper = &helper.AddComponent<LocalEventSystem>();
  return _mHelper.get();
}

}  // namespace EventBus

namespace EventBusInternal {

EventBus::EventSendMode ResolveSendMode(EventBus::EventSendMode mode) {
  return mode == EventBus::EventSendMode::Default ? EventBus::EventManager::defaultSendMode() : mode;
}

}  // namespace EventBusInternal
