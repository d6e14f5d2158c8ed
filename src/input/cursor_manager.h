#pragma once
// CursorManager: the board cursor of the Game view, a scene singleton. It
// marks the cell being edited, turns to face the way the next belt will run,
// takes the current world's cursor colours (the error column over a cell that
// holds a fixed piece), shows a create or delete indicator in toggle style,
// and hides and shows itself on stage, run, view and hide-UI events.
//
// Board input moves and turns it; the gameplay controller places it on the
// stage's start cell. Cells off the board are never asked of the stage.
// Main thread; the indicators follow the edit modes each Update.

#include <cstdint>
#include <limits>

#include "board/board_types.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "events/event_records.h"
#include "events/scene_singleton.h"

class CursorManager : public SceneSingleton<CursorManager> {
 public:
  static constexpr std::int32_t UNPLACED = std::numeric_limits<std::int32_t>::max();
  static constexpr const char* EMISSION_PROPERTY = "_EmissionColor";
  static constexpr const char* COLOR_PROPERTY = "_Color";

  GridCell previousCoordinates{UNPLACED, UNPLACED};
  GridCell currentCoordinates{UNPLACED, UNPLACED};
  Orientation currentOrientation = Orientation::Up;

  // ---- Scene-set parts ----------------------------------------------------------
  // This cursor never shows.
  bool _disableCursor = false;
  // The object shown or hidden.
  engine::Ref<engine::GameObject> _cursorDisplay;
  // The part turned to the facing.
  engine::Ref<engine::GameObject> _rotateContainer;
  // Four material slots: 0 belt, 1 base, 2 metal, 3 belt bed.
  engine::Ref<engine::MeshRenderer> _cursorRenderer;
  engine::Ref<engine::MeshRenderer> _cursorSelectionRenderer;
  engine::Ref<engine::GameObject> _createIndicator;
  engine::Ref<engine::GameObject> _destroyIndicator;

  void SetCursorVisibility(bool visible);
  void SetCursorPosition(GridCell cell);
  void MoveAndFaceCursor(GridCell cell, Orientation orientation);
  void MoveAndFaceCursor(Orientation direction);
  void FaceCursor(Orientation orientation);
  // Applies the normal or error colours for the current cell.
  void SetCursorColor();

  // The visibility last asked for.
  bool shouldShow() const { return _shouldShow; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnLoadStage(const EvLoadStage& ev);
  void OnStageLoaded(const EvStageLoaded& ev);
  void OnSimulationStarted(const EvSimulationStarted& ev);
  void OnSimulationStopped(const EvSimulationStopped& ev);
  void OnViewChanged(const EvViewChanged& ev);
  void OnSettingsUpdated(const EvSettingsUpdated& ev);

 private:
  void MoveCursor(Orientation direction);
  // The cursor object's local position for the current cell, when a stage is on screen.
  void PlaceDisplay();

  bool _shouldShow = false;
};
