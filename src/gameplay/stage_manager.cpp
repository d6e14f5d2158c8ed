/*
 * Builds a board's views and simulation from a stage record, slides the board in and out, and
 * forwards edits and queries to the managers beside it. InitializeStage creates the simulation and
 * picks the colours, then starts BuildStage, which announces the load, places the board and
 * announces the end. Wall and floor views are listed in _stageObjects, with _floorAddresses
 * holding indices into that list, and DestroyInternal empties both together. Update drives the
 * simulation and the sound level, and records a visit after a long enough stay.
 */
#include "gameplay/stage_manager.h"

#include <algorithm>
#include <cmath>

#include "achievements/achievement_manager.h"
#include "achievements/dunmoor_analytics.h"
#include "achievements/game_simulation_reporter.h"
#include "board/board_errors.h"
#include "board/stage_data.h"
#include "board/utilities.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/donut_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/station_manager.h"
#include "input/input_manager.h"
#include "presentation/board_piece_views.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/templates/board_templates.h"
#include "presentation/world_view_data.h"
#include "presentation/world_view_data_manager.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"

using engine::GameObject;
using EventBus::EventManager;

namespace {

// Both slots of a wall or floor piece's renderers get the pair.
void PaintSlot(engine::Renderer& renderer, int slot, const engine::Color& color, const engine::Color& emission) {
  // The slot's present block is read first, so that other properties already overridden on it
  // survive; writing back a fresh block would drop them.
  engine::MaterialPropertyBlock block;
  renderer.GetPropertyBlock(block, slot);
  block.SetColor(engine::ShaderProperty::Color(), color);
  block.SetColor(engine::ShaderProperty::EmissionColor(), emission);
  renderer.SetPropertyBlock(block, slot);
}

// Takes back the slide-in's input control when the routine ends, also when it
// is stopped early.
struct SlideControlGuard {
  // The release callback captures the stage's raw pointer. The Ref is tested before the call, so a
  // routine torn down after its stage is gone does not touch it.
  engine::Ref<StageManager> stage;
  std::function<void()> release;
  ~SlideControlGuard() {
    if (stage) release();
  }
};

}  // namespace

int StageManager::EMISSION_PROPERTY_ID() { return engine::ShaderProperty::EmissionColor(); }

// A manager missing from the object leaves its Ref null. The calls below test for that and fall
// back to doing nothing or to an empty answer.
void StageManager::Awake() {
  _camera = engine::Camera::main();
  _conveyorManager = GetComponent<ConveyorManager>();
  _stationManager = GetComponent<StationManager>();
  _donutManager = GetComponent<DonutManager>();
}

SimulationState StageManager::activeSimulationState() const {
  return _stageSimulation ? _stageSimulation->activeSimulationState() : SimulationState{};
}

SimulationResult StageManager::activeSimulationResult() const {
  return _stageSimulation ? _stageSimulation->activeSimulationResult() : SimulationResult{};
}

std::int32_t StageManager::conveyorCount() const { return _conveyorManager ? _conveyorManager->conveyorCount() : 0; }

// The map stores an index, not a pointer, so growth of _stageObjects does not upset it. The result
// can also be null for a known cell if its tile object has been destroyed.
engine::GameObject* StageManager::FloorTile(GridCell cell) const {
  auto it = _floorAddresses.find(cell);
  if (it == _floorAddresses.end()) return nullptr;
  return _stageObjects[static_cast<std::size_t>(it->second)].get();
}

// ---- Building ---------------------------------------------------------------

void StageManager::CreateSimulation(std::shared_ptr<StageData> stageData) {
  // The record is copied into the simulation before the member takes it by move. From then on the
  // parameter is empty, which is why the colour lookup reads _stageData.
  _stageSimulation = std::make_unique<StageSimulation>(stageData, std::make_shared<GameSimulationReporter>());
  _stageData = std::move(stageData);
  _viewData = WorldViewDataManager::GetWorldViewDataOrTitle(_stageData->worldNumber);
}

