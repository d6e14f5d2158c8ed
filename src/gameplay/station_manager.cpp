/*
 * Builds the board's station views from the stage record, returns them to the pool, and keeps a
 * map from cell to piece for lookups. Generation takes a pooled view per piece, places, colours
 * and turns it, then files it in a list matched by index or in a map keyed by cell or ID, which
 * the beat animations and corner code read later. The cell map holds pieces rather than views, so
 * a cell is occupied even where no view could be made. Generation only adds to these containers,
 * so they must be cleared before it runs again. The last part works out which corners of
 * turntables and exits join neighbouring belts.
 */
#include "gameplay/station_manager.h"

#include "board/conveyor_belt.h"
#include "board/end_point.h"
#include "board/fixed_wall.h"
#include "board/stage_data.h"
#include "board/start_point.h"
#include "board/station.h"
#include "board/utilities.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/stage_manager.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/board_piece_views.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/station_views.h"
#include "presentation/world_view_data_manager.h"

using engine::GameObject;

namespace {

// The caller names the controller that fits the template. Without look data, or on a view that
// lacks that controller, the colours stay as they came from the pool.
template <typename Controller, typename Piece>
void InitializeColours(GameObject& view, const WorldViewData* look, const std::shared_ptr<Piece>& piece) {
  if (!look) return;
  if (auto* controller = view.GetComponent<Controller>()) controller->Initialize(*look, piece);
}

void Turn(GameObject& view, Orientation orientation) {
  if (auto* rotatable = view.GetComponent<RotatableObject>()) rotatable->RotateObject(orientation);
}

// The hat a pusher or exit took goes back with it, so a cleared board holds no pooled view.
void Release(GameObject* view) {
  // Null is normal here: the index-matched lists keep empty slots for pieces without a view.
  if (!view) return;
  if (auto* icon = view->GetComponent<IconController>(); icon && icon->_currentHat) {
    Pooling::InstancePool::ReleaseObj(icon->_currentHat.get());
    // Cleared because the view will be reused: a pointer left behind would hand the same hat back
    // a second time at the next release.
    icon->_currentHat = nullptr;
  }
  Pooling::InstancePool::ReleaseObj(view);
}

void Release(const engine::Ref<StationViewBase>& view) {
  if (view) Release(&view->gameObject());
}

void Release(const engine::Ref<GameObject>& view) { Release(view.get()); }

}  // namespace

// Has to run before generation: without the stage manager no view is made, and without the
// conveyor manager no corner state is computed.
void StationManager::Awake() {
  _stageManager = GetComponent<StageManager>();
  _conveyorManager = GetComponent<ConveyorManager>();
}

// Returns null when the template, the stage, its grid container or a pooled object is missing, and
// callers carry on without a view. Positions are local to the container, one unit per cell, so a
// piece at (3, 2) sits at (3, 2, 0) and moves with the board. The caller has to file the view,
// since ClearStations releases only what the lists and maps hold.
GameObject* StationManager::TakeView(const engine::Template* t, const IBoardPiece& piece) {
  if (!t || !_stageManager || !_stageManager->gridObjectsContainer) return nullptr;
  GameObject* view = Pooling::InstancePool::GetObj(t);
  if (!view) return nullptr;
  view->transform().SetParent(&_stageManager->gridObjectsContainer->transform(), false);
  view->transform().localPosition = glm::vec3(static_cast<float>(piece.X()), static_cast<float>(piece.Y()), 0.0f);
  return view;
}

// Needs stage data, which GenerateStations has checked. It runs for a station without a view too,
// because the list slot, the floor colour and the cell entry do not depend on one.
void StationManager::PositionStation(GameObject* view, const std::shared_ptr<Station>& station) {
  // Added even when null: AnimateByIndex pairs this slot with the station at the same index.
  _stationViews.emplace_back(view ? view->GetComponent<StationViewBase>() : nullptr);
  if (view) {
    view->transform().localPosition =
        glm::vec3(static_cast<float>(station->X()), static_cast<float>(station->Y()), 0.0f);
    Turn(*view, station->orientation());
  }
  const StageData& data = *_stageManager->stageData();
  // The colour goes on the neighbouring cell the station faces, not on the station's own cell.
  const GridCell faced = Utilities::GetNeighboringCell(data, {station->X(), station->Y()}, station->orientation());
  _stageManager->SetFloorColor(faced, station->stationType());
  _stationMap[{station->X(), station->Y()}] = station;
}

