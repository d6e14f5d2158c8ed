/*
 * Finds the world object under the pointer by casting a ray from the main camera.
 */
#include "engine/ui/physics_raycaster.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/physics.h"

namespace engine {

GameObject* PhysicsRaycaster::Raycast(glm::vec2 screenPoint) {
  Camera* camera = Camera::main();
  if (!camera) return nullptr;
  const Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0.0f});
  RaycastHit hit;
  // The far plane bounds the cast, so colliders beyond the camera's view range are not hit.
  if (!Physics::Raycast(ray, hit, camera->farClipPlane)) return nullptr;
  return hit.collider ? &hit.collider->gameObject() : nullptr;
}

PhysicsRaycaster& PhysicsRaycaster::Shared() {
  static PhysicsRaycaster raycaster;
  return raycaster;
}

}  // namespace engine