void StageManager::InitializeStage(std::shared_ptr<StageData> stageData, bool playTransition) {
  // Returns before any member changes, so a null record leaves the stage as it was.
  if (!stageData) {
    engine::Log::Error("Gameplay", "A stage was built without stage data");
    return;
  }
  CreateSimulation(std::move(stageData));
  const glm::vec3 grid = gridObjectsContainer ? gridObjectsContainer->transform().position() : transform().position();
  // With the container at z = 2 the plane passes through z = 1.5. Its normal lies along z, so
  // later moves of the board in world x and y do not shift it.
  _stagePlane = engine::Plane(glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(grid.x, grid.y, grid.z - 0.5f));
  gameObject().SetName(_stageData->stageName);

  // The routine's first part runs inside this call, so the simulation, record and colours must
  // already be in place.
  StartRoutine(BuildStage(playTransition));

  // Stages with a world number below 1 never start the visit timer, so Update records no visit for
  // them.
  if (_stageData->worldNumber >= 1) {
    _setVisited = true;
    _timeStarted = static_cast<float>(engine::Time::time());
  } else {
    _setVisited = false;
  }
  AchievementManager::OnConveyorsChanged(AchievementManager::ConveyorChangedType::CreateStage);
  DunmoorAnalytics::WriteEntry("CreateStage");
}

// Puts the container half a board left and down, so the board is centred on the stage object: a 5
// by 4 board gives (-2.5, -2, 0). The stage is left at its off-screen start, and BuildStage
// decides whether to slide it in or set it straight to rest.
void StageManager::PlaceBoard(const std::shared_ptr<StageData>& stageData) {
  const std::int32_t w = stageData->boardWidth;
  const std::int32_t h = stageData->boardHeight;
  if (gridObjectsContainer) {
    gridObjectsContainer->transform().localPosition =
        glm::vec3(-static_cast<float>(w) / 2.0f, -static_cast<float>(h) / 2.0f, 0.0f);
  }
  // The boundaries come out in the stage's own space but are used as its local position. The two
  // agree while the stage rests at its parent's origin, unrotated and unscaled, so they must be
  // measured before it is moved.
  glm::vec3 start, end;
  CalculateBoundaries(_camera.get(), transform(), w, start, end);
  transform().localPosition = start;
  GenerateWalls(w, h);
  GenerateFloor(w, h);
  GenerateClouds(w, h);
  if (_stationManager) _stationManager->GenerateStations();
  if (_conveyorManager && gridObjectsContainer) _conveyorManager->InitializeConveyors(*gridObjectsContainer);
}

engine::Routine StageManager::BuildStage(bool playTransition) {
  _stageLoading = true;
  // A copy held by the routine keeps the record alive over its suspensions and gives both events
  // the same record.
  const std::shared_ptr<StageData> stageData = _stageData;
  // Sent before any piece is placed, so listeners can drop what belongs to the previous board
  // first.
  EventManager::SendEvent(EvLoadStage(stageData));
  PlaceBoard(stageData);
  const glm::vec3 start = transform().localPosition;

  // Even without a slide the loaded event waits one frame, so InitializeStage has returned to its
  // caller before listeners hear it.
  if (!playTransition) {
    transform().localPosition = glm::vec3(0.0f);
    co_await engine::NextFrame();
    EventManager::SendEvent(EvStageLoaded(stageData));
    _stageLoading = false;
    co_return;
  }

  if (GameInput::InputManager::exists()) {
    GameInput::InputManager::instance().TakeControl(*this);
    _holdsSlideControl = true;
  }
  // Covers a routine stopped halfway through the slide. After a normal end the flag is already
  // clear and the guard's call does nothing.
  SlideControlGuard guard{engine::Ref<StageManager>(this), [this] { ReleaseSlideControl(); }};
  // With the default 1.5 seconds and curve, t = 0.75 gives p = 0.5, so a board that started at x =
  // 14 is at 7. The clamp stops a curve that overshoots from carrying the board past its rest. A
  // transition time of zero skips the loop, so nothing is divided by it.
  for (float t = 0.0f; t < _transitionTime; t += engine::Time::deltaTime()) {
    const float p = std::clamp(_transitionAnimation.Evaluate(t / _transitionTime), 0.0f, 1.0f);
    transform().localPosition = start + (glm::vec3(0.0f) - start) * p;
    co_await engine::NextFrame();
  }
  // The last step can fall short of the curve's end, so the rest position is set exactly.
  transform().localPosition = glm::vec3(0.0f);
  // Control goes back before the event, so listeners do not run while the sliding stage still
  // holds the input.
  ReleaseSlideControl();
  EventManager::SendEvent(EvStageLoaded(stageData));
  _stageLoading = false;
}