// The groups are filed in a fixed order, and a later one overwrites an earlier one in the same
// cell: an exit replaces a start, which replaces a wall. Does nothing without stage data.
void StationManager::GenerateStations() {
  if (!_stageManager || !_stageManager->stageData()) return;
  const StageData& data = *_stageManager->stageData();
  const WorldViewData* look = WorldViewDataManager::GetWorldViewDataOrTitle(data.worldNumber);

  for (const auto& station : data.stations) {
    if (!station) continue;
    GameObject* view = nullptr;
    switch (station->stationType()) {
      case StationType::Frosting:
        if ((view = TakeView(_frostingStationTemplate, *station)))
          InitializeColours<FrostingStationMaterialController>(*view, look, station);
        break;
      case StationType::Sprinkles:
        if ((view = TakeView(_sprinkleStationTemplate, *station)))
          InitializeColours<SprinkleStationMaterialController>(*view, look, station);
        break;
      case StationType::WhippedCream:
        if ((view = TakeView(_whippedCreamStationTemplate, *station)))
          InitializeColours<WhippedCreamStationMaterialController>(*view, look, station);
        break;
      case StationType::Cherries:
        if ((view = TakeView(_cherryStationTemplate, *station)))
          InitializeColours<CherryStationMaterialController>(*view, look, station);
        break;
      // A type with no template here keeps a null view but still goes through PositionStation, so
      // its cell and list slot are filled.
      default: break;
    }
    PositionStation(view, station);
  }

  for (const auto& pusher : data.pushers) {
    if (!pusher) continue;
    GameObject* view = TakeView(_pusherStationTemplate, *pusher);
    // Keeps one slot per pusher, null or not, for the same index match as the stations.
    _pusherViews.emplace_back(view ? view->GetComponent<StationViewBase>() : nullptr);
    if (view) {
      InitializeColours<PusherStationMaterialController>(*view, look, pusher);
      Turn(*view, pusher->orientation());
      if (auto* icon = view->GetComponent<IconController>()) icon->SetIcon(pusher->stationType(), pusher->orientation());
    }
    _stationMap[{pusher->X(), pusher->Y()}] = pusher;
  }

  for (const auto& splitter : data.togglingConveyorBelts) {
    if (!splitter) continue;
    GameObject* view = TakeView(_togglerStationTemplate, *splitter);
    _togglerViews.emplace_back(view ? view->GetComponent<StationViewBase>() : nullptr);
    if (view) {
      InitializeColours<ToggleMaterialController>(*view, look, splitter);
      Turn(*view, splitter->orientation);
    }
    _stationMap[{splitter->X(), splitter->Y()}] = splitter;
  }

  for (const auto& turntable : data.turntableConveyorBelts) {
    if (!turntable) continue;
    const GridCell cell{turntable->X(), turntable->Y()};
    GameObject* view = TakeView(_turntableStationTemplate, *turntable);
    // Filed before the view is checked, so the cell counts as occupied even if the pool gave
    // nothing.
    _stationMap[cell] = turntable;
    if (!view) continue;
    auto* station = view->GetComponent<StationViewBase>();
    _turntableViewMap[cell] = station;
    InitializeColours<TurntableStationMaterialController>(*view, look, turntable);
    Turn(*view, turntable->orientation);
    // Shows the turntable's present state at once; the beat animates it only when the next
    // simulation step is due.
    if (station) station->AnimateStation(*turntable);
  }

  for (const auto& wall : data.fixedWalls) {
    if (!wall) continue;
    GameObject* view = TakeView(_fixedWallTemplate, *wall);
    // Walls are not animated by index, so only real views are listed, and only for their release.
    if (view) {
      _fixedWallViews.emplace_back(view);
      InitializeColours<FixedWallStationMaterialController>(*view, look, wall);
    }
    _stationMap[{wall->X(), wall->Y()}] = wall;
  }

  for (const auto& start : data.startPoints) {
    if (!start) continue;
    GameObject* view = nullptr;
    // A non-zero TeleportId makes the start a teleport exit, with its own template and effects set
    // up from that id; zero is an ordinary start.
    if (start->TeleportId != 0) {
      if ((view = TakeView(_teleportExitStation, *start))) {
        InitializeColours<TeleportExitMaterialController>(*view, look, start);
        if (auto* effects = view->GetComponent<TeleporterEffectsController>()) effects->Initialize(start->TeleportId);
      }
    } else if ((view = TakeView(_startStationTemplate, *start))) {
      InitializeColours<StartStationMaterialController>(*view, look, start);
    }
    if (view) Turn(*view, start->orientation());
    _stationMap[{start->X(), start->Y()}] = start;
    if (view) _startViewMap[start->ID()] = view->GetComponent<StationViewBase>();
  }

  for (const auto& end : data.endPoints) {
    if (!end) continue;
    GameObject* view = nullptr;
    // The same rule as for starts, here giving the teleport entrance. Only an ordinary exit is
    // given an icon for the type it receives.
    if (end->TeleportId != 0) {
      if ((view = TakeView(_teleportStation, *end))) {
        InitializeColours<TeleportEntranceMaterialController>(*view, look, end);
        if (auto* effects = view->GetComponent<TeleporterEffectsController>()) effects->Initialize(end->TeleportId);
      }
    } else if ((view = TakeView(_endStationTemplate, *end))) {
      InitializeColours<EndStationMaterialController>(*view, look, end);
      if (auto* icon = view->GetComponent<IconController>()) icon->SetIcon(end->ReceivingType(), end->orientation());
    }
    if (view) {
      Turn(*view, end->orientation());
      _endViewMap[end->ID()] = view->GetComponent<StationViewBase>();
    }
    _stationMap[{end->X(), end->Y()}] = end;
  }
}

