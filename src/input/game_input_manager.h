#pragma once
// GameInput::GameInputManager: the input owner of the Game view, a scene
// singleton. It turns button actions into play commands and belt edits of
// the stage on screen, moves the board cursor one cell at a time with a
// debounce and key repeat, and lets the pointer or a finger pick board cells:
// a ray from the main camera onto the stage's plane, a report of the cell
// entered, and a walk of the cursor to it that lays or erases belts on the way.
//
// The gameplay controller calls Enable and Disable with the Game view. Presses
// and releases arrive in the engine's input step, before every Update; the
// per-frame step runs in Update and only while this owner is on top. The
// debounce and the fast-forward hold run on scaled game time, the key repeat
// on unscaled time. Everything above input is reached through InputSeams.

#include <cstdint>

#include <glm/vec2.hpp>

#include "board/board_types.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/input/callback_list.h"
#include "engine/render/camera.h"
#include "engine/render/physics.h"
#include "events/event_records.h"
#include "events/scene_singleton.h"
#include "input/input_types.h"
#include "platform/platform_types.h"

class CursorManager;

namespace GameInput {

enum class MoveRepeatingPhase : std::uint8_t { None = 0, PrimaryWait = 1, Cooldown = 2 };

class GameInputManager : public SceneSingleton<GameInputManager>, public IInputHandler {
 public:
  // Whether cursor moves lay (create) or erase (destroy) belts; never both.
  static inline bool createMode = false;
  static inline bool destroyMode = false;

  static constexpr float MOVE_DEBOUNCE = 0.05f;
  static constexpr float INITIAL_REPEAT_MOVE_TIME = 0.6f;
  static constexpr float REPEAT_MOVE_TIME = 0.25f;
  // Stage-local units (a cell is one unit) the pointer travels to turn the cursor.
  static constexpr float ROTATE_CURSOR_DISTANCE = 2.0f;
  static constexpr float HOLD_FAST_FORWARD_THRESHOLD = 1.0f;
  // Most cursor steps of one pointer walk in one frame.
  static constexpr int MAX_WALK_STEPS = 10;

  void Enable();
  void Disable();
  // Also bound to the on-screen create and delete buttons.
  void EnableConveyorCreation();
  void EnableConveyorDeletion();

  // ---- IInputHandler ------------------------------------------------------------
  void OnInputButtonDown(const InputButtonEvent& event) override;
  void OnInputButtonUp(const InputButtonEvent& event) override;
  // Ends held input, whose releases now reach the new owner.
  void OnControlLost() override;
  void OnControlGained() override {}

  // ---- Event handlers -------------------------------------------------------------
  void OnEvFloorTileEntered(const EvFloorTileEntered& ev);
  void OnStageLoaded(const EvStageLoaded& ev);
  void MainMenuRequest(KWB::ConsolePauseReason reason);
  void OnControllerDisconnected();

  void Update() override;
  void OnDestroy() override;

  // The stage-local point and the cell under the pointer, with the edge grace;
  // false when the pointer is over no cell (or over UI that takes the pointer).
  bool IsMouseOverTile(glm::vec2& point, GridCell& cell);

  // ---- State, for the cursor's indicators and tests -----------------------------------
  bool enabledForInput() const { return _enabled; }
  MoveRepeatingPhase moveRepeatPhase() const { return _moveRepeatPhase; }
  Orientation moveRepeatingDirection() const { return _moveRepeatingDirection; }
  GridCell touchTargetPosition() const { return _touchTargetPosition; }
  GridCell lastTilePosition() const { return _lastTilePosition; }
  bool rotatingConveyor() const { return _rotatingConveyor; }

  static constexpr GridCell INVALID_TOUCH_POSITION{-999, -999};

  // The statics back to their start (tests).
  static void ResetForTests();

 private:
  void MoveCursor(Orientation orientation, bool mouseInput, bool bypassDebounce);
  void MoveCursor(GridCell cell, Orientation orientation);
  void RotateCursor(GridCell cell, Orientation orientation);
  // The cursor's facing, or away from a neighbouring oven.
  Orientation PlacedBeltFacing(GridCell cell);
  void PointerStep();
  void DeveloperKeys();
  void KeyRepeat();
  void DirectionReleased(Orientation direction);
  void CreatePressed();
  void DeletePressed();
  // Create or delete while the factory runs: a failed run is stopped.
  void StopFailedRun();
  void SendMenuRequest(bool ignoreIfMenuAlreadyOpen);
  bool FactoryRunning() const;
  bool PointerOverCell();
  engine::Routine TakeControlAfterIntro();
  CursorManager* Cursor() const;

  engine::Ref<engine::Camera> _mainCamera;
  BoardPieceType _boardPieceType = BoardPieceType::Conveyor;
  StationType _filterType = StationType::Any;
  std::int32_t _teleporterId = 0;
  bool _creatingFixedConveyors = false;
  GridCell _touchTargetPosition = INVALID_TOUCH_POSITION;
  GridCell _invalidTouchPosition = INVALID_TOUCH_POSITION;
  bool _rotatingConveyor = false;
  glm::vec2 _lastMousePosition{0.0f, 0.0f};
  GridCell _lastTilePosition{0, 0};
  float _lastMove = 0.0f;
  bool _createdConveyorSinceTouchStarted = false;
  float _speedUpTime = 0.0f;
  MoveRepeatingPhase _moveRepeatPhase = MoveRepeatingPhase::None;
  Orientation _moveRepeatingDirection = Orientation::None;
  float _repeatMoveCountdown = 0.0f;
  engine::Ref<engine::GameObject> _stageTransform;
  engine::Plane _stagePlane;
  bool _stageLoaded = false;

  bool _enabled = false;
  engine::RoutineHandle _waitForIntro;
  std::uint64_t _forcePauseSubscription = 0;
  engine::CallbackId _disconnectCallback{};
  bool _hasDisconnectCallback = false;
};

}  // namespace GameInput