// Reached from the slide's end, its guard, OnDisable, OnDestroy and DestroyInternal, in whatever
// order these happen. The flag is cleared before the manager is called, so control is given back
// once for each time it was taken, even if the call leads back here.
void StageManager::ReleaseSlideControl() {
  if (!_holdsSlideControl) return;
  _holdsSlideControl = false;
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().ReleaseControl(*this);
}

void StageManager::CalculateBoundaries(const engine::Camera* camera, const engine::Transform& stageTransform,
                                       std::int32_t boardWidth, glm::vec3& startPosition, glm::vec3& endPosition) {
  // Half the board plus the buffer, so the whole board clears the edge and not just its centre. A
  // width of 8 gives b = 10; with screen edges at local x = -9 and 9 the start is 19 and the end
  // -19.
  const float b = static_cast<float>(boardWidth) * 0.5f + STAGE_BOUNDS_BUFFER;
  if (!camera) {
    // No camera to measure the screen by: slide from just beside the board.
    startPosition = glm::vec3(b, 0.0f, 0.0f);
    endPosition = glm::vec3(-b, 0.0f, 0.0f);
    return;
  }
  // The depth of the board in front of the camera. A perspective view is wider further away, so
  // the screen edges must be measured at the board's own distance.
  const float d = camera->transform().InverseTransformPoint(stageTransform.position()).z;
  const glm::vec3 left = camera->ViewportToWorldPoint(glm::vec3(0.0f, 0.0f, d));
  const glm::vec3 right = camera->ViewportToWorldPoint(glm::vec3(1.0f, 0.0f, d));
  const float lx = stageTransform.InverseTransformPoint(left).x;
  const float rx = stageTransform.InverseTransformPoint(right).x;
  startPosition = glm::vec3(rx + b, 0.0f, 0.0f);
  endPosition = glm::vec3(lx - b, 0.0f, 0.0f);
}

// Seconds per unit of travel: from 19 to -19 is 38 units, so 14 / 38 is about 0.37. The two x
// values must differ.
float StageManager::GetPlaybackUnitTime(const glm::vec3& startPosition, const glm::vec3& endPosition) {
  return PLAYBACK_TRANSITION_TIME / std::fabs(startPosition.x - endPosition.x);
}

// Gives null for a missing template or container or when the pool yields nothing, and the callers
// then skip the rotation. A wall that was obtained is listed at once, so DestroyInternal can
// return it to the pool.
engine::GameObject* StageManager::TakeWall(const engine::Template* t, GridCell cell) {
  if (!t || !gridObjectsContainer) return nullptr;
  GameObject* wall = Pooling::InstancePool::GetObj(t);
  if (!wall) return nullptr;
  wall->transform().SetParent(&gridObjectsContainer->transform(), false);
  wall->transform().localPosition = glm::vec3(static_cast<float>(cell.x), static_cast<float>(cell.y), 0.0f);
  _stageObjects.emplace_back(wall);
  if (_viewData) {
    for (engine::Renderer* r : wall->GetComponentsInChildren<engine::Renderer>()) {
      // A pooled wall may still wear the colours of an earlier board, so its slots are painted on
      // each use.
      for (int slot = 0; slot < r->materialCount(); ++slot) PaintSlot(*r, slot, _viewData->colorWalls, _viewData->emissiveWalls);
    }
  }
  return wall;
}

void StageManager::CreateWallVisuals(const engine::Template* t, GridCell cell, CornerWallOrientations orientation) {
  if (GameObject* wall = TakeWall(t, cell)) {
    if (auto* rotatable = wall->GetComponent<RotatableObject>()) rotatable->RotateObject(orientation);
  }
}

void StageManager::CreateWallVisuals(const engine::Template* t, GridCell cell, SideWallOrientations orientation) {
  if (GameObject* wall = TakeWall(t, cell)) {
    if (auto* rotatable = wall->GetComponent<RotatableObject>()) rotatable->RotateObject(orientation);
  }
}

