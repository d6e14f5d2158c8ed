/*
 * Keeps pool callbacks for two moments, its own destruction and a finished scene load, and a queue
 * of instances that Update empties. The scene listener exists only between OnEnable and OnDisable,
 * so a load that finishes while the component is disabled runs no callbacks.
 */
#include "presentation/pool_container.h"

#include <algorithm>

#include "presentation/pool_poolable_instance.h"

namespace PoolingInternal {

void PoolContainer::Register(Callbacks& list, const void* owner, std::function<void()> callback) {
  // The owner serves only as an address to compare and is not dereferenced; its first callback
  // stays.
  bool known = std::any_of(list.begin(), list.end(), [owner](const auto& entry) { return entry.first == owner; });
  if (!known) list.emplace_back(owner, std::move(callback));
}

void PoolContainer::RegisterOnDestroy(const void* owner, std::function<void()> callback) {
  Register(_onDestoryCallback, owner, std::move(callback));
}

void PoolContainer::RegisterOnLevelWasLoaded(const void* owner, std::function<void()> callback) {
  Register(_onLevelWasLoadedCallback, owner, std::move(callback));
}

void PoolContainer::ReleaseOnNextTick(Pooling::PoolableInstance& instance) { _objsToRelease.emplace_back(&instance); }

void PoolContainer::SetAsPersisted() { engine::SceneManager::DontDestroyOnLoad(gameObject()); }

void PoolContainer::OnSceneLoaded(engine::Scene&, engine::LoadSceneMode) {
  // A callback may register more; those run at the next load.
  Callbacks callbacks = _onLevelWasLoadedCallback;
  for (auto& [owner, callback] : callbacks) callback();
}

void PoolContainer::OnEnable() {
  // The listener captures this, so OnDisable has to remove it before the component goes away.
  sceneLoadedListener_ = engine::SceneManager::AddSceneLoadedListener(
      [this](engine::Scene& scene, engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
}

void PoolContainer::OnDisable() {
  engine::SceneManager::RemoveSceneLoadedListener(sceneLoadedListener_);
  sceneLoadedListener_ = 0;
}

void PoolContainer::Update() {
  while (!_objsToRelease.empty()) {
    // Taken off the queue before Release, so instances queued during that call are handled in this
    // same loop. A Ref whose instance is gone is skipped.
    engine::Ref<Pooling::PoolableInstance> instance = _objsToRelease.back();
    _objsToRelease.pop_back();
    if (instance) instance->Release();
  }
}

void PoolContainer::OnDestroy() {
  Callbacks callbacks = std::move(_onDestoryCallback);
  _onDestoryCallback.clear();
  // When the application quits, the callbacks are dropped without being run.
  if (_isApplicationQuitting) return;
  for (auto& [owner, callback] : callbacks) callback();
}

}  // namespace PoolingInternal
