/*
 * Keeps the board cursor's cell, facing, colours and visibility in step with the stage and the
 * world look. A move stores the old cell as previous, takes the new one, places the object and
 * then repaints it, because the error colours depend on the cell just reached. Events pass through
 * SetCursorVisibility, which remembers the last request so that a change of the hide-UI setting
 * can replay it. The stage is fetched anew for each use and may be null, in which case the object
 * stays where it stands.
 */
#include "input/cursor_manager.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "board/stage_data.h"
#include "board/utilities.h"
#include "engine/render/material.h"
#include "events/event_manager.h"
#include "input/board_input_seams.h"
#include "input/game_input_manager.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;
using GameInput::InputSeams;

namespace {

// Gives null both when no stage is current and when the stage has no data, so callers need one
// test only.
const StageData* CurrentStageData() {
  GameInput::IBoardStage* stage = InputSeams::gameplay().currentStage();
  return stage ? stage->stageData() : nullptr;
}

// The upper bounds are exclusive: on a board 8 wide, x runs from 0 to 7. An UNPLACED coordinate
// fails the test too.
bool OnBoard(const StageData& data, GridCell cell) {
  return cell.x >= 0 && cell.x < data.boardWidth && cell.y >= 0 && cell.y < data.boardHeight;
}

// Degrees about z, where positive turns counter-clockwise: Left is 90 and Right is -90. Up and
// None both give 0.
float ZAngle(Orientation orientation) {
  switch (orientation) {
    case Orientation::Down: return 180.0f;
    case Orientation::Left: return 90.0f;
    case Orientation::Right: return -90.0f;
    default: return 0.0f;
  }
}

// The slot's block is read before the two colours are set, so other properties stored in it
// survive the write back.
void Paint(engine::MeshRenderer& renderer, int slot, const GameInput::ColorPair& pair) {
  engine::MaterialPropertyBlock block;
  renderer.GetPropertyBlock(block, slot);
  block.SetColor(CursorManager::COLOR_PROPERTY, pair.color);
  block.SetColor(CursorManager::EMISSION_PROPERTY, pair.emission);
  renderer.SetPropertyBlock(block, slot);
}

// Accepts an empty ref and skips the call when the object already has the wanted state, which
// matters for the indicators set on each Update.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object && object->activeSelf() != active) object->SetActive(active);
}

}  // namespace

// Each subscription here needs its counterpart in OnDisable, since the bus is handed this object.
void CursorManager::OnEnable() {
  _shouldShow = false;
  if (_disableCursor) SetActive(_cursorDisplay, false);
  EventManager::Subscribe<&CursorManager::OnLoadStage>(this);
  EventManager::Subscribe<&CursorManager::OnStageLoaded>(this);
  EventManager::Subscribe<&CursorManager::OnSimulationStarted>(this);
  EventManager::Subscribe<&CursorManager::OnSimulationStopped>(this);
  EventManager::Subscribe<&CursorManager::OnViewChanged>(this);
  EventManager::Subscribe<&CursorManager::OnSettingsUpdated>(this);
}

void CursorManager::OnDisable() {
  EventManager::Unsubscribe<&CursorManager::OnLoadStage>(this);
  EventManager::Unsubscribe<&CursorManager::OnStageLoaded>(this);
  EventManager::Unsubscribe<&CursorManager::OnSimulationStarted>(this);
  EventManager::Unsubscribe<&CursorManager::OnSimulationStopped>(this);
  EventManager::Unsubscribe<&CursorManager::OnViewChanged>(this);
  EventManager::Unsubscribe<&CursorManager::OnSettingsUpdated>(this);
}

void CursorManager::Update() {
  const bool toggle = SettingsManager::toggleModeOn();
  SetActive(_createIndicator, toggle && GameInput::GameInputManager::createMode);
  SetActive(_destroyIndicator, toggle && GameInput::GameInputManager::destroyMode);
}

void CursorManager::SetCursorVisibility(bool visible) {
  // A disabled cursor returns before the request is stored, so a later HideUI change cannot show
  // it either.
  if (_disableCursor) return;
  // Stored even while the UI is hidden: a request for true made then takes effect once HideUI is
  // switched off.
  _shouldShow = visible;
  if (visible && !SettingsManager::GetHideUI()) {
    // Painted before it is shown, so the cursor appears in the colours of the current world and
    // cell.
    SetCursorColor();
    SetActive(_cursorDisplay, true);
  } else {
    SetActive(_cursorDisplay, false);
  }
}

