#pragma once
// Hands the input system's pointer to the UI's event system each frame: its
// position in drawable pixels from the bottom left (what the UI takes; the
// device layer counts window points from the top left) and the primary
// button's presses and releases. The window, the game's scenes and the test
// harness all place this one component, so a scripted touch reaches the same
// buttons a finger does.

#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace engine {

class InputSystem;

class PointerToUi : public Component {
 public:
  // Reads the live input system (InputSystem::Current()).
  PointerToUi() = default;
  explicit PointerToUi(const InputSystem& input) : input_(&input) {}

  void Update() override;

 private:
  const InputSystem* input_ = nullptr;
  glm::vec2 last_{-1.0f};
};

}  // namespace engine
