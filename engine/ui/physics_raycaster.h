#pragma once
// PhysicsRaycaster: the event system's world raycaster. A pointer that hits
// no UI is cast as a ray from the main camera through the pointer (both in
// screen pixels from the bottom left) against the live colliders; the nearest
// collider's object receives the pointer events. It asks for the main camera
// at every cast, so the hover follows camera moves under a still pointer (the
// event system re-casts each frame).

#include "engine/ui/event_system.h"

namespace engine {

class PhysicsRaycaster : public IWorldRaycaster {
 public:
  GameObject* Raycast(glm::vec2 screenPoint) override;

  // The one raycaster an event system of the game uses; it holds no state.
  static PhysicsRaycaster& Shared();
};

}  // namespace engine
