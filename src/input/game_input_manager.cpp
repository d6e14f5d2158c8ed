/*
 * Turns buttons, held directions and the pointer into cursor steps and belt edits. Presses and
 * releases set the create and delete modes, and the cursor moves then consult those modes to lay
 * or erase on the cell reached. While this object has control, each frame runs the developer keys,
 * then the key repeat, then the pointer, which is cast onto the stage plane and draws the cursor
 * along cell by cell. Picking works only after a stage-loaded event, which caches the plane and
 * the container. Cursor moves, belt edits, undo and redo do nothing while a run is playing.
 */
#include "input/game_input_manager.h"

#include <cmath>

#include "board/stage_data.h"
#include "board/utilities.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "events/event_manager.h"
#include "input/board_input_seams.h"
#include "input/cursor_manager.h"
#include "input/developer_solution.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "platform/console_helper.h"
#include "platform/phone_build.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;

namespace GameInput {

namespace {

IGameplay& Play() { return InputSeams::gameplay(); }
// Asked again at each use and not stored, because a stage may be gone by the next frame.
IBoardStage* Stage() { return Play().currentStage(); }
bool IsMobile() { return KWB::IsPhoneBuild(); }
bool HoldStyle() { return !SettingsManager::toggleModeOn(); }
float GameTime() { return static_cast<float>(engine::Time::time()); }

bool OnBoard(const IBoardStage& stage, GridCell cell) {
  const StageData* data = stage.stageData();
  return data && cell.x >= 0 && cell.x < data->boardWidth && cell.y >= 0 && cell.y < data->boardHeight;
}

bool PointerHeld() {
  return InputManager::exists() && InputManager::instance().player().GetPointerButton(0);
}

// Needs an existing InputManager; DirectionReleased checks that before it calls here.
bool EitherHeld(int action, int alternative) {
  const InputManager& input = InputManager::instance();
  return input.ButtonDown(action) || input.ButtonDown(alternative);
}

// Just inside the far edge, so the fraction rule still reads "at the edge".
constexpr float kInsideEdge = 0.0001f;
// Farther than any board: the point is not worth flooring into a cell.
constexpr float kFarAway = 1.0e6f;

}  // namespace

void GameInputManager::ResetForTests() {
  createMode = false;
  destroyMode = false;
}

CursorManager* GameInputManager::Cursor() const { return CursorManager::instance(); }

bool GameInputManager::FactoryRunning() const { return Play().isPlaying(); }

// ---- Enable and disable ---------------------------------------------------------

void GameInputManager::Enable() {
  // A second Enable would otherwise subscribe and take control twice.
  if (_enabled) return;
  _enabled = true;
  if (InputSeams::cinematics().introCinematicIsPlaying()) {
    // Control waits for the end of the intro, but the subscriptions below are made at once, so a
    // stage loaded during the intro is still noticed.
    _waitForIntro = StartRoutine(TakeControlAfterIntro());
  } else {
    InputManager::instance().TakeControl(*this);
  }
  EventManager::Subscribe<&GameInputManager::OnEvFloorTileEntered>(this);
  EventManager::Subscribe<&GameInputManager::OnStageLoaded>(this);
  _forcePauseSubscription = KWB::ConsoleHelper::OnForcePause.Subscribe(
      [this, alive = liveness()](KWB::ConsolePauseReason reason) {
        // The flag is captured by value, so it can be read even if this object is destroyed before
        // the callback runs.
        if (*alive) MainMenuRequest(reason);
      });
  _disconnectCallback = InputManager::instance().player().AddControllerDisconnectedCallback(
      [this, alive = liveness()](const engine::Controller&) {
        if (*alive) OnControllerDisconnected();
      });
  _hasDisconnectCallback = true;
  _mainCamera = engine::Camera::main();
}

void GameInputManager::Disable() {
  if (!_enabled) return;
  _enabled = false;
  // A valid routine handle means that control was not taken yet, so there is none to release
  // further down.
  const bool waiting = _waitForIntro.valid();
  if (waiting) {
    // It must not take control after the view has gone.
    StopRoutine(_waitForIntro);
    _waitForIntro = {};
  }
  if (InputManager::exists()) {
    InputManager& input = InputManager::instance();
    if (!waiting) input.ReleaseControl(*this);
    if (_hasDisconnectCallback) input.player().RemoveCallback(_disconnectCallback);
  }
  _hasDisconnectCallback = false;
  EventManager::Unsubscribe<&GameInputManager::OnEvFloorTileEntered>(this);
  EventManager::Unsubscribe<&GameInputManager::OnStageLoaded>(this);
  KWB::ConsoleHelper::OnForcePause.Unsubscribe(_forcePauseSubscription);
  _forcePauseSubscription = 0;
}

engine::Routine GameInputManager::TakeControlAfterIntro() {
  while (InputSeams::cinematics().introCinematicIsPlaying()) co_await engine::NextFrame();
  // Cleared before control is taken, so a later Disable sees no wait pending and releases the
  // control.
  _waitForIntro = {};
  InputManager::instance().TakeControl(*this);
}

// Covers an object destroyed while still enabled; after an earlier Disable it does nothing.
void GameInputManager::OnDestroy() { Disable(); }

// ---- Events --------------------------------------------------------------------

void GameInputManager::OnStageLoaded(const EvStageLoaded&) {
  // Drops the walk target of the previous stage, which would otherwise draw the cursor across the
  // new board.
  _touchTargetPosition = _invalidTouchPosition;
  IBoardStage* stage = Stage();
  _stageLoaded = stage != nullptr;
  if (stage) {
    // Cached for IsMouseOverTile, which refuses to pick while _stageLoaded is false.
    _stagePlane = stage->stagePlane();
    _stageTransform = stage->gridObjectsContainer();
  }
  createMode = false;
  destroyMode = false;
}

void GameInputManager::OnEvFloorTileEntered(const EvFloorTileEntered& ev) { _touchTargetPosition = ev.position; }

void GameInputManager::MainMenuRequest(KWB::ConsolePauseReason) {
  // A forced pause opens the menu only while board input has control, and not after a won run. The
  // request carries true, so it is ignored if a menu is already open, while the MENU button sends
  // false.
  if (!InputManager::exists() || !InputManager::instance().HasControl(*this)) return;
  IBoardStage* stage = Stage();
  if (!stage || stage->activeSimulationResult() != SimulationResult::Won) SendMenuRequest(true);
}

void GameInputManager::OnControllerDisconnected() {
  // Losing one controller does not pause the game while the input system still names a last active
  // one.
  if (!InputManager::instance().player().GetLastActiveController()) {
    MainMenuRequest(KWB::ConsolePauseReason::ControllerDisconnect);
  }
}

void GameInputManager::SendMenuRequest(bool ignoreIfMenuAlreadyOpen) {
  EventManager::SendEvent(EvMainMenuRequest(ignoreIfMenuAlreadyOpen));
}

// ---- Presses and releases ------------------------------------------------------------

void GameInputManager::OnInputButtonDown(const InputButtonEvent& event) {
  // A press of a button counts as activity and restarts the kiosk countdown.
  if (Play().demoRestartCountdown()) EventManager::SendEvent(EvResetDemoCountdown{});
  switch (event.actionId) {
    case InputActionId::MENU: {
      IBoardStage* stage = Stage();
      if (!stage || stage->activeSimulationResult() != SimulationResult::Won) SendMenuRequest(false);
      break;
    }
    case InputActionId::CREATECONVEYOR: CreatePressed(); break;
    case InputActionId::DELETECONVEYOR:
      if (!IsMobile()) DeletePressed();
      break;
    case InputActionId::TOGGLEMODE: Play().ToggleSimulation(); break;
    case InputActionId::SPEEDUP:
      if (Play().isFastForwarding()) {
        Play().SlowDownSimulation();
      } else {
        // The time of the press lets the release tell a tap from a hold. A press during
        // fast-forward has already slowed the run, so its release finds nothing to end.
        _speedUpTime = GameTime();
        Play().SpeedUpSimulation();
      }
      break;
    case InputActionId::UP:
    case InputActionId::UPALT: MoveCursor(Orientation::Up, false, false); break;
    case InputActionId::DOWN:
    case InputActionId::DOWNALT: MoveCursor(Orientation::Down, false, false); break;
    case InputActionId::LEFT:
    case InputActionId::LEFTALT: MoveCursor(Orientation::Left, false, false); break;
    case InputActionId::RIGHT:
    case InputActionId::RIGHTALT: MoveCursor(Orientation::Right, false, false); break;
    case InputActionId::RESET: Play().Reset(true); break;
    case InputActionId::UNDO:
    case InputActionId::REDO: {
      IBoardStage* stage = Stage();
      if (!stage || FactoryRunning()) break;
      if (event.actionId == InputActionId::UNDO) {
        stage->Undo();
      } else {
        stage->Redo();
      }
      break;
    }
    default: break;
  }
}

void GameInputManager::CreatePressed() {
  // While a run is playing, the create button can only end one that has already failed.
  if (FactoryRunning()) {
    StopFailedRun();
    return;
  }
  if (IsMobile()) {
    // On a phone a touch starts creation only when neither mode is active, so a chosen delete mode
    // stays in force.
    if (!createMode && !destroyMode) EnableConveyorCreation();
    glm::vec2 point;
    GridCell cell;
    CursorManager* cursor = Cursor();
    if (!cursor || !IsMouseOverTile(point, cell)) return;
    const Orientation facing = PlacedBeltFacing(cell);
    IBoardStage* stage = Stage();
    // Checked before the move below lays its belt; afterwards the cell would no longer look empty.
    // The release reads this flag to decide whether the touch was a tap on an existing belt.
    if (stage && !stage->GetConveyorBelt(cell)) _createdConveyorSinceTouchStarted = true;
    cursor->MoveAndFaceCursor(cell, facing);
    MoveCursor(cell, facing);
    return;
  }
  if (HoldStyle()) {
    // In hold style the mode lasts until the button is released.
    EnableConveyorCreation();
    return;
  }
  // In toggle style each press flips the mode. A mouse click must lie over a cell to count, while
  // other controllers have no such condition.
  if (InputManager::currentControllerType() != ControllerKind::Mouse || PointerOverCell()) {
    if (createMode) {
      createMode = false;
      _rotatingConveyor = false;
    } else {
      EnableConveyorCreation();
      destroyMode = false;
    }
  }
}

void GameInputManager::DeletePressed() {
  if (FactoryRunning()) {
    StopFailedRun();
    return;
  }
  if (HoldStyle()) {
    EnableConveyorDeletion();
    return;
  }
  if (InputManager::currentControllerType() != ControllerKind::Mouse || PointerOverCell()) {
    if (destroyMode) {
      destroyMode = false;
    } else {
      EnableConveyorDeletion();
      // Switching to delete also ends creation and its turning, as the two modes exclude each
      // other.
      createMode = false;
      _rotatingConveyor = false;
    }
  }
}

void GameInputManager::StopFailedRun() {
  IBoardStage* stage = Stage();
  if (!stage) return;
  const SimulationResult result = stage->activeSimulationResult();
  // None means that no result has been reached, so an ongoing run is left alone, and so is a won
  // one. With another result the press toggles the simulation.
  if (result != SimulationResult::None && result != SimulationResult::Won) Play().ToggleSimulation();
}

void GameInputManager::EnableConveyorCreation() {
  if (FactoryRunning()) return;
  createMode = true;
  destroyMode = false;
  // A creation begun over a cell lets the pointer's place within that cell turn the belt, until
  // the pointer enters another cell.
  _rotatingConveyor = PointerOverCell();
}

void GameInputManager::EnableConveyorDeletion() {
  if (FactoryRunning()) return;
  destroyMode = true;
  createMode = false;
  // A phone does not erase on entering the mode, since the cursor may still stand on a cell from
  // an earlier touch.
  if (IsMobile()) return;
  IBoardStage* stage = Stage();
  CursorManager* cursor = Cursor();
  if (stage && cursor && OnBoard(*stage, cursor->currentCoordinates)) {
    // Erases under the cursor at once; later cells are erased as the cursor reaches them.
    stage->DestroyStationAtPosition(cursor->currentCoordinates, _boardPieceType);
  }
}

void GameInputManager::OnInputButtonUp(const InputButtonEvent& event) {
  const int id = event.actionId;
  if (id == InputActionId::UP || id == InputActionId::UPALT) DirectionReleased(Orientation::Up);
  if (id == InputActionId::DOWN || id == InputActionId::DOWNALT) DirectionReleased(Orientation::Down);
  if (id == InputActionId::LEFT || id == InputActionId::LEFTALT) DirectionReleased(Orientation::Left);
  if (id == InputActionId::RIGHT || id == InputActionId::RIGHTALT) DirectionReleased(Orientation::Right);

  // A tap leaves fast-forward on until the next press. Held longer than the threshold, the button
  // acts as a hold, and letting go slows the run again.
  if ((id == InputActionId::SPEEDUP || id == InputActionId::SPEEDUPALT) && Play().isFastForwarding() &&
      GameTime() - _speedUpTime > HOLD_FAST_FORWARD_THRESHOLD) {
    Play().SlowDownSimulation();
  }

  // In toggle style a release leaves the modes as they are, as only presses change them.
  if (!HoldStyle()) return;
  if (IsMobile()) {
    if (id != InputActionId::CREATECONVEYOR || FactoryRunning()) return;
    CursorManager* cursor = Cursor();
    IBoardStage* stage = Stage();
    // A tap without a new belt erases what lies under it.
    if (!_createdConveyorSinceTouchStarted && PointerOverCell() && stage && cursor &&
        OnBoard(*stage, cursor->currentCoordinates)) {
      stage->DestroyStationAtPosition(cursor->currentCoordinates, _boardPieceType);
    }
    _createdConveyorSinceTouchStarted = false;
    // Forgetting the target and parking the cursor makes the next touch start at its own cell,
    // instead of walking there from the last one and editing on the way.
    _touchTargetPosition = _invalidTouchPosition;
    if (cursor) cursor->SetCursorPosition(_invalidTouchPosition);
    return;
  }
  if (id == InputActionId::CREATECONVEYOR) {
    createMode = false;
    _rotatingConveyor = false;
  }
  if (id == InputActionId::DELETECONVEYOR) destroyMode = false;
}

void GameInputManager::DirectionReleased(Orientation direction) {
  // Only the direction now repeating matters. With Up repeating, letting go of Left changes
  // nothing.
  if (_moveRepeatingDirection != direction) return;
  _moveRepeatingDirection = Orientation::None;
  _moveRepeatPhase = MoveRepeatingPhase::None;
  if (!InputManager::exists()) return;
  // If another direction is still held, it takes over at once. The debounce is bypassed because no
  // new press will come, and the cleared phase makes it wait the initial delay again.
  if (EitherHeld(InputActionId::UP, InputActionId::UPALT)) {
    MoveCursor(Orientation::Up, false, true);
  } else if (EitherHeld(InputActionId::DOWN, InputActionId::DOWNALT)) {
    MoveCursor(Orientation::Down, false, true);
  } else if (EitherHeld(InputActionId::RIGHT, InputActionId::RIGHTALT)) {
    MoveCursor(Orientation::Right, false, true);
  } else if (EitherHeld(InputActionId::LEFT, InputActionId::LEFTALT)) {
    MoveCursor(Orientation::Left, false, true);
  }
}

void GameInputManager::OnControlLost() {
  // The releases of held buttons now reach the new owner: end what they hold.
  _moveRepeatingDirection = Orientation::None;
  _moveRepeatPhase = MoveRepeatingPhase::None;
  // In toggle style the modes stay on, because no button release was going to end them.
  if (HoldStyle() && !IsMobile()) {
    createMode = false;
    destroyMode = false;
    _rotatingConveyor = false;
  }
}

// ---- Cursor steps ------------------------------------------------------------------

void GameInputManager::MoveCursor(Orientation orientation, bool mouseInput, bool bypassDebounce) {
  if (!mouseInput) {
    // Two key steps closer together than MOVE_DEBOUNCE count as one; the second is dropped.
    // Take-over steps after a release skip this.
    if (!bypassDebounce) {
      const float now = GameTime();
      if (now - _lastMove < MOVE_DEBOUNCE) return;
      _lastMove = now;
    }
    // Between repeat ticks a new press only changes the direction, which keeps the beat even. The
    // tick itself gets past this test because its countdown has fallen below zero.
    if (_moveRepeatPhase == MoveRepeatingPhase::Cooldown && _repeatMoveCountdown > 0.0f) {
      // The held repeat turns to the new direction at its next tick.
      _moveRepeatingDirection = orientation;
      return;
    }
  }
  if (FactoryRunning()) return;
  CursorManager* cursor = Cursor();
  if (!cursor) return;
  cursor->MoveAndFaceCursor(orientation);

  IBoardStage* stage = Stage();
  if (stage && OnBoard(*stage, cursor->currentCoordinates)) {
    if (createMode) {
      // The cursor has just moved, so its previous cell is the one it left. Passing it as the
      // trailing cell gives the stage both ends of the step.
      stage->CreateStationAtPosition(cursor->currentCoordinates, cursor->previousCoordinates, orientation,
                                     _boardPieceType, _filterType, _teleporterId, _creatingFixedConveyors, true);
    } else if (destroyMode) {
      stage->DestroyStationAtPosition(cursor->currentCoordinates, _boardPieceType);
    }
  }

  // Pointer steps leave the repeat state alone, so dragging does not start a key repeat.
  if (!mouseInput) {
    _moveRepeatingDirection = orientation;
    // The first step waits INITIAL_REPEAT_MOVE_TIME and later ones the REPEAT_MOVE_TIME: None,
    // then PrimaryWait, then Cooldown for as long as the direction is held.
    if (_moveRepeatPhase == MoveRepeatingPhase::None) {
      _moveRepeatPhase = MoveRepeatingPhase::PrimaryWait;
      _repeatMoveCountdown = INITIAL_REPEAT_MOVE_TIME;
    } else {
      _moveRepeatPhase = MoveRepeatingPhase::Cooldown;
      _repeatMoveCountdown = REPEAT_MOVE_TIME;
    }
  }
}

void GameInputManager::MoveCursor(GridCell cell, Orientation orientation) {
  if (FactoryRunning()) return;
  CursorManager* cursor = Cursor();
  if (!cursor) return;
  cursor->MoveAndFaceCursor(cell, orientation);
  // Without a touch on the screen, a phone only places the cursor and edits nothing.
  if (IsMobile() && !PointerHeld()) return;
  IBoardStage* stage = Stage();
  if (!stage || !OnBoard(*stage, cell)) return;
  if (createMode) {
    // The cell is passed as its own previous cell, because a jump to a cell leaves no trail to
    // connect from.
    stage->CreateStationAtPosition(cell, cell, orientation, _boardPieceType, _filterType, _teleporterId,
                                   _creatingFixedConveyors, true);
  } else if (destroyMode) {
    stage->DestroyStationAtPosition(cell, _boardPieceType);
  }
}

void GameInputManager::RotateCursor(GridCell cell, Orientation orientation) {
  if (FactoryRunning()) return;
  if (CursorManager* cursor = Cursor()) cursor->FaceCursor(orientation);
  IBoardStage* stage = Stage();
  // The cursor turns in each mode, but a belt is turned only while creating, so hovering does not
  // alter the layout.
  if (createMode && stage && OnBoard(*stage, cell)) stage->RotateConveyorAtPosition(cell, orientation);
}

Orientation GameInputManager::PlacedBeltFacing(GridCell cell) {
  CursorManager* cursor = Cursor();
  Orientation facing = cursor ? cursor->currentOrientation : Orientation::Up;
  IBoardStage* stage = Stage();
  Orientation oven = Orientation::None;
  // Beside an oven the belt should carry goods away from it: with the oven Up of the cell, the
  // facing is Down. Otherwise the cursor's present facing stays.
  if (stage && stage->HasNeighborOfType(BoardPieceType::StartPoints, cell, oven) && oven != Orientation::None) {
    facing = Utilities::GetOppositeOrientation(oven);
  }
  return facing;
}

// ---- The per-frame step ----------------------------------------------------------------

void GameInputManager::Update() {
  // Checked each frame, since control can pass to another owner while this object stays enabled.
  if (!_enabled || !InputManager::exists() || !InputManager::instance().HasControl(*this)) return;
  DeveloperKeys();
  KeyRepeat();
  PointerStep();
}

void GameInputManager::DeveloperKeys() {
  const engine::InputSystem& keys = InputManager::instance().player();
  if (keys.GetKeyDown(engine::Key::K)) {
    // Laid under a live run, the belts would show a layout the run isn't using.
    if (!FactoryRunning()) LayDeveloperSolution();
  } else if (keys.GetKeyDown(engine::Key::J)) {
    Play().ShowHint(true);
  }
}

void GameInputManager::KeyRepeat() {
  // During a run the countdown stands still and is not reset.
  if (FactoryRunning() || !Stage()) return;
  // With no direction held, the delay is set back, so that the next press starts with the long
  // wait.
  if (_moveRepeatingDirection == Orientation::None) {
    _repeatMoveCountdown = INITIAL_REPEAT_MOVE_TIME;
    _moveRepeatPhase = MoveRepeatingPhase::None;
    return;
  }
  // Unscaled time keeps the beat independent of the game's time scale.
  if (_repeatMoveCountdown >= 0.0f) _repeatMoveCountdown -= engine::Time::unscaledDeltaTime();
  if (_repeatMoveCountdown < 0.0f) {
    // Saved first because MoveCursor sets a new countdown when it steps.
    const float overshoot = _repeatMoveCountdown;
    MoveCursor(_moveRepeatingDirection, false, false);
    // Carry the overshoot, so the repeat keeps a steady 0.25 s beat instead of
    // drifting by up to a frame on every tick.
    if (_moveRepeatPhase == MoveRepeatingPhase::Cooldown && _repeatMoveCountdown == REPEAT_MOVE_TIME) {
      // A countdown that ended at -0.01 makes the next wait 0.24. If MoveCursor returned early,
      // the countdown is still negative, so nothing is added and the step is tried again next
      // frame.
      _repeatMoveCountdown += overshoot;
    }
  }
}

bool GameInputManager::PointerOverCell() {
  glm::vec2 point;
  GridCell cell;
  return IsMouseOverTile(point, cell);
}

void GameInputManager::PointerStep() {
  if (InputManager::currentControllerType() != ControllerKind::Mouse || FactoryRunning() || !_stageLoaded) return;
  // On a phone the pointer position means nothing while no finger is down.
  if (IsMobile() && !PointerHeld()) return;
  glm::vec2 p;
  GridCell c;
  if (!IsMouseOverTile(p, c)) return;
  CursorManager* cursor = Cursor();
  IBoardStage* stage = Stage();
  if (!cursor || !stage) return;
  // Taken before the walk, so the turning below applies to the cell where the cursor stands now,
  // which can differ from the pointer's cell c.
  const GridCell k = cursor->currentCoordinates;

  // Sent once per cell entered, not once per frame. The handler of this same event stores the cell
  // as the walk target.
  if (c != _lastTilePosition) {
    _lastTilePosition = c;
    if (Play().demoRestartCountdown()) EventManager::SendEvent(EvResetDemoCountdown{});
    EventManager::SendEvent(EvFloorTileEntered(c));
    // Leaving the pressed cell ends the turning by pointer position; from here on the walk decides
    // the facing.
    _rotatingConveyor = false;
  }

  // Facing while hovering.
  const std::optional<Orientation> belt = OnBoard(*stage, k) ? stage->GetConveyorBelt(k) : std::nullopt;
  // While hovering, the belt under the cursor sets the facing. On a cell without one, the
  // pointer's movement since the last frame does, and vertical movement is tested before
  // horizontal.
  if (!createMode) {
    if (belt) {
      RotateCursor(k, *belt);
    } else if (std::abs(p.y - _lastMousePosition.y) > ROTATE_CURSOR_DISTANCE) {
      RotateCursor(k, p.y > _lastMousePosition.y ? Orientation::Up : Orientation::Down);
    } else if (std::abs(p.x - _lastMousePosition.x) > ROTATE_CURSOR_DISTANCE) {
      RotateCursor(k, p.x > _lastMousePosition.x ? Orientation::Right : Orientation::Left);
    }
  } else if (_rotatingConveyor) {
    // The fraction tells where in the cell the pointer is. At (3.5, 2.8) it is 0.5 and 0.8, which
    // gives Up. Left and Right are tested first, so a corner at 0.1 and 0.9 gives Left, and the
    // middle from 0.3 to 0.7 keeps the facing.
    const float fx = p.x - std::floor(p.x);
    const float fy = p.y - std::floor(p.y);
    Orientation facing = Orientation::None;
    if (fx < 0.3f) {
      facing = Orientation::Left;
    } else if (fx > 0.7f) {
      facing = Orientation::Right;
    } else if (fy < 0.3f) {
      facing = Orientation::Down;
    } else if (fy > 0.7f) {
      facing = Orientation::Up;
    }
    if (facing != Orientation::None) RotateCursor(k, facing);
  } else if (belt) {
    RotateCursor(k, *belt);
  }

  // Walk to the target.
  if (_touchTargetPosition != _invalidTouchPosition) {
    // A parked cursor is placed directly on the pointer's cell, as there is no sensible path to
    // walk from its parking position.
    if (cursor->currentCoordinates == _invalidTouchPosition) {
      const Orientation facing = PlacedBeltFacing(c);
      cursor->MoveAndFaceCursor(c, facing);
      MoveCursor(c, facing);
    } else {
      // A fast drag can skip cells between two frames, so the cursor goes through them one at a
      // time and edits each on the way. The limit bounds the work of one frame; the target stays
      // set, so the rest follows in the next.
      for (int step = 0; step < MAX_WALK_STEPS && cursor->currentCoordinates != _touchTargetPosition; ++step) {
        const Orientation d = Utilities::GetDifferenceOrientation(cursor->currentCoordinates, _touchTargetPosition);
        MoveCursor(d, true, false);
        // Set for a walked step whether or not it laid a belt, so that the release of a drag is
        // not taken for an erasing tap.
        _createdConveyorSinceTouchStarted = true;
      }
    }
  }
  // Updated only on frames that reach this point, so movement is measured from the last position
  // handled over the board.
  _lastMousePosition = p;
}

// ---- Picking ---------------------------------------------------------------------------

bool GameInputManager::IsMouseOverTile(glm::vec2& point, GridCell& cell) {
  // The outputs have defined values on the early returns, but callers should use them only when
  // the result is true.
  point = {0.0f, 0.0f};
  cell = {0, 0};
  IBoardStage* stage = Stage();
  if (!_stageLoaded || !stage || !_stageTransform || !InputManager::exists()) return false;
  const StageData* data = stage->stageData();
  if (!data) return false;
  // Looked up again when the camera held since Enable is gone.
  if (!_mainCamera) _mainCamera = engine::Camera::main();
  if (!_mainCamera) return false;

  const glm::vec2 screen = InputManager::instance().player().pointerScreenPosition();
  // A button over the board takes the pointer; world colliders do not.
  if (engine::EventSystem::IsUiAt(screen)) return false;

  const engine::Ray ray = _mainCamera->ScreenPointToRay(glm::vec3(screen, 0.0f));
  float enter = 0.0f;
  if (!_stagePlane.Raycast(ray, enter)) return false;
  // In the container's local space one unit is one cell, so flooring the hit point gives the cell
  // whatever the board's place or scale in the world.
  const glm::vec3 local = _stageTransform->transform().InverseTransformPoint(ray.GetPoint(enter));
  // Tested before the casts below, because converting a float outside the integer's range is
  // undefined. A ray almost parallel to the plane can give such a point.
  if (!std::isfinite(local.x) || !std::isfinite(local.y) || std::abs(local.x) > kFarAway ||
      std::abs(local.y) > kFarAway) {
    return false;
  }
  point = {local.x, local.y};
  cell = {static_cast<std::int32_t>(std::floor(local.x)), static_cast<std::int32_t>(std::floor(local.y))};

  const std::int32_t width = data->boardWidth;
  const std::int32_t height = data->boardHeight;
  // A margin of one cell around the board still counts as its edge. On a board 8 wide, x = 8.4
  // floors to 8 and becomes cell 7 with the point at 7.9999, which the turning rule reads as
  // Right. At 9.2 the cell is 9 and the pick fails.
  if (cell.x == -1) {
    cell.x = 0;
    point.x = 0.0f;
  } else if (cell.x == width) {
    cell.x = width - 1;
    point.x = static_cast<float>(width) - kInsideEdge;
  }
  if (cell.y == height) {
    cell.y = height - 1;
    point.y = static_cast<float>(height) - kInsideEdge;
  } else if (cell.y == -1 && !IsMobile()) {
    // On a phone the row below the board is not pulled in, so a touch there misses the board.
    cell.y = 0;
    point.y = 0.0f;
  }
  // Rejects what the margins did not pull in; point and cell then still hold the position off the
  // board.
  return cell.x >= 0 && cell.x < width && cell.y >= 0 && cell.y < height;
}

}  // namespace GameInput
