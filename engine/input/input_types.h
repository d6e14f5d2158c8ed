#pragma once
// Cheap shared types of the input layer: controller kinds, hardware types and the
// record of one connected controller.

#include <cstdint>
#include <string>

namespace engine {

// Kind of a controller as callers read it; touch counts as the mouse.
enum class ControllerKind : std::uint8_t { Keyboard = 0, Mouse = 1, Joystick = 2, Custom = 20 };

// Hardware type of a game controller as the device layer reports it. Which of
// these the game treats as which controller family is the game's rule.
enum class ControllerHardwareType : std::uint8_t {
  Unknown = 0,
  Xbox360 = 1,
  XboxOne = 2,
  PS3 = 3,
  PS4 = 4,
  PS5 = 5,
  SwitchPro = 6,
  SwitchLeft = 7,   // one half of a split pad
  SwitchRight = 8,
  SwitchPair = 9,
  Virtual = 10,
  Other = 11,  // a known type the game has no family for
};

// One controller of the player. The keyboard and the mouse always exist (id 0);
// joysticks carry the device layer's instance id.
struct Controller {
  ControllerKind kind = ControllerKind::Keyboard;
  int id = 0;
  std::string name;
  ControllerHardwareType hardwareType = ControllerHardwareType::Unknown;
  bool supportsVibration = false;
  int vibrationMotorCount = 0;
};

inline bool SameController(const Controller& a, const Controller& b) { return a.kind == b.kind && a.id == b.id; }

const char* ControllerKindName(ControllerKind kind);

}  // namespace engine
