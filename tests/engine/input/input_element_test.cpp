/*
 * Tests how input elements are turned into text and back, and whether the shipped default maps fit
 * the game's actions. ElementName gives the label for a given controller hardware, while
 * ElementIdentifier and ParseElement form a round trip that does not depend on hardware. The last
 * test builds the action table in code, loads the maps from content into an InputSystem and checks
 * the bindings by action id, so the ids in the table and in the maps must agree.
 */
#include "engine/input/input_element.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

// One row of the name table: the same element may appear in several rows with different hardware
// types and so different names.
struct NameCase {
  InputElement element;
  ControllerHardwareType type;
  const char* name;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// NameCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ElementNameTest : public ::testing::TestWithParam<NameCase> {};

// The comparison is exact, including case and spaces, because the name serves as a lookup key and
// not only as text on screen.
TEST_P(ElementNameTest, NamesAreTheGlyphTablesKeys) {
  EXPECT_EQ(ElementName(GetParam().element, GetParam().type), GetParam().name);
}

using T = ControllerHardwareType;
// These short wrappers keep the rows of the table below readable.
InputElement K(Key k) { return InputElement::FromKey(k); }
InputElement B(PadButton b) { return InputElement::FromPadButton(b); }
InputElement D(PadDirection d) { return InputElement::FromPadDirection(d); }

// Shows where the hardware type matters. LeftShoulder is "L1" on a PS4 pad, "Left Bumper" on Xbox
// One and "L" on a Switch Pro pad, whereas the stick directions listed keep the same kind of name
// on PS4 and Switch. Keys and pointer buttons are listed with the Unknown type.
INSTANTIATE_TEST_SUITE_P(
    Table, ElementNameTest,
    ::testing::Values(
        NameCase{K(Key::Escape), T::Unknown, "ESC"}, NameCase{K(Key::BackQuote), T::Unknown, "Back Quote"},
        NameCase{K(Key::UpArrow), T::Unknown, "Up Arrow"}, NameCase{K(Key::LeftControl), T::Unknown, "Left Control"},
        NameCase{K(Key::CapsLock), T::Unknown, "Caps Lock"}, NameCase{K(Key::PageUp), T::Unknown, "Page Up"},
        NameCase{K(Key::PageDown), T::Unknown, "Page Down"}, NameCase{K(Key::LeftCommand), T::Unknown, "Left Command"},
        NameCase{K(Key::Z), T::Unknown, "Z"}, NameCase{K(Key::Num0), T::Unknown, "0"},
        NameCase{K(Key::Num1), T::Unknown, "1"}, NameCase{K(Key::F12), T::Unknown, "F12"},
        NameCase{K(Key::Keypad0), T::Unknown, "Keypad 0"}, NameCase{K(Key::Backslash), T::Unknown, "\\"},
        NameCase{B(PadButton::A), T::PS4, "Cross"}, NameCase{B(PadButton::B), T::PS5, "Circle"},
        NameCase{B(PadButton::X), T::PS3, "Square"}, NameCase{B(PadButton::Y), T::PS4, "Triangle"},
        NameCase{B(PadButton::LeftShoulder), T::PS4, "L1"}, NameCase{B(PadButton::RightStick), T::PS4, "R3"},
        NameCase{B(PadButton::Start), T::PS5, "OPTIONS button"}, NameCase{D(PadDirection::LeftTrigger), T::PS4, "L2"},
        NameCase{B(PadButton::LeftShoulder), T::XboxOne, "Left Bumper"},
        NameCase{B(PadButton::RightShoulder), T::Xbox360, "Right Bumper"},
        NameCase{D(PadDirection::LeftTrigger), T::XboxOne, "Left Trigger"},
        NameCase{D(PadDirection::RightTrigger), T::Virtual, "Right Trigger"},
        NameCase{B(PadButton::Start), T::XboxOne, "Menu"}, NameCase{B(PadButton::A), T::Unknown, "A"},
        NameCase{B(PadButton::LeftShoulder), T::SwitchPro, "L"}, NameCase{B(PadButton::RightShoulder), T::SwitchPair, "R"},
        NameCase{D(PadDirection::LeftTrigger), T::SwitchPro, "ZL"}, NameCase{D(PadDirection::RightTrigger), T::SwitchLeft, "ZR"},
        NameCase{B(PadButton::DPadUp), T::SwitchPro, "+Control Pad Up"},
        NameCase{B(PadButton::DPadUp), T::PS4, "D-Pad Up"},
        NameCase{D(PadDirection::LeftStickUp), T::PS4, "Left Stick Up"},
        NameCase{D(PadDirection::RightStickLeft), T::SwitchPro, "Right Stick Left"},
        NameCase{B(PadButton::LeftStick), T::XboxOne, "Left Stick Button"},
        NameCase{InputElement::FromPointerButton(0), T::Unknown, "Left Mouse Button"}));

TEST(ElementIdentifierTest, EveryNamedElementReadsBackForItsKindOnly) {
  // Starts at 1, leaving code 0 out of the round trip. Each code from there up to the count needs
  // an identifier of its own, since two codes sharing one could not both read back as themselves.
  for (int code = 1; code < kKeyCodeCount; ++code) {
    // Built directly from the kind and the numeric code, so a code that has no usable identifier
    // is caught here too.
    InputElement key{ElementKind::Key, static_cast<std::uint16_t>(code)};
    EXPECT_EQ(ParseElement(ControllerKind::Keyboard, ElementIdentifier(key)), key) << code;
  }
  // Buttons and directions are both parsed under the Joystick kind, so their identifiers must not
  // collide with each other.
  for (int b = 0; b < kPadButtonCount; ++b) {
    InputElement e = InputElement::FromPadButton(static_cast<PadButton>(b));
    EXPECT_EQ(ParseElement(ControllerKind::Joystick, ElementIdentifier(e)), e);
  }
  for (int d = 0; d < kPadDirectionCount; ++d) {
    InputElement e = InputElement::FromPadDirection(static_cast<PadDirection>(d));
    EXPECT_EQ(ParseElement(ControllerKind::Joystick, ElementIdentifier(e)), e);
  }
  EXPECT_EQ(ParseElement(ControllerKind::Mouse, "mouse move"), InputElement::PointerMotion());
  // Lower-case spellings have to parse as well.
  EXPECT_EQ(ParseElement(ControllerKind::Keyboard, "left shift"), InputElement::FromKey(Key::LeftShift));
  // The kind limits what may be parsed: a valid identifier of another kind of controller gives an
  // empty result and not an element of the wrong kind.
  EXPECT_FALSE(ParseElement(ControllerKind::Keyboard, "A Button"));
  EXPECT_FALSE(ParseElement(ControllerKind::Keyboard, "Left Mouse Button"));
  EXPECT_FALSE(ParseElement(ControllerKind::Mouse, "W"));
  EXPECT_FALSE(ParseElement(ControllerKind::Joystick, "Cross"));  // display names are not identifiers
}

// The game's action table, as the shipped maps name it.
InputActionTable GameTable() {
  InputActionTable table;
  // Categories go in before the actions, because an action that names a category the table lacks
  // is refused with a warning.
  table.AddCategory(0, "Default");
  table.AddCategory(2, "EngineUI");
  const std::pair<int, const char*> actions[] = {
      {4, "Menu"}, {5, "CreateConveyor"}, {6, "DeleteConveyor"}, {7, "ToggleMode"}, {8, "SpeedUp"}, {9, "Up"},
      {10, "Down"}, {11, "Left"}, {12, "Right"}, {13, "Reset"}, {17, "Undo"}, {18, "Redo"}, {19, "PreviousWorld"},
      {20, "NextWorld"}, {25, "DemoModeKey1"}, {26, "DemoModeKey2"}, {27, "DemoModeKey3"}, {32, "UIHorizontal"},
      {33, "UIVertical"}, {34, "UIConfirm"}, {35, "UICancel"}, {36, "DummyMouseMove"}, {38, "UpAlt"},
      {39, "DownAlt"}, {40, "LeftAlt"}, {41, "RightAlt"}, {42, "UIUp"}, {43, "UIDown"}, {44, "UILeft"},
      {45, "UIRight"}, {47, "CreateConveyorAlt"}, {48, "DeleteConveyorAlt"}, {49, "ToggleModeAlt"},
      {50, "SpeedUpAlt"}, {51, "ResetAlt"}, {52, "Action0"}, {53, "RedoAlt"}};
  for (auto [id, name] : actions) {
    // Ids 4, 32 to 35 and 42 to 45 belong to the interface category 2 and the rest to category 0.
    // So 34 (UIConfirm) gets 2, while 36 (DummyMouseMove) gets 0. A new interface action outside
    // these ranges would land in the default category unless this condition is extended.
    bool ui = id == 4 || (id >= 32 && id <= 35) || (id >= 42 && id <= 45);
    table.AddAction(id, name, ui ? 2 : 0);
  }
  return table;
}

TEST(DefaultMapsTest, ShippedMapsLoadCleanlyAndBindWhatTheGameExpects) {
  // Created before the system, so that messages logged during construction and loading are both
  // caught. Any entry at all fails the test, and the first message is shown.
  LogCapture logs;
  InputSystem system(GameTable());
  system.LoadDefaultMapsFromContent();
  EXPECT_EQ(logs.entries().size(), 0u) << (logs.entries().empty() ? "" : logs.entries()[0].message);
  for (ControllerKind kind : {ControllerKind::Keyboard, ControllerKind::Mouse, ControllerKind::Joystick})
    EXPECT_NE(system.GetMap(kind, "Default", "Default"), nullptr) << ControllerKindName(kind);

  // The pointer's primary button creates belts and its motion is the move action.
  const ControllerMap* mouse = system.GetMap(ControllerKind::Mouse, "Default", "Default");
  EXPECT_EQ(mouse->GetFirstElementMapWithAction(5)->element, InputElement::FromPointerButton(0));
  EXPECT_EQ(mouse->GetFirstElementMapWithAction(36)->element, InputElement::PointerMotion());
  // Every action a player needs on a pad or a keyboard has a binding there.
  Controller pad;
  // This pad is never connected and only its kind is set, so the lookup has to find the joystick
  // bindings from the kind alone.
  pad.kind = ControllerKind::Joystick;
  // Leaves out the ids that need not be bound on both devices: the demo keys, the two interface
  // axes, the pointer motion, Action0 and the actions with Alt names.
  for (int id : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19, 20, 34, 35, 42, 43, 44, 45}) {
    EXPECT_TRUE(system.GetFirstElementMapWithAction(system.keyboard(), id)) << id;
    EXPECT_TRUE(system.GetFirstElementMapWithAction(pad, id)) << id;
  }
}

}  // namespace
}  // namespace engine
