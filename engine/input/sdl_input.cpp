/*
 * Translates SDL events into calls on the InputSystem, which queues them until its next Update.
 * Pads enter pads_ through Open, at construction or when SDL announces a device, and leave through
 * Close; button and axis input for an id not in that map is dropped. Axis values from events and
 * from Poll both pass through Axis, whose cached copy tells Poll what has already been reported.
 * Rumble runs the other way, from the system to the SDL handle in pads_. The InputSystem must
 * outlive this object, because the destructor still calls it.
 */
#include "engine/input/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Input";

// Scancodes are USB usage numbers, like Key.
static_assert(static_cast<int>(Key::A) == SDL_SCANCODE_A);
static_assert(static_cast<int>(Key::Escape) == SDL_SCANCODE_ESCAPE);
static_assert(static_cast<int>(Key::UpArrow) == SDL_SCANCODE_UP);
static_assert(static_cast<int>(Key::KeypadClear) == SDL_SCANCODE_KP_CLEAR);
static_assert(static_cast<int>(Key::RightCommand) == SDL_SCANCODE_RGUI);
static_assert(kKeyCodeCount == SDL_NUM_SCANCODES);
// Button and axis numbers from SDL are cast straight to these enums, so both numberings must
// agree; each assert checks a single value.
static_assert(static_cast<int>(PadButton::Touchpad) == SDL_CONTROLLER_BUTTON_TOUCHPAD);
static_assert(static_cast<int>(PadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

int PointerButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// The negative side reaches -32768, which divides to just below -1, so the clamp is needed there;
// 16384 gives about 0.5.
float AxisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

ControllerHardwareType SdlInput::HardwareTypeOf(SDL_GameControllerType type) {
  switch (type) {
    case SDL_CONTROLLER_TYPE_XBOX360: return ControllerHardwareType::Xbox360;
    case SDL_CONTROLLER_TYPE_XBOXONE: return ControllerHardwareType::XboxOne;
    case SDL_CONTROLLER_TYPE_PS3: return ControllerHardwareType::PS3;
    case SDL_CONTROLLER_TYPE_PS4: return ControllerHardwareType::PS4;
    case SDL_CONTROLLER_TYPE_PS5: return ControllerHardwareType::PS5;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO: return ControllerHardwareType::SwitchPro;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT: return ControllerHardwareType::SwitchLeft;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT: return ControllerHardwareType::SwitchRight;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return ControllerHardwareType::SwitchPair;
    case SDL_CONTROLLER_TYPE_VIRTUAL: return ControllerHardwareType::Virtual;
    case SDL_CONTROLLER_TYPE_UNKNOWN: return ControllerHardwareType::Unknown;
    default: return ControllerHardwareType::Other;
  }
}

SdlInput::SdlInput(InputSystem& system) : system_(system) {
  // A failure costs only the pads: HandleEvent still serves keyboard, mouse and touch, and
  // started_ stays false so the destructor does not quit a subsystem it never started.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Error(kTag, std::string("Game controllers unavailable: ") + SDL_GetError());
  } else {
    started_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
  }
  system_.SetRumbleOutput(this);
}

SdlInput::~SdlInput() {
  // Detached first, so the system keeps no pointer to a dying object. Handles are closed before
  // the subsystem that owns them quits.
  system_.SetRumbleOutput(nullptr);
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::SetWindowSize(int width, int height) {
  windowWidth_ = std::max(width, 1);
  windowHeight_ = std::max(height, 1);
}

// Takes SDL's device index, which is only good for opening; everything afterwards uses the
// instance id, which stays fixed while the pad is connected.
void SdlInput::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    Log::Warning(kTag, std::string("Could not open a game controller: ") + SDL_GetError());
    return;
  }
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  // SDL also announces the pads that were present when we enumerated them.
  if (pads_.count(id)) {
    // SDL counts opens of the same device, so this gives back only the extra reference and the
    // handle in pads_ stays valid.
    SDL_GameControllerClose(controller);
    return;
  }
  // The cached axes start at zero, so a pad connected with a stick already deflected is reported
  // by the next Poll.
  pads_[id].controller = controller;
  Controller info;
  info.kind = ControllerKind::Joystick;
  info.id = id;
  const char* name = SDL_GameControllerName(controller);
  info.name = name ? name : "Controller";
  info.hardwareType = HardwareTypeOf(SDL_GameControllerGetType(controller));
  info.supportsVibration = SDL_GameControllerHasRumble(controller) == SDL_TRUE;
  info.vibrationMotorCount = info.supportsVibration ? 2 : 0;
  system_.OnJoystickConnected(std::move(info));
}

