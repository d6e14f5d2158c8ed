/*
 * Answers picking queries by testing a ray against planes and boxes. Physics::Raycast takes the
 * front of the sorted list that RaycastAll builds by asking the listed colliders in turn; a
 * BoxCollider carries the ray into its local space, runs the slab test there and converts the hit
 * back to world space. Colliders join a shared list when enabled and leave it when disabled or
 * destroyed.
 */
#include "engine/render/physics.h"
#include "engine/render/live_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"

namespace engine {
// The minus sign comes from solving dot(normal, p) + distance = 0 at inPoint: normal (0, 1, 0)
// through (0, 3, 0) stores distance -3.
Plane::Plane(const glm::vec3& inNormal, const glm::vec3& inPoint)
    : normal(glm::normalize(inNormal)), distance(-glm::dot(glm::normalize(inNormal), inPoint)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  float along = glm::dot(ray.direction, normal);
  // Putting origin + t * direction into the plane equation gives t = dist / along. From height 5
  // straight down onto the plane y = 3, dist is -2, along is -1 and enter is 2.
  float dist = -glm::dot(ray.origin, normal) - distance;
  if (std::abs(along) < 1e-6f) {
    enter = 0.0f;
    return false;
  }
  enter = dist / along;
  return enter > 0.0f;
}

bool IntersectRayAabb(const Ray& ray, const glm::vec3& min, const glm::vec3& max, float& enter, float& exit) {
  float t0 = -std::numeric_limits<float>::infinity();
  float t1 = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    float o = ray.origin[axis], d = ray.direction[axis];
    // A ray parallel to this pair of faces would divide by almost zero. It misses unless its
    // origin lies between them, and then this axis sets no limit.
    if (std::abs(d) < 1e-9f) {
      if (o < min[axis] || o > max[axis]) return false;
      continue;
    }
    float a = (min[axis] - o) / d, b = (max[axis] - o) / d;
    // Travelling towards negative coordinates, the ray meets the max face first.
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  if (t1 < 0) return false;
  // Negative when the ray starts inside the box, so callers must be ready to use exit instead.
  enter = t0;
  exit = t1;
  return true;
}

Collider::~Collider() {
  LiveList<Collider>::Remove(registryIndex_);
}

const std::vector<Collider*>& Collider::All() { return LiveList<Collider>::All(); }

void Collider::OnEnable() { LiveList<Collider>::Add(this, registryIndex_); }

void Collider::OnDisable() { LiveList<Collider>::Remove(registryIndex_); }

bool BoxCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // Into the box's local space, where it is axis-aligned; distances are
  // measured back in world space so scaled boxes report true lengths.
  glm::mat4 toWorld = transform().localToWorldMatrix();
  glm::mat4 toLocal = glm::inverse(toWorld);
  glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
  glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
  if (glm::length(d) < 1e-12f) return false;
  // Ray normalises d, so enter and exit count local units: in a box scaled by 2, a world gap of 4
  // reads as 2.
  Ray local(o, d);
  float enter = 0, exit = 0;
  glm::vec3 half = glm::abs(size) * 0.5f;
  if (!IntersectRayAabb(local, center - half, center + half, enter, exit)) return false;
  float t = enter >= 0 ? enter : exit;
  glm::vec3 localPoint = local.GetPoint(t);
  glm::vec3 worldPoint = glm::vec3(toWorld * glm::vec4(localPoint, 1.0f));
  float distance = glm::length(worldPoint - ray.origin);
  if (distance > maxDistance) return false;
  // The face whose slab the point lies on.
  glm::vec3 rel = (localPoint - center) / glm::max(half, glm::vec3(1e-9f));
  // Dividing by half put the faces at -1 and 1, so the largest component names the face: with half
  // (2, 1, 1), the offset (2, 0.5, 0) becomes (1, 0.5, 0) and picks x.
  int axis = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::abs(rel[i]) > std::abs(rel[axis])) axis = i;
  }
  glm::vec3 localNormal(0.0f);
  localNormal[axis] = rel[axis] >= 0 ? 1.0f : -1.0f;
  // The inverse transpose keeps the normal perpendicular to its face under uneven scale.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toWorld)));
  hit.point = worldPoint;
  hit.normal = glm::normalize(normalMatrix * localNormal);
  hit.distance = distance;
  hit.collider = const_cast<BoxCollider*>(this);
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance) {
  std::vector<RaycastHit> hits;
  for (Collider* c : Collider::All()) {
    RaycastHit h;
    if (c->Raycast(ray, h, maxDistance)) hits.push_back(h);
  }
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    // Equal distances fall back to the serial, so the result does not depend on list order.
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->serial() < b.collider->serial();
  });
  return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  auto hits = RaycastAll(ray, maxDistance);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

}  // namespace engine
