#pragma once
// Device elements that can be bound to actions: keyboard keys, pointer buttons,
// pointer motion, pad buttons and pad stick or trigger directions.
//
// Every element has a stable identifier (used in map files and the user mapping
// data) and a display name per controller hardware type, spelled the way the
// game's glyph tables key them ("Left Stick Up", "Cross", "ZR", "ESC").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/input_types.h"

namespace engine {

// Keyboard keys by their USB usage numbers (the device layer's scancodes use the
// same numbers, so the backend converts by value).
enum class Key : std::uint16_t {
  Unknown = 0,
  A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
  Return = 40, Escape, Backspace, Tab, Space, Minus, Equals, LeftBracket, RightBracket, Backslash,
  Semicolon = 51, Apostrophe, BackQuote, Comma, Period, Slash, CapsLock,
  F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  PrintScreen = 70, ScrollLock, Pause, Insert, Home, PageUp, Delete, End, PageDown,
  RightArrow = 79, LeftArrow, DownArrow, UpArrow,
  NumLock = 83, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
  Keypad1 = 89, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, Keypad0,
  KeypadPeriod = 99,
  Application = 101,
  KeypadEquals = 103,
  Clear = 156,
  KeypadClear = 216,
  LeftControl = 224, LeftShift, LeftAlt, LeftCommand, RightControl, RightShift, RightAlt, RightCommand,
};
inline constexpr int kKeyCodeCount = 512;

// Pad buttons, in the device layer's order.
enum class PadButton : std::uint8_t {
  A = 0, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DPadUp, DPadDown, DPadLeft, DPadRight, Misc, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad,
};
inline constexpr int kPadButtonCount = 21;

// Raw pad axes, in the device layer's order; sticks run -1..1 (y grows downward),
// triggers 0..1.
enum class PadAxis : std::uint8_t { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadAxisCount = 6;

// One direction of an axis, the bindable half of it.
enum class PadDirection : std::uint8_t {
  LeftStickUp = 0, LeftStickDown, LeftStickLeft, LeftStickRight,
  RightStickUp, RightStickDown, RightStickLeft, RightStickRight,
  LeftTrigger, RightTrigger,
};
inline constexpr int kPadDirectionCount = 10;

struct PadDirectionAxis {
  PadAxis axis;
  float sign;  // +1 or -1: which half of the axis
};
PadDirectionAxis AxisOf(PadDirection direction);

// Pointer buttons as callers number them: 0 primary (also a touch), 1 secondary, 2 middle.
inline constexpr int kPointerButtonCount = 5;

enum class ElementKind : std::uint8_t { Key, PointerButton, PointerMotion, PadButton, PadDirection };

struct InputElement {
  ElementKind kind = ElementKind::Key;
  std::uint16_t code = 0;

  static InputElement FromKey(Key key) { return {ElementKind::Key, static_cast<std::uint16_t>(key)}; }
  static InputElement FromPointerButton(int button) {
    return {ElementKind::PointerButton, static_cast<std::uint16_t>(button)};
  }
  static InputElement PointerMotion() { return {ElementKind::PointerMotion, 0}; }
  static InputElement FromPadButton(PadButton b) { return {ElementKind::PadButton, static_cast<std::uint16_t>(b)}; }
  static InputElement FromPadDirection(PadDirection d) {
    return {ElementKind::PadDirection, static_cast<std::uint16_t>(d)};
  }

  friend bool operator==(const InputElement&, const InputElement&) = default;
};

// The controller kind whose maps can hold this element.
ControllerKind ControllerKindOf(ElementKind kind);

// Stable identifier used in data files ("W", "Left Mouse Button", "D-Pad Up").
std::string ElementIdentifier(InputElement element);
// Reads an identifier back for a controller kind (case-insensitive); nullopt when
// the name is no element of that kind.
std::optional<InputElement> ParseElement(ControllerKind kind, std::string_view identifier);

// Display name as the glyph tables key it, for the hardware type of the pad the
// element belongs to (keys and pointer elements ignore the type).
std::string ElementName(InputElement element, ControllerHardwareType hardwareType = ControllerHardwareType::Unknown);

}  // namespace engine