// The corners take the four end cells and the loops fill only what lies between. A 5 by 4 board
// gets 4 corners, 6 pieces along top and bottom and 4 along the sides, 14 in all. A side of length
// 2 has no cells between its corners, so its loop does not run.
void StageManager::GenerateWalls(std::int32_t w, std::int32_t h) {
  if (w < 1 || h < 1) return;
  CreateWallVisuals(_cornerTemplate, {0, 0}, CornerWallOrientations::BottomLeft);
  CreateWallVisuals(_cornerTemplate, {w - 1, 0}, CornerWallOrientations::BottomRight);
  CreateWallVisuals(_cornerTemplate, {w - 1, h - 1}, CornerWallOrientations::TopRight);
  CreateWallVisuals(_cornerTemplate, {0, h - 1}, CornerWallOrientations::TopLeft);
  for (std::int32_t x = 1; x <= w - 2; ++x) {
    CreateWallVisuals(_edgeTemplate, {x, h - 1}, SideWallOrientations::Top);
    CreateWallVisuals(_edgeTemplate, {x, 0}, SideWallOrientations::Bottom);
  }
  for (std::int32_t y = 1; y <= h - 2; ++y) {
    CreateWallVisuals(_edgeTemplate, {0, y}, SideWallOrientations::Left);
    CreateWallVisuals(_edgeTemplate, {w - 1, y}, SideWallOrientations::Right);
  }
}

void StageManager::GenerateFloor(std::int32_t w, std::int32_t h) {
  if (!_floorTemplate || !gridObjectsContainer) return;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      GameObject* tile = Pooling::InstancePool::GetObj(_floorTemplate);
      if (!tile) continue;
      tile->transform().SetParent(&gridObjectsContainer->transform(), false);
      tile->transform().localPosition = glm::vec3(static_cast<float>(x), static_cast<float>(y), 0.0f);
      // Taken before the append, so the size is the index the tile is about to get. On a 5 by 4
      // board with its 14 walls listed, cell (0,0) gets 14 and (2,1) gets 14 + 5 + 2 = 21. Using
      // the size after the append would point each cell at the next tile.
      _floorAddresses[{x, y}] = static_cast<std::int32_t>(_stageObjects.size());
      _stageObjects.emplace_back(tile);
      if (!_viewData) continue;
      // A tile with its own view component takes the colours through that. Otherwise slot 0 is
      // painted as the tile and slot 1, if the renderer has one, as the grout.
      if (auto* view = tile->GetComponent<FloorTileView>()) {
        view->SetColors(_viewData->colorFloorGeneric, _viewData->emissiveFloorGeneric, _viewData->colorGrout,
                        _viewData->emissiveGrout);
      } else if (auto* r = tile->GetComponentInChildren<engine::Renderer>()) {
        PaintSlot(*r, 0, _viewData->colorFloorGeneric, _viewData->emissiveFloorGeneric);
        if (r->materialCount() > 1) PaintSlot(*r, 1, _viewData->colorGrout, _viewData->emissiveGrout);
      }
    }
  }
}

// Needs the floor to be generated first, since it looks the tile up by cell. Only the tile colour
// changes and the grout keeps the generic one.
void StageManager::SetFloorColor(GridCell position, StationType type) {
  GameObject* tile = FloorTile(position);
  if (!tile || !_viewData) return;
  const engine::Color* color = nullptr;
  const engine::Color* emission = nullptr;
  switch (type) {
    case StationType::Frosting:
      color = &_viewData->colorFrostingLight;
      emission = &_viewData->emissiveFrostingLight;
      break;
    case StationType::Sprinkles:
      color = &_viewData->colorSprinklesLight;
      emission = &_viewData->emissiveSprinklesLight;
      break;
    case StationType::WhippedCream:
      color = &_viewData->colorWhippedCreamLight;
      emission = &_viewData->emissiveWhippedCreamLight;
      break;
    case StationType::Cherries:
      color = &_viewData->colorCherryLight;
      emission = &_viewData->emissiveCherryLight;
      break;
    default: return;
  }
  if (auto* view = tile->GetComponent<FloorTileView>()) {
    view->SetFloorColor(*color, *emission);
  } else if (auto* r = tile->GetComponentInChildren<engine::Renderer>()) {
    PaintSlot(*r, 0, *color, *emission);
  }
}

