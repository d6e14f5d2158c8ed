#pragma once
// DMInput::WorldSelectInputManager: the input owner of the world-select
// screen. It takes control when the screen's object is enabled, once no
// automatic move on to the next world is queued and unless the outro
// cinematic plays, maps button actions to world and stage selection, and
// publishes in hasControl whether it holds input (the stage buttons of the
// donut box read it before they react to the pointer).
//
// Enabled and disabled by the engine with the screen's object; presses arrive
// in the engine's input step. Main thread only.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "input/input_types.h"

namespace DMInput {

class WorldSelectInputManager : public engine::Component, public GameInput::IInputHandler {
 public:
  // True from OnControlGained until OnControlLost.
  static inline bool hasControl = false;

  void OnEnable() override;
  void OnDisable() override;

  void OnInputButtonDown(const GameInput::InputButtonEvent& event) override;
  void OnInputButtonUp(const GameInput::InputButtonEvent&) override {}
  void OnControlGained() override;
  void OnControlLost() override;

  static void ResetForTests() { hasControl = false; }

 private:
  engine::Routine TakeControlWhenReady();
};

}  // namespace DMInput
