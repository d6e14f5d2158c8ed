#pragma once
// A named object in a scene: a Transform, an activation flag and an ordered list
// of owned components. Objects are owned by their scene; Ref<GameObject> is the
// way to keep one across frames.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Scene;

class GameObject : public Object {
 public:
  GameObject(std::string name, Scene& scene);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // True once Destroy has been asked for (it takes effect at the end of the frame).
  bool destroyRequested() const { return destroyRequested_; }
  // True from the start of its destruction on, while its destroy hooks run.
  bool isDestroyed() const { return destroyed_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroyed(*c)) return t;
    }
    return nullptr;
  }

  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroyed(*c)) found.push_back(t);
    }
    return found;
  }

  // Depth first, this object first. Inactive objects are skipped unless asked for.
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> found;
    CollectInChildren<T>(found, includeInactive, true);
    return found;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  // This object first, then its ancestors.
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) {
    for (Transform* t = &transform_; t; t = t->parent()) {
      GameObject& go = t->gameObject();
      if (!includeInactive && !go.activeInHierarchy()) continue;
      if (T* c = go.GetComponent<T>()) return c;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Transform;
  friend class Scene;
  friend class SceneManager;
  friend class Engine;
  friend class Component;
  friend void DestroyImmediate(GameObject& object);
  friend void DestroyImmediate(Component& component);
  friend void Destroy(GameObject& object, float delay);

  static bool IsDestroyed(const Component& c);
  void Attach(std::unique_ptr<Component> component);
  void Reparent(Transform* parent);
  int RootIndex() const;
  void SetRootIndex(int index);
  // Subtree in depth-first order, this object first.
  std::vector<Ref<GameObject>> Subtree();
  void CollectSubtree(std::vector<Ref<GameObject>>& out, std::vector<GameObject*>& stack);
  void RefreshSubtree();
  void RemoveComponent(Component& component);
  static void RunDestroyHooks(const std::vector<Ref<GameObject>>& objects);

  template <typename T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive, bool isTop) {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* c : GetComponents<T>()) found.push_back(c);
    for (Transform* child : transform_.children()) child->gameObject().CollectInChildren<T>(found, includeInactive, false);
    (void)isTop;
  }

  std::string name_;
  Scene* scene_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool destroyRequested_ = false;
  bool destroyed_ = false;
};

// Deferred: the object (with its children) or component goes at the end of the
// frame, or once `delay` seconds of scaled time have passed.
void Destroy(GameObject& object, float delay = 0.0f);
void Destroy(Component& component);
// Now, for the few places that need it. Never call on an object whose hook is
// still running further up the stack.
void DestroyImmediate(GameObject& object);
void DestroyImmediate(Component& component);

}  // namespace engine

#include "engine/core/component.h"