// Sizes and emission rates follow the board. For 8 by 6, the outer back layer covers 12 by 10 at a
// rate of 6, the inner one 10 by 8 at 24, and the front strip is 9 wide at a rate of 9.
void StageManager::GenerateClouds(std::int32_t w, std::int32_t h) {
  if (!_generateClouds || !gridObjectsContainer) return;
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  struct Cloud {
    const engine::Template* t;
    glm::vec3 position;
    glm::vec3 scale;
    float rate;
  };
  const Cloud clouds[] = {
      {_worldCloudParticles, {fw / 2.0f, fh / 2.0f + 0.75f, 1.75f}, {fw + 4.0f, fh + 4.0f, 0.0f}, fw * fh * 0.125f},
      {_worldCloudParticles, {fw / 2.0f, fh / 2.0f + 0.75f, 1.75f}, {fw + 2.0f, fh + 2.0f, 0.0f}, fw * fh * 0.5f},
      {_worldCloudParticlesFront, {fw / 2.0f, -1.4f, -0.9f}, {fw + 1.0f, 0.5f, 0.0f}, fw + 1.0f},
  };
  const bool showEffects = SettingsManager::ShouldShowBackgroundEffects();
  for (const Cloud& cloud : clouds) {
    if (!cloud.t) continue;
    GameObject& go = engine::Instantiate(*cloud.t, &gridObjectsContainer->transform());
    // Kept inactive while it is configured, so the system does not start emitting with the
    // template's shape and rate. The component search is therefore told to include inactive
    // objects.
    go.SetActive(false);
    go.transform().localPosition = cloud.position;
    if (auto* ps = go.GetComponentInChildren<engine::ParticleSystem>(true)) {
      ps->shape.scale = cloud.scale;
      ps->emission.rateOverTime = cloud.rate;
      ps->emission.rateOverTimeMultiplier = 1.0f;
      if (_viewData) ps->main.startColor = _viewData->colorClouds;
    }
    go.SetActive(true);
    // With background effects off the clouds are still created and listed, only paused, so they
    // can be resumed later without being rebuilt.
    if (!showEffects) {
      if (auto* ps = go.GetComponentInChildren<engine::ParticleSystem>()) ps->Pause();
    }
    _cloudSystems.emplace_back(&go);
  }
}

// ---- Destruction --------------------------------------------------------------

void StageManager::DestroyStage(bool immediate) {
  // A disabled or inactive stage cannot play the slide, so it is torn down at once even when a
  // slide was asked for.
  if (immediate || !isActiveAndEnabled()) {
    DestroyInternal();
    return;
  }
  StartRoutine(SlideOut());
}

// Expects the board at its local origin, where the build leaves it, because each step places it at
// a fraction of the end position rather than moving it on from where it is. A missing record
// counts as width 0, which leaves just the buffer beyond the edge.
engine::Routine StageManager::SlideOut() {
  _stageDestroying = true;
  glm::vec3 start, end;
  CalculateBoundaries(_camera.get(), transform(), _stageData ? _stageData->boardWidth : 0, start, end);
  for (float t = 0.0f; t < _transitionTime; t += engine::Time::deltaTime()) {
    const float p = std::clamp(_transitionAnimation.Evaluate(t / _transitionTime), 0.0f, 1.0f);
    transform().localPosition = end * p;
    co_await engine::NextFrame();
  }
  transform().localPosition = end;
  DestroyInternal();
}

void StageManager::DestroyInternal() {
  // The pooled views hang under the grid container, so they go back to the pool before the stage
  // object is destroyed; otherwise they could be destroyed with it. Entries whose object is
  // already gone are skipped.
  for (const auto& object : _stageObjects) {
    if (object) Pooling::InstancePool::ReleaseObj(object.get());
  }
  _stageObjects.clear();
  _floorAddresses.clear();
  if (_destroyed) return;
  // Set before the managers are cleared, so a call that comes back in during the cleanup stops at
  // the test above.
  _destroyed = true;
  if (_conveyorManager) _conveyorManager->Cleanup();
  if (_stationManager) _stationManager->ClearStations();
  if (_donutManager) _donutManager->ClearDonuts();
  ReleaseSlideControl();
  engine::Destroy(gameObject());
}

