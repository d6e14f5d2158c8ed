#pragma once
// Cheap shared types of game input: controller kinds and families, rumble
// levels, the button event owners receive, and the owner and listener
// interfaces of the dispatcher (input_manager.h).

#include <cstdint>
#include <string>

#include "engine/input/input_system.h"
#include "engine/input/input_types.h"

namespace GameInput {

// Keyboard 0, Mouse 1 (a touch counts as the mouse), Joystick 2, Custom 20.
using ControllerKind = engine::ControllerKind;

// The controller family that picks glyphs and tutorial texts.
enum class PlatformControllerType : std::uint8_t {
  KBM = 0,
  XBox = 1,
  Playstation = 2,
  Switch = 3,
  MouseOnly = 4,
  Unknown = 5,
  Mobile = 6,
};

enum class VibrationLevel : std::uint8_t { Small = 0, Medium = 1, Large = 2 };

// One press or release as the dispatcher hands it to the owner on top.
struct InputButtonEvent {
  InputButtonEvent() = default;
  explicit InputButtonEvent(const engine::InputActionEvent& event)
      : actionId(event.actionId), actionName(event.actionName), controller(event.controller) {}

  int actionId = 0;  // an InputActionId
  std::string actionName;
  engine::Controller controller;  // what caused it
};

// An input owner: while on top of the dispatcher's stack it receives every
// press and release. The calls come from the engine's input step, before
// every Update of the frame; an owner may take or release control inside them.
class IInputHandler {
 public:
  virtual ~IInputHandler() = default;
  virtual void OnInputButtonDown(const InputButtonEvent& event) = 0;
  virtual void OnInputButtonUp(const InputButtonEvent& event) = 0;
  // Another owner went on top of this one, or this one released control.
  virtual void OnControlLost() = 0;
  // This owner is on top now.
  virtual void OnControlGained() = 0;
};

// Sees every delivered press and release without owning input.
class IInputListener {
 public:
  virtual ~IInputListener() = default;
  virtual void OnInputButtonDown(int actionId) = 0;
  virtual void OnInputButtonUp(int actionId) = 0;
};

}  // namespace GameInput
