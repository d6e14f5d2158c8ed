#pragma once
// Position, rotation and scale of a GameObject relative to its parent, and the
// ordered list of its children. Owned by its GameObject; children are owned by
// their scene, the hierarchy only links them.

#include <cstddef>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  Transform* parent() const { return parent_; }
  // Reparents; with worldPositionStays the world position and rotation are kept.
  // A null parent makes the object a root of its scene. Moving under a parent in
  // another scene moves the whole subtree to that scene.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  bool IsChildOf(const Transform& other) const;  // true for itself too

  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  // Direct child by object name; null when none.
  Transform* Find(std::string_view name) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 lossyScale() const;
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

 private:
  friend class GameObject;
  friend class Scene;
  friend void DestroyImmediate(GameObject& object);
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