void SdlInput::Close(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  system_.OnJoystickDisconnected(id);
}

// Storing the value before passing it on keeps Poll from sending the same position again.
void SdlInput::Axis(SDL_JoystickID id, int axis, float value) {
  auto it = pads_.find(id);
  if (it == pads_.end() || axis < 0 || axis >= kPadAxisCount) return;
  it->second.axes[axis] = value;
  system_.OnPadAxis(id, static_cast<PadAxis>(axis), value);
}

glm::vec2 SdlInput::TouchPosition(const SDL_TouchFingerEvent& finger) const {
  // SDL gives finger positions as fractions of the window: 0.25 across a window 800 points wide
  // becomes 200. The stored size remains in use if the window lookup fails.
  int w = windowWidth_, h = windowHeight_;
  if (SDL_Window* window = finger.windowID ? SDL_GetWindowFromID(finger.windowID) : nullptr)
    SDL_GetWindowSize(window, &w, &h);
  return {finger.x * static_cast<float>(w), finger.y * static_cast<float>(h)};
}

bool SdlInput::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) return true;
      int code = event.key.keysym.scancode;
      // Scancode 0 is SDL's unknown key; the upper bound keeps the cast within Key's range.
      if (code > 0 && code < kKeyCodeCount) system_.OnKey(static_cast<Key>(code), event.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events too; the copies SDL makes of them would count twice.
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      int button = PointerButtonOf(event.button.button);
      if (button < 0) return true;
      // Placed before the button event, so the click lands where SDL saw it without counting as
      // pointer motion.
      system_.OnPointerPlaced({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      system_.OnPointerButton(button, event.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      system_.OnPointerMoved({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
      return true;
    case SDL_FINGERDOWN:
      // The first finger is the pointer; more fingers are not used.
      if (fingerDown_) return true;
      fingerDown_ = true;
      finger_ = event.tfinger.fingerId;
      system_.OnPointerPlaced(TouchPosition(event.tfinger));
      system_.OnPointerButton(0, true);
      return true;
    case SDL_FINGERMOTION:
      if (fingerDown_ && event.tfinger.fingerId == finger_) system_.OnPointerMoved(TouchPosition(event.tfinger));
      return true;
    case SDL_FINGERUP:
      // Lifting another finger must not release the button. Fingers still down do not take over
      // afterwards; the next new touch does.
      if (!fingerDown_ || event.tfinger.fingerId != finger_) return true;
      fingerDown_ = false;
      system_.OnPointerPlaced(TouchPosition(event.tfinger));
      system_.OnPointerButton(0, false);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index, while in the removed event below it is an instance id, so
      // the two are not interchangeable.
      Open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (pads_.count(event.cbutton.which) && event.cbutton.button < kPadButtonCount)
        system_.OnPadButton(event.cbutton.which, static_cast<PadButton>(event.cbutton.button),
                            event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      Axis(event.caxis.which, event.caxis.axis, AxisValue(event.caxis.value));
      return true;
    default:
      return false;
  }
}

void SdlInput::Poll() {
  for (auto& [id, pad] : pads_) {
    for (int axis = 0; axis < kPadAxisCount; ++axis) {
      // Uses the same conversion as the axis events, so an unchanged raw reading compares exactly
      // equal to the cached float.
      float value = AxisValue(SDL_GameControllerGetAxis(pad.controller, static_cast<SDL_GameControllerAxis>(axis)));
      // Only changes: a trigger resting past the dead zone must not claim the player every frame.
      if (value != pad.axes[axis]) Axis(id, axis, value);
    }
  }
}

void SdlInput::SetRumble(int joystickId, float lowFrequency, float highFrequency, float seconds) {
  auto it = pads_.find(joystickId);
  // Close forgets a pad at once but its disconnection waits in the system's queue, so a request
  // for a pad already gone can still arrive.
  if (it == pads_.end()) return;
  // Clamping first keeps the result within 16 bits: 0.5 becomes 32768, and anything above 1
  // becomes 65535.
  auto level = [](float v) { return static_cast<Uint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
  // SDL wants whole milliseconds, so 0.25 seconds becomes 250; a negative time becomes 0 instead
  // of wrapping to a huge unsigned duration.
  auto ms = static_cast<Uint32>(std::lround(std::max(seconds, 0.0f) * 1000.0f));
  if (SDL_GameControllerRumble(it->second.controller, level(lowFrequency), level(highFrequency), ms) != 0)
    Log::Warning(kTag, std::string("Rumble failed: ") + SDL_GetError());
}

}  // namespace engine
