/*
 * Lists the game's actions as rows of id, name and category, and copies them into the table that
 * the engine's input system is built from. A new action needs both an id constant and a row here,
 * since nothing derives one from the other.
 */
#include "input/input_action_id.h"

namespace GameInput {

// Builds a fresh table on each call and returns it by value, so callers share no state.
engine::InputActionTable GameActionTable() {
  using Id = InputActionId;
  constexpr int Default = InputCategoryId::Default;
  constexpr int UI = InputCategoryId::EngineUI;
  // Local to the function; the names are string literals and outlive the call.
  struct Row {
    int id;
    const char* name;
    int category;
  };
  static constexpr Row kRows[] = {
      {Id::MENU, "Menu", UI},
      {Id::CREATECONVEYOR, "CreateConveyor", Default},
      {Id::DELETECONVEYOR, "DeleteConveyor", Default},
      {Id::TOGGLEMODE, "ToggleMode", Default},
      {Id::SPEEDUP, "SpeedUp", Default},
      {Id::UP, "Up", Default},
      {Id::DOWN, "Down", Default},
      {Id::LEFT, "Left", Default},
      {Id::RIGHT, "Right", Default},
      {Id::RESET, "Reset", Default},
      {Id::UNDO, "Undo", Default},
      {Id::REDO, "Redo", Default},
      {Id::PREVIOUSWORLD, "PreviousWorld", Default},
      {Id::NEXTWORLD, "NextWorld", Default},
      {Id::DEMOMODEKEY1, "DemoModeKey1", Default},
      {Id::DEMOMODEKEY2, "DemoModeKey2", Default},
      {Id::DEMOMODEKEY3, "DemoModeKey3", Default},
      {Id::UIHORIZONTAL, "UIHorizontal", UI},
      {Id::UIVERTICAL, "UIVertical", UI},
      {Id::UICONFIRM, "UIConfirm", UI},
      {Id::UICANCEL, "UICancel", UI},
      {Id::DUMMYMOUSEMOVE, "DummyMouseMove", Default},
      {Id::UPALT, "UpAlt", Default},
      {Id::DOWNALT, "DownAlt", Default},
      {Id::LEFTALT, "LeftAlt", Default},
      {Id::RIGHTALT, "RightAlt", Default},
      {Id::UIUP, "UIUp", UI},
      {Id::UIDOWN, "UIDown", UI},
      {Id::UILEFT, "UILeft", UI},
      {Id::UIRIGHT, "UIRight", UI},
      {Id::CREATECONVEYORALT, "CreateConveyorAlt", Default},
      {Id::DELETECONVEYORALT, "DeleteConveyorAlt", Default},
      {Id::TOGGLEMODEALT, "ToggleModeAlt", Default},
      {Id::SPEEDUPALT, "SpeedUpAlt", Default},
      {Id::RESETALT, "ResetAlt", Default},
      // The shipped data names the undo alternative this way; texts and maps rely on it.
      {Id::UNDOALT, "Action0", Default},
      {Id::REDOALT, "RedoAlt", Default},
  };
  engine::InputActionTable table;
  // Both categories are entered before the rows that refer to them. Their ids are 0 and 2, so they
  // are not consecutive and cannot serve as positions in a list.
  table.AddCategory(Default, "Default");
  table.AddCategory(UI, "EngineUI");
  for (const Row& row : kRows) table.AddAction(row.id, row.name, row.category);
  return table;
}

}  // namespace GameInput
