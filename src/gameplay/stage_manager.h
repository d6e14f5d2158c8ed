#pragma once
// StageManager: one board on screen with its simulation. It sits on a stage
// object made from the stage template (not a singleton: the game, the title
// screen and the parade each have their own), builds the board's walls,
// floor, clouds, station views and fixed belts from a StageData in its
// world's colours, slides the board in and out, and is the facade through
// which input, guidance and the gameplay controller edit and query the board.
// The editing itself is ConveyorManager's and StationManager's, on the same
// object.
//
// While the board slides in the stage holds input control (it is an input
// owner that ignores every button), so no other owner receives presses.

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/vec3.hpp>

#include "board/board_piece.h"
#include "board/board_types.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/physics.h"
#include "engine/tween/animation_curve.h"
#include "gameplay/board_cell_order.h"
#include "input/input_types.h"
#include "simulation/stage_simulation.h"

class ConveyorBelt;
class ConveyorManager;
class DonutManager;
class StationManager;
struct StageData;
struct WorldViewData;

namespace engine {
class Camera;
}

class StageManager : public engine::Component, public GameInput::IInputHandler {
 public:
  // Units beyond a screen edge where a sliding board starts or ends.
  static constexpr float STAGE_BOUNDS_BUFFER = 6.0f;
  static constexpr float VISITED_TIME_THRESHOLD = 180.0f;
  // Seconds a parade board takes to cross the screen.
  static inline float PLAYBACK_TRANSITION_TIME = 14.0f;
  static int EMISSION_PROPERTY_ID();

  // ---- Template settings ------------------------------------------------------
  // Parent of every board view; cell (x, y) sits at local (x, y, 0) in it.
  engine::Ref<engine::GameObject> gridObjectsContainer;
  const engine::Template* _cornerTemplate = nullptr;
  const engine::Template* _edgeTemplate = nullptr;
  // Its renderer has two slots: tile and grout.
  const engine::Template* _floorTemplate = nullptr;
  bool _generateClouds = true;
  // Instantiated, not pooled.
  const engine::Template* _worldCloudParticles = nullptr;
  const engine::Template* _worldCloudParticlesFront = nullptr;
  float _transitionTime = 1.5f;
  engine::AnimationCurve _transitionAnimation = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  engine::AnimationCurve _finalTransitionAnimation = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  // This stage drives the station sound level (the title stage does not).
  bool _playStationAudio = true;

  // ---- Read-only state -------------------------------------------------------
  // A run was started and not paused: the simulation steps.
  bool isSimulating() const { return _isSimulating && _paused == 0; }
  // Above 0 while paused; the run steps only at 0.
  std::int32_t pauseCount() const { return _paused; }
  StageSimulation* stageSimulation() const { return _stageSimulation.get(); }
  const std::shared_ptr<StageData>& stageData() const { return _stageData; }
  SimulationState activeSimulationState() const;
  SimulationResult activeSimulationResult() const;
  // Belt views of the shown layout.
  std::int32_t conveyorCount() const;
  bool asleep() const { return _asleep; }
  // From the start of a build until EvStageLoaded (or the end of a parade run).
  bool stageLoading() const { return _stageLoading; }
  // Sliding out (or leaving at the start of the parade).
  bool stageDestroying() const { return _stageDestroying; }
  // The board's picking plane: normal (0, 0, -1), 0.5 in front of the grid container.
  const engine::Plane& stagePlane() const { return _stagePlane; }
  ConveyorManager* conveyorManager() const { return _conveyorManager.get(); }
  StationManager* stationManager() const { return _stationManager.get(); }
  DonutManager* donutManager() const { return _donutManager.get(); }
  const WorldViewData* viewData() const { return _viewData; }
  // Pooled wall and floor views, in creation order (tests).
  const std::vector<engine::Ref<engine::GameObject>>& stageObjects() const { return _stageObjects; }
  // The floor tile of a cell, or null.
  engine::GameObject* FloorTile(GridCell cell) const;
  // The three cloud systems, when built.
  const std::vector<engine::Ref<engine::GameObject>>& cloudSystems() const { return _cloudSystems; }

