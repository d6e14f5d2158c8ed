#include "engine/ui/pointer_to_ui.h"

#include "engine/input/input_system.h"
#include "engine/ui/event_system.h"

namespace engine {

void PointerToUi::Update() {
  const InputSystem* input = input_ ? input_ : InputSystem::Current();
  EventSystem* events = EventSystem::current();
  if (!input || !events) return;
  glm::vec2 position = input->pointerScreenPosition();
  // Only moves are passed on, so a pointer at rest leaves hover state alone.
  if (position != last_) events->SetPointerPosition(position);
  last_ = position;
  if (input->GetPointerButtonDown(0)) events->PointerDown(0);
  if (input->GetPointerButtonUp(0)) events->PointerUp(0);
}

}  // namespace engine