// Each view goes back to the pool before its container is emptied, because the containers are
// where the views are found. The floor colours set by PositionStation are not touched.
void StationManager::ClearStations() {
  for (const auto& view : _stationViews) Release(view);
  _stationViews.clear();
  for (const auto& view : _pusherViews) Release(view);
  _pusherViews.clear();
  for (const auto& view : _fixedWallViews) Release(view);
  _fixedWallViews.clear();
  for (const auto& view : _togglerViews) Release(view);
  _togglerViews.clear();
  for (const auto& [cell, view] : _turntableViewMap) Release(view);
  _turntableViewMap.clear();
  for (const auto& [id, view] : _startViewMap) Release(view);
  _startViewMap.clear();
  for (const auto& [id, view] : _endViewMap) Release(view);
  _endViewMap.clear();
  _stationMap.clear();
}

// The order matters: generating over three old stations would leave six slots, and the first three
// would still be the old views.
void StationManager::RegenerateStations() {
  ClearStations();
  GenerateStations();
}

std::shared_ptr<IBoardPiece> StationManager::GetStation(GridCell cell) const {
  auto it = _stationMap.find(cell);
  return it == _stationMap.end() ? nullptr : it->second;
}

bool StationManager::CellOccupied(GridCell cell) const { return _stationMap.contains(cell); }

// ---- Corners ------------------------------------------------------------------

StationViewBase* StationManager::CornerView(const IBoardPiece& piece) const {
  // Turntable views are found by cell and exit views by ID, as GenerateStations filed them. Other
  // pieces give null, which ends the corner update.
  if (dynamic_cast<const TurntableConveyorBelt*>(&piece)) {
    auto it = _turntableViewMap.find({piece.X(), piece.Y()});
    return it == _turntableViewMap.end() ? nullptr : it->second.get();
  }
  if (const auto* end = dynamic_cast<const EndPoint*>(&piece)) {
    auto it = _endViewMap.find(end->ID());
    return it == _endViewMap.end() ? nullptr : it->second.get();
  }
  return nullptr;
}