// A stage switched off in mid-slide may never finish its routine. Without this it would keep the
// input control while ignoring every button.
void StageManager::OnDisable() { ReleaseSlideControl(); }

void StageManager::OnDestroy() {
  ReleaseSlideControl();
  StopAllRoutines();
}

// ---- Per frame ------------------------------------------------------------------

void StageManager::Update() {
  // Sleep holds back the simulation, the sound level and the visit check. The visit timer compares
  // clock times, so time spent asleep still counts towards it.
  if (_asleep) return;
  UpdateSimulation();
  UpdateAudioSettings();
  // A stage built at 50 seconds is recorded in the first awake frame after 230. Clearing the flag
  // first makes this happen once per build.
  if (_setVisited && static_cast<float>(engine::Time::time()) - _timeStarted > VISITED_TIME_THRESHOLD) {
    _setVisited = false;
    if (_stageData) SaveManager::SetStageVisited(_stageData->stageName);
  }
}

// ---- Editing and queries -----------------------------------------------------------

void StageManager::AddConveyorBelt(GridCell trailingPosition, GridCell position, Orientation orientation, bool isFixed,
                                   bool playSoundEffect) {
  if (_conveyorManager) _conveyorManager->AddConveyorBelt(trailingPosition, position, orientation, isFixed, playSoundEffect);
}

void StageManager::CreateStationAtPosition(GridCell currentPosition, GridCell previousPosition, Orientation orientation,
                                           BoardPieceType boardPieceType, StationType filterType,
                                           std::int32_t teleporterId, bool isFixedConveyor, bool playSoundEffect) {
  if (!_conveyorManager || !_stageData) return;
  // For a belt the previous cell is the one it trails from and the current cell is where it is
  // laid. The other kinds below use only the previous cell.
  if (boardPieceType == BoardPieceType::Conveyor) {
    _conveyorManager->AddConveyorBelt(previousPosition, currentPosition, orientation, isFixedConveyor, playSoundEffect);
    return;
  }
  // The order matters: the belt leaves the cell, the record gains the piece, and then the views
  // are regenerated. Regenerating before the record is edited would show the old board.
  _conveyorManager->RemoveConveyorBelt(previousPosition, false);
  _stageData->CreateStationAtPosition(boardPieceType, filterType, previousPosition, orientation, teleporterId);
  if (_stationManager) _stationManager->RegenerateStations();
  // The belts beside the new piece change their rails.
  _conveyorManager->UpdateConveyorEdges(previousPosition, nullptr);
}

void StageManager::DestroyStationAtPosition(GridCell position, BoardPieceType boardPieceType) {
  if (!_conveyorManager || !_stageData) return;
  if (boardPieceType == BoardPieceType::Conveyor) {
    _conveyorManager->RemoveConveyorBelt(position, true);
    return;
  }
  // The same order as when creating a piece, with the neighbouring belts' edges updated last so
  // that they are worked out against the changed board.
  _conveyorManager->RemoveConveyorBelt(position, false);
  _stageData->RemoveStationAtPosition(position);
  if (_stationManager) _stationManager->RegenerateStations();
  _conveyorManager->UpdateConveyorEdges(position, nullptr);
}

void StageManager::RotateConveyorAtPosition(GridCell position, Orientation orientation) {
  if (_conveyorManager) _conveyorManager->RotateConveyorBelt(position, orientation);
}

void StageManager::ResetGrid(bool isManualReset) {
  // Sent while the old layout is still there, so listeners can read it before it is cleared.
  EventManager::SendEvent(EvStageReset(isManualReset));
  if (_conveyorManager) _conveyorManager->RemoveAllConveyorBelts();
}

void StageManager::Undo() {
  EventManager::SendEvent(EvUsedUndo());
  if (_conveyorManager) _conveyorManager->Undo();
}

void StageManager::Redo() {
  if (_conveyorManager) _conveyorManager->Redo();
}

bool StageManager::CanUndo() const { return _conveyorManager && _conveyorManager->CanUndo(); }
bool StageManager::CanRedo() const { return _conveyorManager && _conveyorManager->CanRedo(); }

