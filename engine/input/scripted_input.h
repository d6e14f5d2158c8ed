#pragma once
// A device backend driven by code: tests (and headless scenarios) press keys,
// click, move the pointer, plug pads in and out and read back rumble requests,
// with no hardware and no window.

#include <string>
#include <vector>

#include "engine/input/input_system.h"

namespace engine {

class ScriptedInput : public RumbleOutput {
 public:
  struct RumbleRequest {
    int joystickId;
    float lowFrequency;
    float highFrequency;
    float seconds;
  };

  explicit ScriptedInput(InputSystem& system);
  ~ScriptedInput() override;

  void PressKey(Key key) { system_.OnKey(key, true); }
  void ReleaseKey(Key key) { system_.OnKey(key, false); }
  void PressPointer(int button = 0) { system_.OnPointerButton(button, true); }
  void ReleasePointer(int button = 0) { system_.OnPointerButton(button, false); }
  void MovePointer(float x, float y) { system_.OnPointerMoved({x, y}); }
  // A touch is the primary pointer button at the finger.
  void Touch(float x, float y);
  void Lift() { ReleasePointer(0); }

  // Returns the new pad's id.
  int ConnectPad(std::string name, ControllerHardwareType type = ControllerHardwareType::XboxOne, int motors = 2);
  void DisconnectPad(int id) { system_.OnJoystickDisconnected(id); }
  void PressPad(int id, PadButton button) { system_.OnPadButton(id, button, true); }
  void ReleasePad(int id, PadButton button) { system_.OnPadButton(id, button, false); }
  void MoveAxis(int id, PadAxis axis, float value) { system_.OnPadAxis(id, axis, value); }

  // One input step of a 60 Hz frame.
  void Step(float seconds = 1.0f / 60.0f) { system_.Update(seconds); }

  void SetRumble(int joystickId, float lowFrequency, float highFrequency, float seconds) override {
    rumble.push_back({joystickId, lowFrequency, highFrequency, seconds});
  }
  std::vector<RumbleRequest> rumble;

 private:
  InputSystem& system_;
  int nextPadId_ = 100;
};

}  // namespace engine
