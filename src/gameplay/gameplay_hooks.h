#pragma once
// What the gameplay controller calls of board input, the board cursor, the
// pointer strip and stage progression, through functions the game scene
// installs (empty ones do nothing). Main thread only.

#include <functional>

#include "board/board_types.h"

struct GameplayHooks {
  // Board input on and off with the Game view.
  static inline std::function<void()> enableBoardInput;
  static inline std::function<void()> disableBoardInput;
  // The board cursor: shown or hidden, and put on a cell.
  static inline std::function<void(bool visible)> setCursorVisibility;
  static inline std::function<void(GridCell cell)> setCursorPosition;
  // The pointer strip's mouse controls back on after the Game view is left.
  static inline std::function<void()> enableMouseControls;
  // ... and off for the parade.
  static inline std::function<void()> disableMouseControls;
  // The pause menu is open (the kiosk's idle countdown stops meanwhile).
  static inline std::function<bool()> pauseMenuOpen;

  static void ResetForTests() {
    enableBoardInput = nullptr;
    disableBoardInput = nullptr;
    setCursorVisibility = nullptr;
    setCursorPosition = nullptr;
    enableMouseControls = nullptr;
    disableMouseControls = nullptr;
    pauseMenuOpen = nullptr;
  }
};
