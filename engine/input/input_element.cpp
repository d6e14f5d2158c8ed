/*
 * Translates between device elements and text. ElementIdentifier and ParseElement use one set of
 * names that maps are written in, while ElementName gives the label to show for a particular pad
 * type. Pad and pointer names sit in arrays indexed by element code, so their order has to follow
 * the enums. Key names are computed by KeyNameOf, and parsing a key searches by generating those
 * same names.
 */
#include "engine/input/input_element.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {

// Appending rather than prefixing: g++ 12 warns falsely (-Wrestrict) on "text" + std::string.
std::string Numbered(const char* prefix, int number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

// Pairs a key with its name, so the table can be in any order, unlike the pad arrays, which are
// indexed by code.
struct KeyName {
  Key key;
  const char* name;
};

// Names as the keyboard glyph table keys them; unlisted keys read "Key <number>".
constexpr KeyName kKeyNames[] = {
    {Key::Return, "Return"}, {Key::Escape, "ESC"}, {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"},
    {Key::Space, "Space"}, {Key::Minus, "-"}, {Key::Equals, "="}, {Key::LeftBracket, "["},
    {Key::RightBracket, "]"}, {Key::Backslash, "\\"}, {Key::Semicolon, ";"}, {Key::Apostrophe, "'"},
    {Key::BackQuote, "Back Quote"}, {Key::Comma, ","}, {Key::Period, "."}, {Key::Slash, "/"},
    {Key::CapsLock, "Caps Lock"}, {Key::PrintScreen, "Print Screen"}, {Key::ScrollLock, "Scroll Lock"},
    {Key::Pause, "Pause"}, {Key::Insert, "Insert"}, {Key::Home, "Home"}, {Key::PageUp, "Page Up"},
    {Key::Delete, "Delete"}, {Key::End, "End"}, {Key::PageDown, "Page Down"},
    {Key::RightArrow, "Right Arrow"}, {Key::LeftArrow, "Left Arrow"}, {Key::DownArrow, "Down Arrow"},
    {Key::UpArrow, "Up Arrow"}, {Key::NumLock, "Num Lock"}, {Key::KeypadDivide, "Keypad /"},
    {Key::KeypadMultiply, "Keypad *"}, {Key::KeypadMinus, "Keypad -"}, {Key::KeypadPlus, "Keypad +"},
    {Key::KeypadEnter, "Keypad Enter"}, {Key::KeypadPeriod, "Keypad ."}, {Key::KeypadEquals, "Keypad ="},
    {Key::Application, "Application"}, {Key::Clear, "Clear"}, {Key::KeypadClear, "Keypad Clear"},
    {Key::LeftControl, "Left Control"}, {Key::LeftShift, "Left Shift"}, {Key::LeftAlt, "Left Alt"},
    {Key::LeftCommand, "Left Command"}, {Key::RightControl, "Right Control"},
    {Key::RightShift, "Right Shift"}, {Key::RightAlt, "Right Alt"}, {Key::RightCommand, "Right Command"},
};

// Tries the letter, digit, function and keypad ranges first, then the table, then a numbered
// fallback. The range arithmetic relies on the codes within each range being consecutive.
std::string KeyNameOf(std::uint16_t code) {
  if (code >= static_cast<std::uint16_t>(Key::A) && code <= static_cast<std::uint16_t>(Key::Z))
    return std::string(1, static_cast<char>('A' + code - static_cast<std::uint16_t>(Key::A)));
  // The digit row runs from Num1 to Num0, with zero last. Offset 0 gives (0 + 1) % 10 = 1, and
  // offset 9 gives 10 % 10 = 0. The keypad digits below follow the same order.
  if (code >= static_cast<std::uint16_t>(Key::Num1) && code <= static_cast<std::uint16_t>(Key::Num0))
    return std::to_string((code - static_cast<std::uint16_t>(Key::Num1) + 1) % 10);
  if (code >= static_cast<std::uint16_t>(Key::F1) && code <= static_cast<std::uint16_t>(Key::F12))
    return Numbered("F", code - static_cast<std::uint16_t>(Key::F1) + 1);
  if (code >= static_cast<std::uint16_t>(Key::Keypad1) && code <= static_cast<std::uint16_t>(Key::Keypad0))
    return Numbered("Keypad ", (code - static_cast<std::uint16_t>(Key::Keypad1) + 1) % 10);
  for (const KeyName& k : kKeyNames)
    if (static_cast<std::uint16_t>(k.key) == code) return k.name;
  // Gives every remaining code a name of its own, such as "Key 200" for code 200 if it is
  // unlisted, so ParseElement can find it again.
  return Numbered("Key ", code);
}

// Indexed by PadButton value. These are the names ParseElement accepts, so renaming one makes
// existing map records that use it fail to parse. Leaving an entry out would still compile, but
// the last slot would become a null pointer.
constexpr std::array<const char*, kPadButtonCount> kPadButtonIds = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "Left Stick Button", "Right Stick Button",
    "Left Shoulder", "Right Shoulder", "D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right",
    "Misc", "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4", "Touchpad"};

// Indexed by PadDirection value; each half of a stick axis has its own entry, so up and down can
// be bound to different actions.
constexpr std::array<const char*, kPadDirectionCount> kPadDirectionIds = {
    "Left Stick Up", "Left Stick Down", "Left Stick Left", "Left Stick Right",
    "Right Stick Up", "Right Stick Down", "Right Stick Left", "Right Stick Right",
    "Left Trigger", "Right Trigger"};

// Indexed from 0 while the labels count from 1: index 3 is "Mouse Button 4".
constexpr std::array<const char*, kPointerButtonCount> kPointerButtonIds = {
    "Left Mouse Button", "Right Mouse Button", "Middle Mouse Button", "Mouse Button 4", "Mouse Button 5"};

constexpr const char* kPointerMotionId = "Mouse Move";

enum class NameStyle { Generic, PlayStation, Switch };

// Types not listed here fall to Generic, so a new hardware type works without a change but shows
// the generic labels.
NameStyle StyleOf(ControllerHardwareType type) {
  switch (type) {
    case ControllerHardwareType::PS3:
    case ControllerHardwareType::PS4:
    case ControllerHardwareType::PS5:
      return NameStyle::PlayStation;
    case ControllerHardwareType::SwitchPro:
    case ControllerHardwareType::SwitchLeft:
    case ControllerHardwareType::SwitchRight:
    case ControllerHardwareType::SwitchPair:
      return NameStyle::Switch;
    default:
      return NameStyle::Generic;
  }
}

// The pads' own labels; the generic set serves every other type.
constexpr std::array<const char*, kPadButtonCount> kGenericButtonNames = {
    "A", "B", "X", "Y", "View", "Guide", "Menu", "Left Stick Button", "Right Stick Button",
    "Left Bumper", "Right Bumper", "D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right",
    "Share", "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4", "Touchpad"};
// Uses the same indexes as kPadButtonIds: index 0 is "A" in a map record and "Cross" on screen.
constexpr std::array<const char*, kPadButtonCount> kPlayStationButtonNames = {
    "Cross", "Circle", "Square", "Triangle", "SHARE button", "Home button", "OPTIONS button", "L3", "R3",
    "L1", "R1", "D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right",
    "Mute button", "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4", "Touchpad"};
// The device layer reports these pads by their printed labels, so A is the east button.
constexpr std::array<const char*, kPadButtonCount> kSwitchButtonNames = {
    "A", "B", "X", "Y", "Minus", "Home", "Menu", "Left Stick Button", "Right Stick Button",
    "L", "R", "+Control Pad Up", "+Control Pad Down", "+Control Pad Left", "+Control Pad Right",
    "Capture", "Paddle 1", "Paddle 2", "Paddle 3", "Paddle 4", "Touchpad"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char can hold for non-ASCII bytes.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

const char* ControllerKindName(ControllerKind kind) {
  switch (kind) {
    case ControllerKind::Keyboard: return "Keyboard";
    case ControllerKind::Mouse: return "Mouse";
    case ControllerKind::Joystick: return "Joystick";
    case ControllerKind::Custom: return "Custom";
  }
  // Reached when the value is none of the enumerators, for example after a cast from an integer.
  return "Unknown";
}

// Splits a direction into an axis and the sign that counts as pressed. Vertical axes grow
// downwards, so up is -1: a LeftY reading of -0.8 is a push of 0.8 towards LeftStickUp and none
// towards LeftStickDown. Triggers use just the positive side.
PadDirectionAxis AxisOf(PadDirection direction) {
  switch (direction) {
    case PadDirection::LeftStickUp: return {PadAxis::LeftY, -1.0f};
    case PadDirection::LeftStickDown: return {PadAxis::LeftY, 1.0f};
    case PadDirection::LeftStickLeft: return {PadAxis::LeftX, -1.0f};
    case PadDirection::LeftStickRight: return {PadAxis::LeftX, 1.0f};
    case PadDirection::RightStickUp: return {PadAxis::RightY, -1.0f};
    case PadDirection::RightStickDown: return {PadAxis::RightY, 1.0f};
    case PadDirection::RightStickLeft: return {PadAxis::RightX, -1.0f};
    case PadDirection::RightStickRight: return {PadAxis::RightX, 1.0f};
    case PadDirection::LeftTrigger: return {PadAxis::LeftTrigger, 1.0f};
    case PadDirection::RightTrigger: return {PadAxis::RightTrigger, 1.0f};
  }
  return {PadAxis::LeftX, 1.0f};
}

// Several element kinds share a controller: buttons and motion both belong to the mouse, pad
// buttons and directions both to the joystick. Any other value maps to Custom, for which
// ParseElement has no elements.
ControllerKind ControllerKindOf(ElementKind kind) {
  switch (kind) {
    case ElementKind::Key: return ControllerKind::Keyboard;
    case ElementKind::PointerButton:
    case ElementKind::PointerMotion: return ControllerKind::Mouse;
    case ElementKind::PadButton:
    case ElementKind::PadDirection: return ControllerKind::Joystick;
  }
  return ControllerKind::Custom;
}

std::string ElementIdentifier(InputElement element) {
  switch (element.kind) {
    case ElementKind::Key: return KeyNameOf(element.code);
    case ElementKind::PointerButton:
      // The bounds check keeps an unexpected code from reading past the array. The fallback adds 1
      // to continue the table's numbering.
      return element.code < kPointerButtonCount ? kPointerButtonIds[element.code]
                                                : Numbered("Mouse Button ", element.code + 1);
    case ElementKind::PointerMotion: return kPointerMotionId;
    case ElementKind::PadButton:
      return element.code < kPadButtonCount ? kPadButtonIds[element.code] : Numbered("Button ", element.code);
    case ElementKind::PadDirection:
      return element.code < kPadDirectionCount ? kPadDirectionIds[element.code]
                                               : Numbered("Axis ", element.code);
  }
  return {};
}

// Reverses ElementIdentifier within one controller kind, ignoring case, and returns nullopt when
// no name matches. For the mouse and joystick just the table names are searched, not the numbered
// fallbacks.
std::optional<InputElement> ParseElement(ControllerKind kind, std::string_view identifier) {
  switch (kind) {
    case ControllerKind::Keyboard:
      // Builds the name of each code until one matches, so a lookup can create a string for every
      // key; that suits loading better than per-frame use. Code 0 is skipped, so "Key 0" is not
      // accepted.
      for (int code = 1; code < kKeyCodeCount; ++code) {
        // Unnamed codes only round-trip through their "Key <n>" form, which is fine.
        if (EqualsIgnoreCase(KeyNameOf(static_cast<std::uint16_t>(code)), identifier))
          return InputElement{ElementKind::Key, static_cast<std::uint16_t>(code)};
      }
      return std::nullopt;
    case ControllerKind::Mouse:
      if (EqualsIgnoreCase(identifier, kPointerMotionId)) return InputElement::PointerMotion();
      for (int i = 0; i < kPointerButtonCount; ++i)
        if (EqualsIgnoreCase(identifier, kPointerButtonIds[i])) return InputElement::FromPointerButton(i);
      return std::nullopt;
    case ControllerKind::Joystick:
      // Buttons are tried before directions. The two tables share no name, so the order does not
      // affect the result.
      for (int i = 0; i < kPadButtonCount; ++i)
        if (EqualsIgnoreCase(identifier, kPadButtonIds[i]))
          return InputElement::FromPadButton(static_cast<PadButton>(i));
      for (int i = 0; i < kPadDirectionCount; ++i)
        if (EqualsIgnoreCase(identifier, kPadDirectionIds[i]))
          return InputElement::FromPadDirection(static_cast<PadDirection>(i));
      return std::nullopt;
    case ControllerKind::Custom:
      return std::nullopt;
  }
  return std::nullopt;
}

// Gives text for display, not for storage: pad button 4 reads "View" on a generic pad, but
// ParseElement knows it as "Back".
std::string ElementName(InputElement element, ControllerHardwareType hardwareType) {
  NameStyle style = StyleOf(hardwareType);
  // The code is checked before it indexes the label arrays; a button beyond them gets its numbered
  // identifier at the end.
  if (element.kind == ElementKind::PadButton && element.code < kPadButtonCount) {
    switch (style) {
      case NameStyle::PlayStation: return kPlayStationButtonNames[element.code];
      case NameStyle::Switch: return kSwitchButtonNames[element.code];
      case NameStyle::Generic: return kGenericButtonNames[element.code];
    }
  }
  // Among the directions, the triggers alone have labels that vary by pad. Stick directions fall
  // through to their identifiers, as do keys and mouse elements.
  if (element.kind == ElementKind::PadDirection) {
    auto direction = static_cast<PadDirection>(element.code);
    if (direction == PadDirection::LeftTrigger)
      return style == NameStyle::PlayStation ? "L2" : style == NameStyle::Switch ? "ZL" : "Left Trigger";
    if (direction == PadDirection::RightTrigger)
      return style == NameStyle::PlayStation ? "R2" : style == NameStyle::Switch ? "ZR" : "Right Trigger";
  }
  return ElementIdentifier(element);
}

}  // namespace engine