bool StageManager::TryShowLastCompletedSolution() {
  if (!_stageData || !_conveyorManager) return false;
  std::shared_ptr<StageData> stored;
  // Both ways to fail are settled before the reset, so the player's present layout is not lost
  // when there is nothing to show.
  if (!SaveManager::TryGetCompletedLayoutForStage(_stageData->stageName, stored) || !stored) return false;
  ResetGrid(false);
  // Stays in force until the function returns, covering each belt laid below, so that belts at the
  // end points keep their stored orientation.
  ConveyorManager::ScopedSwitch noSnapping(ConveyorManager::SkipEndPointConveyorSnapping);
  for (const auto& belt : stored->startingConveyorBelts) {
    if (!belt) continue;
    const GridCell cell{belt->X(), belt->Y()};
    // A stored belt has no drawn path behind it, so its own cell is passed as the trailing one
    // too. The belts are laid as ordinary, silent ones.
    _conveyorManager->AddConveyorBelt(cell, cell, belt->orientation, false, false);
  }
  return true;
}

std::vector<std::shared_ptr<ConveyorBelt>> StageManager::GetConveyorBelts() const {
  return _conveyorManager ? _conveyorManager->GetConveyorBelts() : std::vector<std::shared_ptr<ConveyorBelt>>{};
}

std::shared_ptr<ConveyorBelt> StageManager::GetConveyorBelt(GridCell position) const {
  return _conveyorManager ? _conveyorManager->GetConveyorBelt(position) : nullptr;
}

// A laid belt takes precedence over a station at the same cell. Fixed belts are not found by the
// first lookup.
std::shared_ptr<IBoardPiece> StageManager::GetBoardPiece(GridCell position) const {
  if (auto belt = GetConveyorBelt(position)) return belt;
  return _stationManager ? _stationManager->GetStation(position) : nullptr;
}

bool StageManager::SpaceOccupied(GridCell position) const {
  return _conveyorManager && _conveyorManager->SpaceOccupied(position);
}

// Fixed belts count as stations here because they are part of the board and not of the layout the
// player lays.
bool StageManager::CellOccupiedByStation(GridCell position) const {
  if (_stationManager && _stationManager->CellOccupied(position)) return true;
  return _conveyorManager && _conveyorManager->GetFixedConveyorBelt(position) != nullptr;
}

bool StageManager::IsNeighborOfType(std::type_index type, GridCell position, Orientation direction) {
  StageManager* stage = GameplayManager::currentStage.get();
  if (!stage || !stage->_stageData) return false;
  const GridCell neighbor = Utilities::GetNeighboringCell(*stage->_stageData, position, direction);
  const std::shared_ptr<IBoardPiece> piece = stage->GetBoardPiece(neighbor);
  // Dereferencing inside typeid yields the object's run-time class, so a piece of a class derived
  // from the requested one does not match. An empty neighbouring cell gives false.
  return piece && std::type_index(typeid(*piece)) == type;
}

bool StageManager::HasNeighborOfType(std::type_index type, GridCell position, Orientation& neighborDirection) {
  // The order decides ties: with matches to the right and to the left, the answer is Right. The
  // out value is written in both outcomes, so callers need not set it beforehand.
  for (Orientation d : {Orientation::Up, Orientation::Right, Orientation::Down, Orientation::Left}) {
    if (IsNeighborOfType(type, position, d)) {
      neighborDirection = d;
      return true;
    }
  }
  neighborDirection = Orientation::None;
  return false;
}

void StageManager::BuildAndClearConveyors() {
  if (_conveyorManager) _conveyorManager->RebuildConveyors();
}

bool StageManager::WillResultInWin() {
  if (!_stageSimulation) return false;
  // Hands over the present layout first; without this the prediction would judge the last one
  // handed over and miss edits made since. The call is therefore not a pure query.
  if (_conveyorManager) _conveyorManager->RebuildConveyors();
  return _stageSimulation->WillResultInWin();
}

bool StageManager::HasPlayerPlacedConveyorBeltOnStage() const {
  return _conveyorManager && _conveyorManager->HasPlayerPlacedConveyorBeltOnStage();
}

bool StageManager::CheckPathForTutorial(const std::vector<GridCell>& requiredPoints) const {
  return _conveyorManager && _conveyorManager->CheckPathForTutorial(requiredPoints);
}
