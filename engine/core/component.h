#pragma once
// Behaviour attached to a GameObject. The engine calls the lifecycle hooks on
// the main thread:
//   Awake       once, when the object is first active in the hierarchy (even if
//               the component itself is disabled).
//   OnEnable    each time the component becomes active and enabled, at once
//               (inside SetActive / SetEnabled / AddComponent).
//   Start       once, before the component's first FixedUpdate or Update.
//   Update, FixedUpdate, LateUpdate   every frame / fixed step while live.
//   OnDisable   when it stops being active or enabled, and before OnDestroy.
//   OnDestroy   once, when destroyed, if it was ever awake.
// Hooks may create, activate and destroy objects (Destroy takes effect at the
// end of the frame). Routines started by a component stop when it is disabled
// or destroyed.

#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return live_; }

  template <typename T>
  T* GetComponent() const;

  // Runs the routine to its first wait at once; returns an invalid handle (and
  // logs) when the component is not active and enabled.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Lifecycle hooks; see the contract above. The defaults do nothing.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend void DestroyImmediate(Component& component);
  friend void DestroyImmediate(GameObject& object);
  // Brings awake and live state in line with the object's activation.
  void RefreshLifecycle();
  // Destruction in two passes over a subtree: every OnDisable, then every OnDestroy.
  void BeginDestroy();
  void FinishDestroy();

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;
  bool destroyed_ = false;
};

}  // namespace engine

#include "engine/core/game_object.h"

namespace engine {
template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
}  // namespace engine
