#pragma once
// PoolContainer: the component of the two objects idle pooled instances live
// under. "[ObjectPool]" belongs to the current scene and goes with it, telling
// the pools first (its destroy callbacks); "[Persisted ObjectPool]" survives
// scene loads and tells the persisted pools once the next scene has loaded
// (its level-loaded callbacks). Main thread only.

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace Pooling {
class PoolableInstance;
}

namespace PoolingInternal {

class PoolContainer : public engine::Component {
 public:
  static constexpr const char* TEMP_NAME = "[ObjectPool]";
  static constexpr const char* PERSISTED_NAME = "[Persisted ObjectPool]";

  // Callbacks are registered once per owner (a pool); again is ignored.
  void RegisterOnDestroy(const void* owner, std::function<void()> callback);
  void RegisterOnLevelWasLoaded(const void* owner, std::function<void()> callback);
  // Given back in the next Update, last queued first.
  void ReleaseOnNextTick(Pooling::PoolableInstance& instance);
  // The holder survives scene loads.
  void SetAsPersisted();
  void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override { _isApplicationQuitting = true; }

  std::size_t queuedCount() const { return _objsToRelease.size(); }

 private:
  using Callbacks = std::vector<std::pair<const void*, std::function<void()>>>;
  static void Register(Callbacks& list, const void* owner, std::function<void()> callback);

  std::vector<engine::Ref<Pooling::PoolableInstance>> _objsToRelease;
  Callbacks _onDestoryCallback;
  Callbacks _onLevelWasLoadedCallback;
  bool _isApplicationQuitting = false;
  engine::SceneManager::ListenerId sceneLoadedListener_ = 0;
};

}  // namespace PoolingInternal
