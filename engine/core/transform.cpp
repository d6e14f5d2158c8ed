/*
 * Keeps each object's placement as local values and derives world values by walking up the parent
 * chain on every call. Nothing is cached, so a changed local value or parent shows at once in all
 * descendants, at a cost that grows with depth. World setters do the reverse, converting through
 * the parent into local values.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    Log::Warning("Transform", "Cannot parent " + owner_->name() + " under its own descendant");
    return;
  }
  // The world values must be read before Reparent, since they depend on the old parent chain. The
  // code below then reads parent_ as the new parent.
  glm::vec3 worldPosition = position();
  glm::quat worldRotation = rotation();
  glm::vec3 worldScale = lossyScale();

  owner_->Reparent(parent);

  if (worldPositionStays) {
    if (parent_) {
      localPosition = parent_->InverseTransformPoint(worldPosition);
      localRotation = glm::inverse(parent_->rotation()) * worldRotation;
      glm::vec3 parentScale = parent_->lossyScale();
      // Divides per axis: world scale 2 under a parent scale of 4 gives local 0.5. A zero parent
      // axis gives 0 instead of a division by zero.
      localScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                             parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                             parentScale.z != 0 ? worldScale.z / parentScale.z : 0);
    } else {
      localPosition = worldPosition;
      localRotation = worldRotation;
      localScale = worldScale;
    }
  }
}

// The walk starts at this object, which is why SetParent also refuses to parent an object to
// itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* child : children_) {
    if (child->gameObject().name() == name) return child;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return owner_->RootIndex();
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) {
    owner_->SetRootIndex(index);
    return;
  }
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  // Clamped after the erase, when size() is the last valid insert position. Moving A in A, B, C to
  // index 5 leaves two siblings, clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// With column vectors the rightmost factor acts first: a point is scaled, then rotated, then
// translated.
glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

glm::mat4 Transform::localToWorldMatrix() const {
  return parent_ ? parent_->localToWorldMatrix() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation : localRotation;
}

// Solves parent rotation * local = world for local, so the inverse has to stand on the left.
void Transform::SetRotation(const glm::quat& world) {
  localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

// A per-axis product that ignores rotation, so it is approximate when a rotated child sits under a
// non-uniformly scaled parent.
glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale : localScale; }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

}  // namespace engine