void CursorManager::SetCursorPosition(GridCell cell) {
  previousCoordinates = currentCoordinates;
  currentCoordinates = cell;
  PlaceDisplay();
  SetCursorColor();
}

void CursorManager::MoveCursor(Orientation direction) {
  previousCoordinates = currentCoordinates;
  if (const StageData* data = CurrentStageData()) {
    GridCell from = currentCoordinates;
    // The neighbour helper clamps only the axis it moves along; clamping the
    // other one too brings a parked or unplaced cursor back onto the board.
    if (data->boardWidth > 0 && data->boardHeight > 0) {
      // With a width of 8, an UNPLACED x becomes 7 before the step is taken.
      from.x = std::clamp(from.x, 0, data->boardWidth - 1);
      from.y = std::clamp(from.y, 0, data->boardHeight - 1);
    }
    currentCoordinates = Utilities::GetNeighboringCell(*data, from, direction);
  }
  PlaceDisplay();
  SetCursorColor();
}

void CursorManager::MoveAndFaceCursor(GridCell cell, Orientation orientation) {
  SetCursorPosition(cell);
  FaceCursor(orientation);
}

void CursorManager::MoveAndFaceCursor(Orientation direction) {
  MoveCursor(direction);
  FaceCursor(direction);
}

void CursorManager::FaceCursor(Orientation orientation) {
  // The facing is recorded even without a part to turn, because board input reads it as the
  // default for new belts.
  currentOrientation = orientation;
  if (!_rotateContainer) return;
  engine::Transform& turned = _rotateContainer->transform();
  glm::vec3 euler = glm::eulerAngles(turned.localRotation);
  // Replaces the z angle only and keeps the x and y tilt set in the scene.
  euler.z = glm::radians(ZAngle(orientation));
  turned.localRotation = glm::quat(euler);
}

void CursorManager::PlaceDisplay() {
  // Without a stage the cursor keeps where it stands.
  if (const StageData* data = CurrentStageData()) {
    gameObject().transform().localPosition = Utilities::GetWorldPosition(*data, currentCoordinates);
  }
}

void CursorManager::SetCursorColor() {
  const GameInput::CursorColors colors = InputSeams::worldLook().CurrentCursorColors();
  bool error = false;
  GameInput::IBoardStage* stage = InputSeams::gameplay().currentStage();
  if (stage) {
    const StageData* data = stage->stageData();
    // The board test comes first and short-circuits, so the stage is not asked about a parked or
    // unplaced cell.
    error = data && OnBoard(*data, currentCoordinates) && stage->CellOccupiedByStation(currentCoordinates);
  }
  const GameInput::CursorColorSet& set = error ? colors.error : colors.normal;
  if (_cursorRenderer) {
    Paint(*_cursorRenderer, 0, set.belt);
    Paint(*_cursorRenderer, 1, set.base);
    Paint(*_cursorRenderer, 2, set.metal);
    Paint(*_cursorRenderer, 3, set.bed);
  }
  if (_cursorSelectionRenderer) Paint(*_cursorSelectionRenderer, 0, set.selection);
}

void CursorManager::OnLoadStage(const EvLoadStage&) { SetCursorVisibility(false); }

void CursorManager::OnStageLoaded(const EvStageLoaded&) {
  // During the intro the cursor stays hidden after loading.
  SetCursorVisibility(!InputSeams::cinematics().introCinematicIsPlaying());
}

void CursorManager::OnSimulationStarted(const EvSimulationStarted&) { SetCursorVisibility(false); }

void CursorManager::OnSimulationStopped(const EvSimulationStopped& ev) {
  // A pause also raises this event, and the cursor then keeps its present visibility.
  if (!ev.isPausing) SetCursorVisibility(true);
}

void CursorManager::OnViewChanged(const EvViewChanged&) { SetCursorVisibility(false); }

void CursorManager::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  if (ev.settingType == SettingType::HideUI) SetCursorVisibility(_shouldShow);
}
