#pragma once
// SceneSingleton<T>: the base of the scene managers, each placed once in a
// scene and reached through T::instance(). The base never creates a manager:
// it remembers the one the loaded scenes hold, found on first use among the
// active objects whether or not the manager itself is enabled (callers rely
// on finding it). A stored manager that the engine destroyed counts as absent,
// so the next call searches again and finds the manager of a newly loaded
// scene.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

template <typename T>
class SceneSingleton : public engine::Component {
 public:
  // The stored manager, or the first one found (then stored); null when the
  // loaded scenes hold none.
  static T* instance() {
    Initialize();
    return _instance.get();
  }
  static bool Exists() {
    Initialize();
    return SoftExists();
  }
  // Whether a manager is stored, without searching.
  static bool SoftExists() { return static_cast<bool>(_instance); }
  static void InitilizeWithReference(T* instance) { _instance = instance; }

 protected:
  SceneSingleton() = default;

  static void Initialize() {
    if (!_instance) _instance = engine::SceneManager::FindFirstObjectOfType<T>(
        engine::FindObjects::ActiveObjects);
  }

  static inline engine::Ref<T> _instance;
};
