#pragma once
// SDL2 devices for the action layer. The window owner hands every SDL event of
// the frame to HandleEvent and calls Poll once before the input step; this
// class opens and closes game controllers as they come and go, turns touches
// into the primary pointer button, ignores the system's key repeat and drives
// the pads' two rumble motors.

#include <array>
#include <map>

#include <SDL.h>

#include "engine/input/input_system.h"

namespace engine {

class SdlInput : public RumbleOutput {
 public:
  // Starts SDL's game controller subsystem (its own reference to it) and opens
  // the pads already plugged in.
  explicit SdlInput(InputSystem& system);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // True when the event was an input event (taken or deliberately ignored).
  bool HandleEvent(const SDL_Event& event);
  // Reads the open pads' axes and passes on what changed since the last events.
  void Poll();
  // Touch positions are normalised by SDL; used when the event names no window.
  void SetWindowSize(int width, int height);

  void SetRumble(int joystickId, float lowFrequency, float highFrequency, float seconds) override;

  static ControllerHardwareType HardwareTypeOf(SDL_GameControllerType type);

 private:
  struct OpenPad {
    SDL_GameController* controller = nullptr;
    std::array<float, kPadAxisCount> axes{};
  };
  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);
  glm::vec2 TouchPosition(const SDL_TouchFingerEvent& finger) const;
  void Axis(SDL_JoystickID id, int axis, float value);

  InputSystem& system_;
  bool started_ = false;
  std::map<SDL_JoystickID, OpenPad> pads_;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  int windowWidth_ = 1;
  int windowHeight_ = 1;
};

}  // namespace engine
