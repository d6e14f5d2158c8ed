#pragma once
// Rays, planes and box colliders for pointer picking. Pure maths plus a list of
// live colliders; nothing here moves bodies.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

struct Ray {
  Ray() = default;
  // The direction is normalised.
  Ray(const glm::vec3& o, const glm::vec3& d) : origin(o), direction(glm::length(d) > 0 ? glm::normalize(d) : d) {}
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with dot(normal, p) + distance = 0.
struct Plane {
  Plane() = default;
  Plane(const glm::vec3& inNormal, const glm::vec3& inPoint);
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  float GetDistanceToPoint(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }
  // True when the ray meets the plane in front of its origin; `enter` is the
  // distance along the ray. A parallel ray gives false with enter 0; a plane
  // behind the origin gives false with the (negative) distance behind.
  bool Raycast(const Ray& ray, float& enter) const;
};

class Collider;

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
};

class Collider : public Component {
 public:
  ~Collider() override;
  // Hit test against this collider alone, within maxDistance along the ray.
  virtual bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const = 0;

  static const std::vector<Collider*>& All();
  void OnEnable() override;
  void OnDisable() override;

 private:
  int registryIndex_ = -1;
};

// A box in the object's local space (it turns and scales with the transform).
class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(const glm::vec3& boxCenter, const glm::vec3& boxSize) : center(boxCenter), size(boxSize) {}
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
};

class Physics {
 public:
  // The nearest live collider along the ray; a ray starting inside a box hits
  // it where it leaves.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e30f);
};

// Slab test of a ray against an axis-aligned box; distances along the ray to
// where it enters and leaves. False when it misses or the box lies behind.
bool IntersectRayAabb(const Ray& ray, const glm::vec3& min, const glm::vec3& max, float& enter, float& exit);

}  // namespace engine
