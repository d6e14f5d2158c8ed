#pragma once
// The game's input actions: the ids every owner and listener switches on, and
// the action table the engine's input system is built with. Ids 0 to 3, 14 to
// 16, 21 to 24, 28 to 31, 37 and 46 are not assigned. The names are what texts,
// glyph lookups and the shipped maps (content/Input/) use.

#include <string_view>

#include "engine/input/input_action.h"

namespace GameInput {

struct InputActionId {
  static constexpr int MENU = 4;
  static constexpr int CREATECONVEYOR = 5;
  static constexpr int DELETECONVEYOR = 6;
  static constexpr int TOGGLEMODE = 7;
  static constexpr int SPEEDUP = 8;
  static constexpr int UP = 9;
  static constexpr int DOWN = 10;
  static constexpr int LEFT = 11;
  static constexpr int RIGHT = 12;
  static constexpr int RESET = 13;
  static constexpr int UNDO = 17;
  static constexpr int REDO = 18;
  static constexpr int PREVIOUSWORLD = 19;
  static constexpr int NEXTWORLD = 20;
  static constexpr int DEMOMODEKEY1 = 25;
  static constexpr int DEMOMODEKEY2 = 26;
  static constexpr int DEMOMODEKEY3 = 27;
  static constexpr int UIHORIZONTAL = 32;
  static constexpr int UIVERTICAL = 33;
  static constexpr int UICONFIRM = 34;
  static constexpr int UICANCEL = 35;
  static constexpr int DUMMYMOUSEMOVE = 36;
  static constexpr int UPALT = 38;
  static constexpr int DOWNALT = 39;
  static constexpr int LEFTALT = 40;
  static constexpr int RIGHTALT = 41;
  static constexpr int UIUP = 42;
  static constexpr int UIDOWN = 43;
  static constexpr int UILEFT = 44;
  static constexpr int UIRIGHT = 45;
  static constexpr int CREATECONVEYORALT = 47;
  static constexpr int DELETECONVEYORALT = 48;
  static constexpr int TOGGLEMODEALT = 49;
  static constexpr int SPEEDUPALT = 50;
  static constexpr int RESETALT = 51;
  static constexpr int UNDOALT = 52;
  static constexpr int REDOALT = 53;
};

// Action categories: the user-interface actions are EngineUI, which the
// remapping screen leaves out.
struct InputCategoryId {
  static constexpr int Default = 0;
  static constexpr int EngineUI = 2;
};

// The game reads only player 1; the system player is declared for completeness.
struct InputPlayerId {
  static constexpr int PLAYER1 = 0;
  static constexpr int SYSTEM = 9999999;
  static constexpr std::string_view PLAYER1_NAME = "Player1";
  static constexpr std::string_view SYSTEM_NAME = "System";
};

// The 37 actions with their names and categories, for engine::InputSystem.
engine::InputActionTable GameActionTable();

}  // namespace GameInput