  // ---- Building and destruction ------------------------------------------------
  // Builds the board on `stageData` (the catalogue's record, shared). EvLoadStage
  // is sent before this returns; EvStageLoaded one frame later, or after the
  // slide-in when `playTransition`.
  void InitializeStage(std::shared_ptr<StageData> stageData, bool playTransition);
  // Immediate: DestroyInternal; otherwise the slide-out first.
  void DestroyStage(bool immediate);
  // Gives every view back to its pool and destroys the stage object. Twice is harmless.
  void DestroyInternal();
  // The local start (off the right edge) and end (off the left edge) of a sliding board.
  static void CalculateBoundaries(const engine::Camera* camera, const engine::Transform& stageTransform,
                                  std::int32_t boardWidth, glm::vec3& startPosition, glm::vec3& endPosition);
  static float GetPlaybackUnitTime(const glm::vec3& startPosition, const glm::vec3& endPosition);

  // ---- The parade (stage_manager_parade.cpp) --------------------------------------
  // Routines the gameplay controller starts and owns; each ends at once once
  // the stage is gone. A parade board's simulation never reports: a replayed
  // run adds nothing to the player's totals or achievements.
  // Built off the left edge (`endPosition`) with the player's stored winning
  // layout running, it crosses to `startPosition` linearly and is destroyed.
  // `finalPlayback` is not used.
  engine::Routine InitializePlaybackStage(std::shared_ptr<StageData> stageData, glm::vec3 startPosition,
                                          glm::vec3 endPosition, bool finalPlayback);
  // The completed stage leaves towards `startPosition` in half a crossing.
  engine::Routine DestroyFinalStage(float delay, glm::vec3 startPosition);
  void Sleep() { _asleep = true; }
  void Wake() { _asleep = false; }

  // Tints one floor tile under a topping station; other types, or no tile, change nothing.
  void SetFloorColor(GridCell position, StationType type);

  // ---- Editing and queries ------------------------------------------------------
  void AddConveyorBelt(GridCell trailingPosition, GridCell position, Orientation orientation, bool isFixed,
                       bool playSoundEffect);
  // A belt goes through the layout editor; any other kind (the developer
  // board editor) changes the stage record on the cell the cursor just left.
  void CreateStationAtPosition(GridCell currentPosition, GridCell previousPosition, Orientation orientation,
                               BoardPieceType boardPieceType, StationType filterType, std::int32_t teleporterId,
                               bool isFixedConveyor, bool playSoundEffect);
  void DestroyStationAtPosition(GridCell position, BoardPieceType boardPieceType);
  void RotateConveyorAtPosition(GridCell position, Orientation orientation);
  // EvStageReset, then the layout cleared.
  void ResetGrid(bool isManualReset);
  // EvUsedUndo, then the layout editor's undo.
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // Lays the player's stored winning layout as written; false (nothing
  // changed) when there is none.
  bool TryShowLastCompletedSolution();
  // The laid belts of the shown layout (fixed belts are not in it), in cell order.
  std::vector<std::shared_ptr<ConveyorBelt>> GetConveyorBelts() const;
  // The laid belt at the cell (fixed belts are not returned).
  std::shared_ptr<ConveyorBelt> GetConveyorBelt(GridCell position) const;
  // The laid belt at the cell, else the station piece there.
  std::shared_ptr<IBoardPiece> GetBoardPiece(GridCell position) const;
  bool SpaceOccupied(GridCell position) const;
  // A station view or a fixed belt occupies the cell.
  bool CellOccupiedByStation(GridCell position) const;
  // The piece next to `position` in `direction`, on the gameplay controller's
  // current stage, exists and is exactly of class `type`.
  static bool IsNeighborOfType(std::type_index type, GridCell position, Orientation direction);
  // Up, Right, Down, Left; the first match in `neighborDirection`, None when none.
  static bool HasNeighborOfType(std::type_index type, GridCell position, Orientation& neighborDirection);
  void BuildAndClearConveyors();
  // The layout handed to the simulation, then its prediction.
  bool WillResultInWin();
  bool HasPlayerPlacedConveyorBeltOnStage() const;
  bool CheckPathForTutorial(const std::vector<GridCell>& requiredPoints) const;

