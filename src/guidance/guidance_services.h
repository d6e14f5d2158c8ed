#pragma once
// What guidance reads of the stage being played, the pause menu and the board
// cursor, and the controller family it writes texts for, reached through one
// seam: the stage object, the pause menu and the cursor come from other
// subsystems, and tests replace them with recording fakes. Each default is
// the safe answer for a scene without that piece: no stage, menu closed,
// cursor calls do nothing; the view is the view manager's. Main thread only.

#include <functional>
#include <optional>

#include <glm/vec3.hpp>

#include "gameplay/view.h"
#include "input/input_types.h"
#include "simulation/simulation_types.h"

class GuidanceServices {
 public:
  // What the narratives read of the current stage.
  struct StageFacts {
    bool stageLoading = false;
    SimulationResult activeSimulationResult = SimulationResult::None;
    SimulationState activeSimulationState = SimulationState::Stopped;
    // Scene position of grid cell (0, 0), the board's bottom-left cell.
    glm::vec3 originCellPosition{0.0f};
  };

  struct Hooks {
    // The Game view's stage, or none.
    std::function<std::optional<StageFacts>()> currentStage;
    // The view on screen.
    std::function<View()> currentView;
    // The pause menu is open.
    std::function<bool()> menuOpen;
    // Whether a board cursor exists to hide and show.
    std::function<bool()> cursorExists;
    std::function<void(bool visible)> setCursorVisibility;
    // The family tutorial texts and the advance label are chosen for.
    std::function<GameInput::PlatformControllerType()> controllerType;
    // The scrim behind the advance button: one use per switch-on.
    std::function<void(bool active, std::function<void()> onClick)> setScrimActive;
  };

  static std::optional<StageFacts> CurrentStage();
  static View CurrentView();
  static bool MenuOpen();
  static bool CursorExists();
  static void SetCursorVisibility(bool visible);
  static GameInput::PlatformControllerType ControllerType();
  static void SetScrimActive(bool active, std::function<void()> onClick);

  // Replaces the hooks that are set (empty ones keep the current ones).
  static void SetHooks(Hooks hooks);
  static void ResetForTests();

 private:
  static inline Hooks _hooks;
};
