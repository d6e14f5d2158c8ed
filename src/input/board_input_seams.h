#pragma once
// What board input, the board cursor, world-select input and the pointer strip
// use of the subsystems above input (the gameplay controller, the stage on
// screen, the belt layout editor, cinematics, world selection and the world
// look). Input sits below the game library, so it owns these interfaces and
// the game library fills them when it builds its scene objects.
//
// Every interface answers a default until one is installed: no current stage,
// nothing playing, no cinematic, no queued world move, white cursor colours;
// commands do nothing. Tests install recording fakes.
//
// Main thread only. A stage handed out by currentStage() is valid for the call
// that asked for it; callers ask again each time (a stage destroyed between
// frames means "no current stage").

#include <cstdint>
#include <memory>
#include <optional>

#include "board/board_types.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/render/physics.h"
#include "simulation/simulation_types.h"

struct StageData;

namespace GameInput {

// The stage on screen (StageManager), as input reads and edits it.
class IBoardStage {
 public:
  virtual ~IBoardStage() = default;

  // The stage shown; null while it has none.
  virtual const StageData* stageData() const { return nullptr; }
  virtual SimulationResult activeSimulationResult() const { return SimulationResult::None; }
  // A run was started and is not paused.
  virtual bool isSimulating() const { return false; }
  // The picking plane of the board, in world space.
  virtual engine::Plane stagePlane() const { return {}; }
  // The parent of every board view: cell (x, y) is the unit square from local
  // (x, y) to (x + 1, y + 1). Null when gone.
  virtual engine::Ref<engine::GameObject> gridObjectsContainer() const { return nullptr; }

  // ---- Edits -----------------------------------------------------------------
  virtual void CreateStationAtPosition(GridCell /*currentPosition*/, GridCell /*previousPosition*/,
                                       Orientation /*orientation*/, BoardPieceType /*boardPieceType*/,
                                       StationType /*filterType*/, std::int32_t /*teleporterId*/,
                                       bool /*isFixedConveyor*/, bool /*playSoundEffect*/) {}
  virtual void DestroyStationAtPosition(GridCell /*position*/, BoardPieceType /*boardPieceType*/) {}
  virtual void RotateConveyorAtPosition(GridCell /*position*/, Orientation /*orientation*/) {}
  virtual void AddConveyorBelt(GridCell /*trailingPosition*/, GridCell /*position*/, Orientation /*orientation*/,
                               bool /*isFixed*/, bool /*playSoundEffect*/) {}
  virtual void ResetGrid(bool /*isManualReset*/) {}
  virtual void Undo() {}
  virtual void Redo() {}
  virtual bool CanUndo() const { return false; }
  virtual bool CanRedo() const { return false; }

  // ---- Queries of cells on the board ------------------------------------------
  // The orientation of the belt the player laid on the cell (fixed belts are
  // not returned), or none.
  virtual std::optional<Orientation> GetConveyorBelt(GridCell /*position*/) const { return std::nullopt; }
  // Tries Up, Right, Down, Left; the first neighbour holding a piece of the kind
  // (StartPoints for ovens) is returned in neighborDirection, None when none.
  virtual bool HasNeighborOfType(BoardPieceType /*type*/, GridCell /*position*/,
                                 Orientation& neighborDirection) const {
    neighborDirection = Orientation::None;
    return false;
  }
  // A station or a fixed belt lies on the cell.
  virtual bool CellOccupiedByStation(GridCell /*position*/) const { return false; }
};

// The gameplay controller (GameplayManager) and its play commands.
class IGameplay {
 public:
  virtual ~IGameplay() = default;

  // The stage of the Game view, or null.
  virtual IBoardStage* currentStage() { return nullptr; }
  virtual bool isPlaying() const { return false; }
  virtual bool isPaused() const { return false; }
  virtual bool isFastForwarding() const { return false; }
  // The kiosk mode's idle countdown runs (board input resets it on activity).
  virtual bool demoRestartCountdown() const { return false; }

  // False when the run did not start.
  virtual bool StartSimulation() { return false; }
  virtual void StopSimulation(bool /*stopMusic*/) {}
  virtual void ToggleSimulation() {}
  virtual void SpeedUpSimulation() {}
  virtual void SlowDownSimulation() {}
  virtual void Reset(bool /*isManualReset*/) {}
  virtual void ShowHint(bool /*isManualRequest*/) {}
};

// The belt layout editor's static switch (ConveyorManager).
class IConveyorSnapping {
 public:
  virtual ~IConveyorSnapping() = default;
  // While raised, laying does not turn belts toward exits or paths.
  virtual void SetSkipEndPointConveyorSnapping(bool /*skip*/) {}
  virtual bool SkipEndPointConveyorSnapping() const { return false; }
};

// The two flags of CinematicController.
class ICinematics {
 public:
  virtual ~ICinematics() = default;
  virtual bool introCinematicIsPlaying() const { return false; }
  virtual bool outroCinematicIsPlaying() const { return false; }
};

// World and stage selection (WorldSelectionManager).
class IWorldSelection {
 public:
  virtual ~IWorldSelection() = default;
  // An automatic move on to the next world is queued (after the parade).
  virtual bool nextWorldAutoTransitionQueued() const { return false; }
  virtual void ReturnToTitle() {}
  virtual void SelectPreviousStageUp() {}
  virtual void SelectNextStageDown() {}
  virtual void SelectPreviousStage() {}
  virtual void SelectNextStage() {}
  virtual void LoadPreviousWorld() {}
  virtual void LoadNextWorld(bool /*playTransition*/) {}
  virtual void StartGame() {}
};

// A colour and its emission colour.
struct ColorPair {
  engine::Color color = engine::Color::white();
  engine::Color emission = engine::Color::white();
};

// One column of the board cursor's colours (normal or error).
struct CursorColorSet {
  ColorPair belt;       // cursor slot 0
  ColorPair base;       // cursor slot 1
  ColorPair metal;      // cursor slot 2
  ColorPair bed;        // cursor slot 3
  ColorPair selection;  // the selection highlight
};

struct CursorColors {
  CursorColorSet normal;
  CursorColorSet error;
};

// The world look records (WorldViewDataManager).
class IWorldLook {
 public:
  virtual ~IWorldLook() = default;
  // The board cursor's colours of the current world.
  virtual CursorColors CurrentCursorColors() const { return {}; }
  // The pointer cursor's tint of a world (0 is the title screen's look).
  virtual engine::Color MouseCursorColor(std::int32_t /*worldNumber*/) const { return engine::Color::white(); }
};

// Where input finds the installed seams. Install with a shared pointer; null
// (or ResetForTests) puts the default back.
class InputSeams {
 public:
  static IGameplay& gameplay();
  static IConveyorSnapping& conveyorSnapping();
  static ICinematics& cinematics();
  static IWorldSelection& worldSelection();
  static IWorldLook& worldLook();

  static void SetGameplay(std::shared_ptr<IGameplay> gameplay);
  static void SetConveyorSnapping(std::shared_ptr<IConveyorSnapping> snapping);
  static void SetCinematics(std::shared_ptr<ICinematics> cinematics);
  static void SetWorldSelection(std::shared_ptr<IWorldSelection> selection);
  static void SetWorldLook(std::shared_ptr<IWorldLook> look);

  // Every seam back to its default.
  static void ResetForTests();
};

}  // namespace GameInput