  // ---- Run control (stage_manager_run.cpp) ----------------------------------------
  // A stored step count is replayed up to this many steps, so no frame hangs.
  static constexpr std::int32_t MAX_PRE_WARM_STEPS = 20000;
  // Nothing while a run is going. The layout goes to the simulation, which is
  // reset (twice when the reset learned the teleporters' pass-through flag);
  // then pre-warmed, or in fast mode skipped to just before its end.
  void StartSimulation(std::int32_t preWarmFrames, bool runTestIteration);
  // Steps at once, silently (a replayed run), then the views show the state.
  void PreWarmSimulation(std::int32_t frames);
  // Once per run: to two steps before the run's end.
  void AutoSkipToEnd();
  // Counted; the simulation keeps its result while paused.
  void PauseSimulation();
  // At 0 only a warning.
  void ResumeSimulation();
  // Ends the run: the counter back to 0, the views reset, every routine stopped.
  void StopSimulation();
  // The station sound level this frame, or none when it is left as it is.
  std::optional<float> StationSoundLevel() const;

  // ---- Input owner: every button is ignored -------------------------------------
  void OnInputButtonDown(const GameInput::InputButtonEvent&) override {}
  void OnInputButtonUp(const GameInput::InputButtonEvent&) override {}
  void OnControlLost() override {}
  void OnControlGained() override {}

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // The build routine (its first part runs inside InitializeStage).
  engine::Routine BuildStage(bool playTransition);
  engine::Routine SlideOut();
  void GenerateWalls(std::int32_t width, std::int32_t height);
  void GenerateFloor(std::int32_t width, std::int32_t height);
  void GenerateClouds(std::int32_t width, std::int32_t height);
  void CreateWallVisuals(const engine::Template* t, GridCell cell, CornerWallOrientations orientation);
  void CreateWallVisuals(const engine::Template* t, GridCell cell, SideWallOrientations orientation);
  engine::GameObject* TakeWall(const engine::Template* t, GridCell cell);
  // Takes back input control held for the slide-in, if still held.
  void ReleaseSlideControl();
  // Makes the stage's simulation (with the game's reporter) on the record.
  void CreateSimulation(std::shared_ptr<StageData> stageData);
  void PlaceBoard(const std::shared_ptr<StageData>& stageData);

  engine::Ref<engine::Camera> _camera;
  engine::Ref<ConveyorManager> _conveyorManager;
  engine::Ref<StationManager> _stationManager;
  std::unique_ptr<StageSimulation> _stageSimulation;
  std::shared_ptr<StageData> _stageData;
  const WorldViewData* _viewData = nullptr;
  std::vector<engine::Ref<engine::GameObject>> _stageObjects;
  std::map<GridCell, std::int32_t, BoardCellOrder> _floorAddresses;
  std::vector<engine::Ref<engine::GameObject>> _cloudSystems;
  engine::Plane _stagePlane;
  std::int32_t _paused = 0;
  bool _isSimulating = false;
  bool _hasAutoSkipped = false;
  bool _simulationHasRun = false;
  bool _simulationResumed = false;
  bool _setVisited = false;
  float _timeStarted = 0.0f;
  bool _asleep = false;
  bool _stageLoading = false;
  bool _stageDestroying = false;
  // Control taken for the slide-in and not yet given back.
  bool _holdsSlideControl = false;
  bool _destroyed = false;
  // Run control and beat playback (stage_manager_run.cpp).
  engine::Ref<DonutManager> _donutManager;
  // The simulation steps when the beat, shifted ahead by the donut move time, wraps.
  void UpdateSimulation();
  void UpdateAudioSettings();
  // After a pre-warm or a skip: the donut and station views show the advanced run.
  void ShowAdvancedState();
};
