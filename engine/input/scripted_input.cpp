/*
 * Registers itself as the system's rumble output for its lifetime and turns touches and pad
 * connections into queued input events.
 */
#include "engine/input/scripted_input.h"

namespace engine {

ScriptedInput::ScriptedInput(InputSystem& system) : system_(system) { system_.SetRumbleOutput(this); }

ScriptedInput::~ScriptedInput() { system_.SetRumbleOutput(nullptr); }

void ScriptedInput::Touch(float x, float y) {
  // Placed first, so the queued press follows the finger's position.
  system_.OnPointerPlaced({x, y});
  system_.OnPointerButton(0, true);
}

int ScriptedInput::ConnectPad(std::string name, ControllerHardwareType type, int motors) {
  int id = nextPadId_++;
  system_.OnJoystickConnected({ControllerKind::Joystick, id, std::move(name), type, motors > 0, motors});
  return id;
}

}  // namespace engine