// Fills the corners in the order front-left, front-right, back-left, back-right, seen from the
// piece's own facing. Returns false and leaves state untouched for other pieces or without a
// conveyor manager.
bool StationManager::ComputeCornerState(const StageData& stageData, GridCell cell, const IBoardPiece& piece,
                                        StationCornerState& state) const {
  const auto* turntable = dynamic_cast<const TurntableConveyorBelt*>(&piece);
  const auto* end = dynamic_cast<const EndPoint*>(&piece);
  if ((!turntable && !end) || !_conveyorManager) return false;
  const Orientation front = turntable ? turntable->orientation : end->orientation();
  const Orientation back = Utilities::GetOppositeOrientation(front);
  const Orientation left = Utilities::RotateOrientation(front, RotationDirection::Counterclockwise);
  const Orientation right = Utilities::RotateOrientation(front, RotationDirection::Clockwise);
  // A turntable counts a belt next to it whatever way the belt runs. An exit counts only a belt
  // that runs into it: the neighbour on its left must be oriented to its right.
  auto counts = [&](Orientation direction) {
    GridCell n;
    if (!Utilities::TryGetNeighboringCell(stageData, cell, direction, n)) return false;
    // A neighbour that is found can still lie outside the board: on a board 8 wide, x = 8 is
    // turned down here.
    if (n.x < 0 || n.y < 0 || n.x >= stageData.boardWidth || n.y >= stageData.boardHeight) return false;
    std::shared_ptr<ConveyorBelt> belt = _conveyorManager->GetConveyorBelt(n);
    if (turntable) return belt != nullptr || _conveyorManager->GetFixedConveyorBelt(n) != nullptr;
    // The fixed belt is looked up only when the cell has no other belt, so a belt running the
    // wrong way is not replaced by a fixed one.
    if (!belt) belt = _conveyorManager->GetFixedConveyorBelt(n);
    return belt && belt->orientation == Utilities::GetOppositeOrientation(direction);
  };
  const bool f = counts(front), b = counts(back), l = counts(left), r = counts(right);
  // A turntable corner needs belts on both of its sides, an exit corner on at least one. With
  // belts at the front and left only, a turntable gets {true, false, false, false} and an exit
  // {true, true, true, false}.
  if (turntable) {
    state = {f && l, f && r, b && l, b && r};
  } else {
    state = {f || l, f || r, b || l, b || r};
  }
  return true;
}

// Views without rounded parts are dropped before any neighbour is looked up, and a failed
// computation leaves the corners as they were.
void StationManager::ShowCorners(const StageData& stageData, GridCell cell, const IBoardPiece& piece) {
  StationViewBase* view = CornerView(piece);
  if (!view || !view->hasRoundyBits) return;
  StationCornerState state;
  if (ComputeCornerState(stageData, cell, piece, state)) view->SetCornerState(state);
}

void StationManager::UpdateTurntableStationCorners(const StageData& stageData, GridCell cell, const IBoardPiece& piece) {
  ShowCorners(stageData, cell, piece);
}

void StationManager::UpdateTeleportStationCorners(const StageData& stageData, GridCell cell, const IBoardPiece& piece) {
  ShowCorners(stageData, cell, piece);
}

// Exits take the teleport path whatever their TeleportId; hasRoundyBits on the view then decides
// whether anything changes. Other pieces are ignored.
void StationManager::UpdateStationCorners(const StageData& stageData, GridCell cell, const IBoardPiece& piece) {
  if (dynamic_cast<const TurntableConveyorBelt*>(&piece)) {
    UpdateTurntableStationCorners(stageData, cell, piece);
  } else if (dynamic_cast<const EndPoint*>(&piece)) {
    UpdateTeleportStationCorners(stageData, cell, piece);
  }
}
