/*
 * Sets up a nine-action table and a fixture that loads an InputSystem with keyboard, mouse and
 * joystick maps parsed from inline JSON. Tests send input through the scripted devices or a
 * backend of their own, step the system, and compare the strings its press and release callbacks
 * append to one log. Taking the log empties it, so each comparison covers what happened since the
 * last one.
 */
#pragma once
// A small action table and maps shared by the input tests.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"

namespace engine::input_test {

inline constexpr int kDefault = 0;
inline constexpr int kEngineUI = 2;
inline constexpr int kMenu = 4, kCreate = 5, kSpeedUp = 8, kUp = 9, kDown = 10, kUndo = 17, kRedo = 18,
                     kConfirm = 34, kMouseMove = 36;

inline InputActionTable SmallTable() {
  // Menu and UIConfirm belong to EngineUI, yet the fixture binds them in maps of the Default
  // category: an action's category need not match its map's.
  InputActionTable table;
  table.AddCategory(kDefault, "Default");
  table.AddCategory(kEngineUI, "EngineUI");
  table.AddAction(kMenu, "Menu", kEngineUI);
  table.AddAction(kCreate, "CreateConveyor", kDefault);
  table.AddAction(kSpeedUp, "SpeedUp", kDefault);
  table.AddAction(kUp, "Up", kDefault);
  table.AddAction(kDown, "Down", kDefault);
  table.AddAction(kUndo, "Undo", kDefault);
  table.AddAction(kRedo, "Redo", kDefault);
  table.AddAction(kConfirm, "UIConfirm", kEngineUI);
  table.AddAction(kMouseMove, "DummyMouseMove", kDefault);
  return table;
}

inline std::vector<ControllerMap> Maps(ControllerKind kind, const InputActionTable& table, const char* json) {
  // Malformed JSON throws nlohmann's parse error here, before a map is built.
  return ParseControllerMaps(nlohmann::json::parse(json), kind, table, "test");
}

// Keyboard, mouse and pad maps with several bindings on Up and one shared key.
class InputFixture : public ::testing::Test {
 protected:
  InputFixture() : system(SmallTable()), devices(system) {
    // The mapping tests rely on this list: it has seven bindings, and W comes first, ahead of Up's
    // second key.
    system.SetDefaultMaps(ControllerKind::Keyboard, Maps(ControllerKind::Keyboard, system.actions(), R"({"maps": [
      {"category": "Default", "layout": "Default", "bindings": [
        {"action": "Up", "element": "W"}, {"action": "Up", "element": "Up Arrow"},
        {"action": "Down", "element": "S"}, {"action": "Undo", "element": "Z"},
        {"action": "Redo", "element": "X"}, {"action": "UIConfirm", "element": "Return"},
        {"action": "Menu", "element": "ESC"}]}]})"));
    system.SetDefaultMaps(ControllerKind::Mouse, Maps(ControllerKind::Mouse, system.actions(), R"({"maps": [
      {"category": "Default", "layout": "Default", "bindings": [
        {"action": "CreateConveyor", "element": "Left Mouse Button"},
        {"action": "DummyMouseMove", "element": "Mouse Move"}]}]})"));
    system.SetDefaultMaps(ControllerKind::Joystick, Maps(ControllerKind::Joystick, system.actions(), R"({"maps": [
      {"category": "Default", "layout": "Default", "bindings": [
        {"action": "Up", "element": "Left Stick Up"}, {"action": "Up", "element": "D-Pad Up"},
        {"action": "Down", "element": "Left Stick Down"}, {"action": "SpeedUp", "element": "Right Trigger"},
        {"action": "CreateConveyor", "element": "A"}, {"action": "UIConfirm", "element": "A"},
        {"action": "Undo", "element": "Left Shoulder"}, {"action": "Menu", "element": "Start"}]}]})"));
    // Pressing and releasing Z, for example, logs "+Undo" and then "-Undo".
    system.AddButtonPressedCallback([this](const InputActionEvent& e) { log.push_back("+" + e.actionName); });
    system.AddButtonReleasedCallback([this](const InputActionEvent& e) { log.push_back("-" + e.actionName); });
  }

  // The callbacks seen since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  // Members are built in declaration order, and devices takes system in its constructor, so system
  // must stay first.
  InputSystem system;
  ScriptedInput devices;
  std::vector<std::string> log;
};

using Strings = std::vector<std::string>;

}  // namespace engine::input_test
