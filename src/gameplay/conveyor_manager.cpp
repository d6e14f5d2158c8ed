/*
 * Keeps the laid belts as a history of board snapshots, and keeps pooled views and their edge
 * rails in step with the snapshot shown. An edit normally pushes a copy of that snapshot, changes
 * the copy, then refreshes one cell through ShowCell or the board through SetConveyorsToState.
 * Both end in RefreshEdgesFrom, which spreads from the changed cells over adjoining belts. Fixed
 * belts come from the simulation and sit in maps of their own, outside the history. The rail rules
 * serve walks and plain queries alike: a null walk reads the live maps and changes nothing.
 * RebuildConveyors hands the shown belts to the simulation as shared records.
 */
#include "gameplay/conveyor_manager.h"

#include <string>
#include <typeinfo>

#include "achievements/achievement_manager.h"
#include "achievements/dunmoor_analytics.h"
#include "board/end_point.h"
#include "board/fixed_wall.h"
#include "board/stage_data.h"
#include "board/start_point.h"
#include "board/station.h"
#include "board/utilities.h"
#include "engine/core/log.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/stage_manager.h"
#include "gameplay/station_manager.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/board_piece_views.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/sound_effect_manager.h"

using Changed = AchievementManager::ConveyorChangedType;
using EventBus::EventManager;

namespace {

constexpr Orientation kDirections[] = {Orientation::Up, Orientation::Right, Orientation::Down, Orientation::Left};

// Never gives None: Right reaches the default branch and becomes Left, while None or any unknown
// value becomes Right. LeftOf and RightOf answer None for such input.
Orientation Reverse(Orientation d) {
  switch (d) {
    case Orientation::Up: return Orientation::Down;
    case Orientation::Down: return Orientation::Up;
    case Orientation::Left: return Orientation::Right;
    default: return Orientation::Right == d ? Orientation::Left : Orientation::Right;
  }
}

// 90 degrees counter-clockwise.
Orientation LeftOf(Orientation d) {
  switch (d) {
    case Orientation::Up: return Orientation::Left;
    case Orientation::Left: return Orientation::Down;
    case Orientation::Down: return Orientation::Right;
    case Orientation::Right: return Orientation::Up;
    default: return Orientation::None;
  }
}

// 90 degrees clockwise.
Orientation RightOf(Orientation d) {
  switch (d) {
    case Orientation::Up: return Orientation::Right;
    case Orientation::Right: return Orientation::Down;
    case Orientation::Down: return Orientation::Left;
    case Orientation::Left: return Orientation::Up;
    default: return Orientation::None;
  }
}

std::string CellDetail(GridCell cell) { return std::to_string(cell.x) + "," + std::to_string(cell.y); }

std::string CellDetail(GridCell cell, Orientation o) { return CellDetail(cell) + "," + std::string(OrientationName(o)); }

ConveyorManager::SoundSink& Sink() {
  static ConveyorManager::SoundSink sink;
  return sink;
}

// A sink that is set takes the sound in place of the manager. With neither a sink nor a manager
// the sound is dropped.
void PlaySound(SoundEffectType type) {
  if (Sink()) {
    Sink()(type);
    return;
  }
  if (SoundEffectManager* sounds = SoundEffectManager::instance()) sounds->PlaySoundEffect(type);
}

}  // namespace

void ConveyorManager::SetSoundSinkForTests(SoundSink sink) { Sink() = std::move(sink); }

// ---- Snapshots ----------------------------------------------------------------

ConveyorManager::ConveyorState::ConveyorState(const ConveyorState& other) { *this = other; }

// A deep copy: the belt records are new, so turning a belt in one snapshot leaves the other as it
// was. The spare is empty here, so every node is allocated; PushNewState avoids that by passing a
// real spare.
ConveyorManager::ConveyorState& ConveyorManager::ConveyorState::operator=(const ConveyorState& other) {
  if (this == &other) return *this;
  ConveyorState none;
  CopyFrom(other, none);
  return *this;
}

namespace {

// A record that only the spare snapshot holds is nobody else's: it is rewritten in place.
void Rewrite(std::shared_ptr<ConveyorBelt>& record, const ConveyorBelt& belt) {
  // GetConveyorBelt and RebuildConveyors hand out these shared records, and a holder would see its
  // belt change if it were rewritten here. The exact type test keeps a derived record from being
  // assigned through its base part; it is replaced by a plain ConveyorBelt instead.
  if (record && record.use_count() == 1 && typeid(*record) == typeid(ConveyorBelt)) {
    *record = ConveyorBelt(belt.orientation, belt.X(), belt.Y(), belt.IsFixed());
  } else {
    record = std::make_shared<ConveyorBelt>(belt.orientation, belt.X(), belt.Y(), belt.IsFixed());
  }
}

}  // namespace

// The spare snapshot is rewritten into the copy where it stands: snapshots a
// few edits apart share most of their cells, and those nodes stay in place
// instead of being taken out of one tree and put into another.
void ConveyorManager::ConveyorState::CopyFrom(const ConveyorState& other, ConveyorState& spare) {
  BeltMap copy = std::move(spare.conveyorBelts);
  // A moved-from map is valid but its content is unspecified, so it is emptied before the leftover
  // nodes go back into it.
  spare.conveyorBelts.clear();
  std::vector<BeltMap::node_type> unused;
  const BoardCellOrder before;
  auto at = copy.begin();
  // Both maps are in cell order and are read in step. Say the spare holds (0,0), (2,0), (4,0) and
  // the source holds (1,0), (2,0). For (1,0) the node of (0,0) is taken out, given the new key and
  // put in before (2,0). The node of (2,0) is rewritten in place, and (4,0) returns to the spare.
  // Nothing is allocated for the tree.
  for (const auto& [cell, belt] : other.conveyorBelts) {
    while (at != copy.end() && before(at->first, cell)) unused.push_back(copy.extract(at++));
    if (at != copy.end() && at->first == cell) {
      Rewrite(at->second, *belt);
      ++at;
      continue;
    }
    if (unused.empty()) {
      copy.emplace_hint(at, cell, std::make_shared<ConveyorBelt>(belt->orientation, belt->X(), belt->Y(), belt->IsFixed()));
      continue;
    }
    BeltMap::node_type node = std::move(unused.back());
    unused.pop_back();
    // A key may change only while its node is outside a tree. The iterator at stands on the first
    // entry after this cell, which makes it the right hint for the insert below.
    node.key() = cell;
    Rewrite(node.mapped(), *belt);
    copy.insert(at, std::move(node));
  }
  while (at != copy.end()) unused.push_back(copy.extract(at++));
  for (BeltMap::node_type& node : unused) spare.conveyorBelts.insert(std::move(node));
  // Moved in last, so the source is read in full before this snapshot changes.
  conveyorBelts = std::move(copy);
}

// ---- The walk of the edge rails ---------------------------------------------------

// The walk reads the board through a dense copy of its cells, taken once per
// walk: a long chain is visited belt by belt with about a dozen lookups each,
// and the ordered maps made those lookups the cost of an edit.
struct ConveyorManager::EdgeWalk {
  // The pointers are borrowed from the manager's maps and hold only until those maps change.
  // PrepareWalk resets each cell before a walk runs, so what a spare walk still contains is not
  // read.
  struct Cell {
    const ConveyorBelt* belt = nullptr;  // the laid, or else the fixed, belt
    BeltView* view = nullptr;            // the fixed, or else the laid, belt's view
    const IBoardPiece* station = nullptr;
    // The belt's, copied with it: the walk reads it from every neighbour.
    Orientation orientation = Orientation::Up;
    // The view was taken from the pool in this refresh: its rails match no state yet.
    bool fresh = false;
    bool visited = false;
  };

  // Every visited view is set, not only those whose state changed.
  bool force = false;

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Cell> cells;
  // A stack of cells still to visit, used in place of recursion so a long chain does not deepen
  // the call stack. A cell may be in it more than once; the visited mark makes later copies do
  // nothing.
  std::vector<GridCell> pending;

  // Row by row: on a board 8 wide, cell (3,2) is at 2 * 8 + 3 = 19. There is no range check, so
  // callers test the cell against the board first.
  std::size_t Index(GridCell c) const { return static_cast<std::size_t>(c.y * width + c.x); }
  bool Visited(GridCell c) const { return cells[Index(c)].visited; }
  void Mark(GridCell c) { cells[Index(c)].visited = true; }
  const Cell& At(GridCell c) const { return cells[Index(c)]; }
};

// Defined here and not in the header because the owning pointer to EdgeWalk needs the complete
// type, which exists only from this point on.
ConveyorManager::ConveyorManager() = default;
ConveyorManager::~ConveyorManager() = default;

// Reuses the vectors of the last walk, so their memory is kept between edits. The spare is moved
// out, so a second walk begun before the first is given back gets its own. Here force must be
// lowered, since UpdateConveyorEdges leaves it raised; the cells are reset later by PrepareWalk.
std::unique_ptr<ConveyorManager::EdgeWalk> ConveyorManager::TakeWalk() const {
  std::unique_ptr<EdgeWalk> walk = std::move(_spareWalk);
  if (!walk) return std::make_unique<EdgeWalk>();
  walk->force = false;
  walk->pending.clear();
  return walk;
}

void ConveyorManager::GiveBackWalk(std::unique_ptr<EdgeWalk> walk) const { _spareWalk = std::move(walk); }

void ConveyorManager::Awake() {
  _stageManager = GetComponent<StageManager>();
  _stationManager = GetComponent<StationManager>();
}

// False for every cell while there is no stage data, so Neighbor fails and no belt is laid until a
// stage is loaded.
bool ConveyorManager::OnBoard(GridCell cell) const {
  const StageManager* stage = _stageManager.get();
  if (!stage || !stage->stageData()) return false;
  const StageData& data = *stage->stageData();
  return cell.x >= 0 && cell.y >= 0 && cell.x < data.boardWidth && cell.y < data.boardHeight;
}

// On a false answer neighbor may still hold the cell off the board; it is left alone only when the
// direction has no offset. The cell is taken by value, so one variable can serve as both input and
// output, as in CheckPathForTutorial.
bool ConveyorManager::Neighbor(GridCell cell, Orientation direction, GridCell& neighbor) const {
  std::int32_t dx = 0, dy = 0;
  Utilities::GetOrientationOffsets(direction, dx, dy);
  if (dx == 0 && dy == 0) return false;
  neighbor = {WrapAdd(cell.x, dx), WrapAdd(cell.y, dy)};
  return OnBoard(neighbor);
}

// A laid belt hides a fixed one in the same cell. PrepareWalk fills its copy to give the same
// preference.
const ConveyorBelt* ConveyorManager::AnyBeltAt(GridCell cell) const {
  const BeltMap& laid = shownState().conveyorBelts;
  if (auto it = laid.find(cell); it != laid.end()) return it->second.get();
  if (auto it = _fixedConveyors.find(cell); it != _fixedConveyors.end()) return it->second.get();
  return nullptr;
}

// ---- History ----------------------------------------------------------------------

void ConveyorManager::PushNewState() {
  // With this flag set, edits change the shown snapshot in place, and undo cannot step between
  // them.
  if (SkipStatePushing) return;
  // Index 0 is the newest snapshot, so those in front of the shown one are the redo steps, and a
  // new edit discards them. With 5 snapshots and index 2, two are dropped and the copy is added: 4
  // remain, the index is 0 and three undos are possible.
  for (; _currentStateIndex > 0; --_currentStateIndex) _conveyorStates.pop_front();
  // With the history full the oldest snapshot goes: its map nodes and belt
  // records are reused for the copy instead of being freed and allocated again.
  ConveyorState spare;
  // More than one snapshot must exist, because the front one is the source of the copy and cannot
  // also be given up as the spare.
  if (static_cast<std::int32_t>(_conveyorStates.size()) >= MAX_UNDO_STATES && _conveyorStates.size() > 1) {
    spare = std::move(_conveyorStates.back());
    _conveyorStates.pop_back();
  }
  ConveyorState copy;
  copy.CopyFrom(_conveyorStates.front(), spare);
  _conveyorStates.push_front(std::move(copy));
  while (static_cast<std::int32_t>(_conveyorStates.size()) > MAX_UNDO_STATES) _conveyorStates.pop_back();
  _needsToPushStateUponReset = true;
}

// With 4 snapshots the oldest has index 3, so undo is possible up to index 2. The cast to a signed
// type matters for an empty history: the limit becomes -1 and the answer is false, where an
// unsigned size would wrap.
bool ConveyorManager::CanUndo() const { return _currentStateIndex < static_cast<std::int32_t>(_conveyorStates.size()) - 1; }

bool ConveyorManager::CanRedo() const { return _currentStateIndex > 0; }

// A step of 1 goes to an older snapshot and -1 to a newer one. The index is not checked here, so
// callers ask CanUndo or CanRedo first.
void ConveyorManager::ShowHistoryStep(std::int32_t step, const char* entry, bool undo) {
  DunmoorAnalytics::WriteEntry(entry);
  // The list describes the latest edits, which no longer match the board after a step through
  // history. If it stayed, a later removal could be reported wrongly as taking away the last added
  // belt.
  _recentlyAddedBelts.clear();
  _currentStateIndex += step;
  const std::int32_t before = conveyorCount();
  SetConveyorsToState();
  const std::int32_t after = conveyorCount();
  // A rise or an equal count, such as 5 to 6 or 5 to 5 when only a direction changed, sounds as a
  // placement. From 5 to 4 sounds as a removal, and from 5 to 2 as a reset.
  if (after >= before) {
    PlaySound(SoundEffectType::PlacePiece);
  } else if (after == before - 1) {
    PlaySound(SoundEffectType::RemovePiece);
  } else {
    PlaySound(SoundEffectType::Reset);
  }
  AchievementManager::OnConveyorsChanged(undo ? Changed::Undo : Changed::Redo);
}

void ConveyorManager::Undo() {
  if (CanUndo()) ShowHistoryStep(1, "UndoConveyorBelt", true);
}

void ConveyorManager::Redo() {
  if (CanRedo()) ShowHistoryStep(-1, "RedoConveyorBelt", false);
}

void ConveyorManager::CleanupHistory() {
  DunmoorAnalytics::WriteEntry("CleanupHistory");
  _conveyorStates.clear();
  // One empty snapshot has to remain: PushNewState copies the front of the history without testing
  // for an empty one. The views are not touched here, which is why Cleanup returns them
  // separately.
  _conveyorStates.emplace_back();
  _currentStateIndex = 0;
  AchievementManager::OnConveyorsChanged(Changed::CleanupHistory);
}

// ---- Views ---------------------------------------------------------------------------

BeltView* ConveyorManager::CreateConveyorObject(const std::shared_ptr<ConveyorBelt>& belt) {
  StageManager* stage = _stageManager.get();
  if (!stage || !stage->gridObjectsContainer) return nullptr;
  return CreateConveyorObject(belt, *stage->gridObjectsContainer);
}

// Takes a view from the pool and sets its parent, place, direction and colours. The caller must
// store the result in one of the view maps, since those maps are what later returns views to the
// pool. Null means no usable view, and the belt itself stays in the snapshot.
BeltView* ConveyorManager::CreateConveyorObject(const std::shared_ptr<ConveyorBelt>& belt,
                                                engine::GameObject& gridParent) {
  if (!_conveyorTemplate) return nullptr;
  engine::GameObject* view = Pooling::InstancePool::GetObj(_conveyorTemplate);
  if (!view) return nullptr;
  view->transform().SetParent(&gridParent.transform(), false);
  view->transform().localPosition = glm::vec3(static_cast<float>(belt->X()), static_cast<float>(belt->Y()), 0.0f);
  if (auto* rotatable = view->GetComponent<RotatableObject>()) rotatable->RotateObject(belt->orientation);
  if (auto* colours = view->GetComponent<ConveyorMaterialController>()) {
    if (_stageManager && _stageManager->viewData()) colours->Initialize(*_stageManager->viewData(), belt);
  }
  BeltView* beltView = view->GetComponent<BeltView>();
  if (!beltView) {
    engine::Log::Error("Gameplay", "The belt template has no BeltView");
    // A view without BeltView cannot be stored in the maps, so it goes back at once instead of
    // staying in the grid with no owner.
    Pooling::InstancePool::ReleaseObj(view);
  }
  return beltView;
}

// Brings all laid views in line with the shown snapshot while touching as few as possible. With
// views at (0,0) and (1,0) and belts at (1,0) and (2,0), the first view is released, the second is
// kept and turned if needed, and a third is created. Cells that look the same as before are not
// added to the rail refresh.
void ConveyorManager::SetConveyorsToState() {
  std::vector<GridCell> changed;
  std::vector<GridCell> created;
  std::vector<engine::Ref<BeltView>> released;
  const BeltMap& belts = shownState().conveyorBelts;
  // Both maps are in cell order, so one pass in step matches every belt to its view.
  const BoardCellOrder before;
  auto shown = _conveyorBelts.begin();
  // Takes out the views that lie before the given cell and so have no belt any more. A null cell
  // means the rest of the map, used once the belts run out.
  auto dropUntil = [&](const GridCell* cell) {
    while (shown != _conveyorBelts.end() && (!cell || before(shown->first, *cell))) {
      released.push_back(shown->second);
      changed.push_back(shown->first);
      shown = _conveyorBelts.erase(shown);
    }
  };
  for (const auto& [cell, belt] : belts) {
    dropUntil(&cell);
    // An entry whose view no longer exists fails the last test and gets a new view below, in the
    // same map slot.
    if (shown != _conveyorBelts.end() && shown->first == cell && shown->second) {
      auto* rotatable = shown->second->GetComponent<RotatableObject>();
      if (rotatable && rotatable->orientation != belt->orientation) {
        rotatable->RotateObject(belt->orientation);
        changed.push_back(cell);
      }
      ++shown;
      continue;
    }
    if (BeltView* view = CreateConveyorObject(belt)) {
      if (shown != _conveyorBelts.end() && shown->first == cell) {
        shown->second = view;
        ++shown;
      } else {
        _conveyorBelts.emplace_hint(shown, cell, view);
      }
      // A pooled view may still carry the rails of its last use. Listing the cell as created makes
      // the walk set them even if the stored state looks equal.
      created.push_back(cell);
    } else if (shown != _conveyorBelts.end() && shown->first == cell) {
      // No view could be made, so the dead entry is dropped and the next refresh tries again.
      shown = _conveyorBelts.erase(shown);
    }
    changed.push_back(cell);
  }
  dropUntil(nullptr);
  // Removed views go back only once the new ones are taken, so none is reused within one refresh.
  for (const auto& view : released) {
    if (view) Pooling::InstancePool::ReleaseObj(&view->gameObject());
  }
  RefreshEdgesFrom(changed, created);
}

// The one-cell form of SetConveyorsToState, used after single edits. It removes, turns or creates
// the view as the snapshot asks, and returns early when nothing visible differs, so no walk is
// run. The snapshot must already hold the edit when this is called.
void ConveyorManager::ShowCell(GridCell cell) {
  const BeltMap& belts = shownState().conveyorBelts;
  const auto belt = belts.find(cell);
  auto shown = _conveyorBelts.find(cell);
  std::vector<GridCell> created;
  engine::Ref<BeltView> released;
  if (belt == belts.end()) {
    if (shown == _conveyorBelts.end()) return;
    released = shown->second;
    _conveyorBelts.erase(shown);
  } else if (shown != _conveyorBelts.end() && shown->second) {
    auto* rotatable = shown->second->GetComponent<RotatableObject>();
    if (!rotatable || rotatable->orientation == belt->second->orientation) return;
    rotatable->RotateObject(belt->second->orientation);
  } else if (BeltView* view = CreateConveyorObject(belt->second)) {
    if (shown != _conveyorBelts.end()) {
      shown->second = view;
    } else {
      _conveyorBelts.emplace(cell, view);
    }
    created.push_back(cell);
  } else if (shown != _conveyorBelts.end()) {
    _conveyorBelts.erase(shown);
  }
  if (released) Pooling::InstancePool::ReleaseObj(&released->gameObject());
  RefreshEdgesFrom({cell}, created);
}

void ConveyorManager::RefreshEdgesFrom(const std::vector<GridCell>& changed, const std::vector<GridCell>& created) {
  if (changed.empty()) return;
  // One walk from every changed cell: each belt's rails are a function of the
  // layout alone, so one pass over the union gives what a walk per cell would.
  std::unique_ptr<EdgeWalk> walk = TakeWalk();
  if (!PrepareWalk(*walk)) return;
  // Marked after PrepareWalk, which resets every cell and would wipe the marks.
  for (const GridCell& cell : created) {
    if (OnBoard(cell)) walk->cells[walk->Index(cell)].fresh = true;
  }
  for (const GridCell& cell : changed) {
    if (OnBoard(cell)) walk->pending.push_back(cell);
  }
  RunWalk(*walk);
  GiveBackWalk(std::move(walk));
}

// Can be called again for a new stage: the old fixed views go back to the pool and both maps are
// emptied first, even if no simulation is there to refill them. The belt records are shared with
// the simulation, not copied.
void ConveyorManager::InitializeConveyors(engine::GameObject& grid) {
  for (auto& [cell, view] : _fixedConveyorBelts) {
    if (view) Pooling::InstancePool::ReleaseObj(&view->gameObject());
  }
  _fixedConveyorBelts.clear();
  _fixedConveyors.clear();
  _fixedGrid = &grid;
  StageManager* stage = _stageManager.get();
  if (!stage || !stage->stageSimulation()) return;
  std::vector<GridCell> cells;
  for (const auto& belt : stage->stageSimulation()->conveyorBeltPieces()) {
    if (!belt || !belt->IsFixed()) continue;
    const GridCell cell{belt->X(), belt->Y()};
    if (!OnBoard(cell)) continue;
    _fixedConveyors[cell] = belt;
    if (BeltView* view = CreateConveyorObject(belt, grid)) _fixedConveyorBelts[cell] = view;
    cells.push_back(cell);
  }
  // A second pass, after all fixed belts are registered. Rails depend on the neighbours, so a belt
  // handled in the first loop would see gaps where later belts belong.
  for (const GridCell& cell : cells) {
    if (auto it = _fixedConveyors.find(cell); it != _fixedConveyors.end()) UpdateConveyorEdges(cell, it->second.get());
  }
}

// Only views go: the snapshots and the fixed belt records stay, so the layout can still be read
// and shown again.
void ConveyorManager::CleanupObjects() {
  DunmoorAnalytics::WriteEntry("CleanupObjects");
  for (auto& [cell, view] : _conveyorBelts) {
    if (view) Pooling::InstancePool::ReleaseObj(&view->gameObject());
  }
  _conveyorBelts.clear();
  // The fixed belts' views go back too, so a destroyed board keeps no pooled view.
  for (auto& [cell, view] : _fixedConveyorBelts) {
    if (view) Pooling::InstancePool::ReleaseObj(&view->gameObject());
  }
  _fixedConveyorBelts.clear();
  AchievementManager::OnConveyorsChanged(Changed::CleanupObjects);
}

void ConveyorManager::Cleanup() {
  CleanupObjects();
  CleanupHistory();
}

// ---- Laying ------------------------------------------------------------------------

void ConveyorManager::AddConveyorBeltWork(GridCell position, Orientation orientation, bool isFixed) {
  // Pushes no history itself. The caller does so beforehand, or the edit would alter the snapshot
  // that undo should return to.
  BeltMap& belts = shownState().conveyorBelts;
  auto it = belts.find(position);
  if (it != belts.end()) {
    // The belt already points this way, so no event is sent. ShowCell still runs and replaces a
    // view that is missing.
    if (it->second->orientation == orientation) {
      ShowCell(position);
      return;
    }
    it->second->orientation = orientation;
    ShowCell(position);
    EventManager::SendEvent(EvConveyorChanged{position});
    return;
  }
  belts.emplace(position, std::make_shared<ConveyorBelt>(orientation, position.x, position.y, isFixed));
  // Only a new belt enters this list; turning an existing one does not. RemoveConveyorBelt reads
  // it from the end.
  _recentlyAddedBelts.push_back(position);
  ShowCell(position);
  EventManager::SendEvent(EvConveyorCreated{position});
}

// Handles one step of a drag. From (2,1) to (3,1) with Right, the trailing cell (2,1) is laid or
// turned to Right, then (3,1) gets a belt of its own if it is free. An existing belt is turned
// only in the trailing cell, never under the cursor. Each part may push a snapshot, so a single
// call can take two undos to reverse.
void ConveyorManager::AddConveyorBelt(GridCell trailingPosition, GridCell cursorPosition, Orientation orientation,
                                      bool isFixed, bool playSoundEffect) {
  StageManager* stage = _stageManager.get();
  if (stage && OnBoard(cursorPosition)) {
    if (!(trailingPosition == cursorPosition) && OnBoard(trailingPosition) &&
        !stage->CellOccupiedByStation(trailingPosition)) {
      DunmoorAnalytics::WriteEntry("AddTrailingConveyorBelt", CellDetail(trailingPosition, orientation));
      const std::shared_ptr<ConveyorBelt> trailing = GetConveyorBelt(trailingPosition);
      // Going over a belt that already points this way adds no undo step.
      if (!trailing || trailing->orientation != orientation) PushNewState();
      AddConveyorBeltWork(trailingPosition, orientation, isFixed);
      AchievementManager::OnConveyorsChanged(Changed::AddedTrailing, trailingPosition);
    }
    if (!SpaceOccupied(cursorPosition) && !stage->CellOccupiedByStation(cursorPosition)) {
      DunmoorAnalytics::WriteEntry("AddConveyorBelt", CellDetail(cursorPosition, orientation));
      PushNewState();
      if (!SkipEndPointConveyorSnapping) {
        // An exit takes precedence over a neighbouring path. Both calls may rewrite orientation,
        // which affects only the cursor's belt, because the trailing one is already laid.
        if (!TrySnapToEndPoint(cursorPosition, orientation)) TrySnapToPath(cursorPosition, orientation);
      }
      AddConveyorBeltWork(cursorPosition, orientation, isFixed);
      AchievementManager::OnConveyorsChanged(Changed::AddedStandard, cursorPosition);
    }
  } else if (stage) {
    engine::Log::Warning("Gameplay", "A belt was laid off the board at " + CellDetail(cursorPosition) + "; ignored");
  }
  // The sound answers the request, not the result: it plays even when neither cell took a belt.
  if (playSoundEffect) PlaySound(SoundEffectType::PlacePiece);
}

// Takes the first suitable exit in the stage's order and writes orientation only on success. An
// exit with TeleportId 0 must face the same way as the step towards it, while any other TeleportId
// accepts every side.
bool ConveyorManager::TrySnapToEndPoint(GridCell cursor, Orientation& orientation) const {
  const StageManager* stage = _stageManager.get();
  if (!stage || !stage->stageData()) return false;
  const StageData& data = *stage->stageData();
  for (const auto& exit : data.endPoints) {
    if (!exit) continue;
    const GridCell cell{exit->X(), exit->Y()};
    if (!Utilities::AreCellsNeighbors(cursor, cell)) continue;
    const Orientation t = Utilities::GetDifferenceOrientation(cursor, cell);
    if (t != exit->orientation() && exit->TeleportId == 0) continue;
    bool blocked = false;
    for (const auto& pusher : data.pushers) {
      // A pusher beside the cursor that faces the same way as the exit rules out this exit only;
      // the search goes on with the next one.
      if (pusher && Utilities::AreCellsNeighbors(cursor, {pusher->X(), pusher->Y()}) &&
          pusher->orientation() == exit->orientation()) {
        blocked = true;
        break;
      }
    }
    if (blocked) continue;
    orientation = t;
    return true;
  }
  return false;
}

// Turns a new belt sideways when the way ahead is blocked and exactly one side leads on. Going
// Right into the board's edge, with a belt pointing Up in the cell above and nothing below, the
// direction becomes Up. With a belt pointing Right in the cell below as well, there are two
// candidates and it stays Right.
bool ConveyorManager::TrySnapToPath(GridCell cursor, Orientation& orientation) const {
  const Orientation d = orientation;
  GridCell ahead;
  // Starts as blocked, so the board's edge counts as an obstacle without a case of its own.
  bool obstacle = true;
  if (Neighbor(cursor, d, ahead)) {
    obstacle = false;
    if (const auto piece = _stationManager ? _stationManager->GetStation(ahead) : nullptr) {
      if (dynamic_cast<const Station*>(piece.get()) || dynamic_cast<const FixedWall*>(piece.get()) ||
          dynamic_cast<const StartPoint*>(piece.get())) {
        obstacle = true;
      } else if (const auto* exit = dynamic_cast<const EndPoint*>(piece.get())) {
        // An exit lets the belt through if it faces the same way or has a TeleportId other than 0.
        // A splitter, tested next, blocks only when it faces straight back.
        obstacle = exit->TeleportId == 0 && exit->orientation() != d;
      } else if (const auto* splitter = dynamic_cast<const TogglingConveyorBelt*>(piece.get())) {
        obstacle = splitter->orientation == Reverse(d);
      }
    }
  }
  if (!obstacle) return false;

  std::int32_t count = 0;
  Orientation candidate = Orientation::None;
  for (Orientation s : {RightOf(d), LeftOf(d)}) {
    GridCell n;
    if (!Neighbor(cursor, s, n)) continue;
    const std::shared_ptr<ConveyorBelt> laid = GetConveyorBelt(n);
    // A belt pointing back at the cursor leads nowhere from here, so it is no candidate. The same
    // test applies to fixed belts below.
    if (laid && laid->orientation != Reverse(s)) {
      ++count;
      candidate = s;
    }
    const std::shared_ptr<ConveyorBelt> fixed = GetFixedConveyorBelt(n);
    if (fixed && fixed->orientation != Reverse(s)) {
      ++count;
      candidate = s;
    }
    if (const auto piece = _stationManager ? _stationManager->GetStation(n) : nullptr) {
      const auto* splitter = dynamic_cast<const TogglingConveyorBelt*>(piece.get());
      // A turntable is a candidate from either side, a splitter only when it faces away from the
      // cursor.
      if (dynamic_cast<const TurntableConveyorBelt*>(piece.get()) || (splitter && splitter->orientation == s)) {
        ++count;
        candidate = s;
      }
    }
  }
  if (count != 1) return false;
  orientation = candidate;
  return true;
}

void ConveyorManager::RotateConveyorBelt(GridCell position, Orientation orientation) {
  const std::shared_ptr<ConveyorBelt> belt = GetConveyorBelt(position);
  if (!belt || belt->orientation == orientation) return;
  PushNewState();
  // Looked up again on purpose: belt was found before the push and now belongs to the older
  // snapshot, so turning it would change what undo restores. The lookup cannot miss, as the copy
  // holds the same cells.
  shownState().conveyorBelts.at(position)->orientation = orientation;
  ShowCell(position);
  EventManager::SendEvent(EvConveyorChanged{position});
  DunmoorAnalytics::WriteEntry("RotateConveyorBelt", CellDetail(position, orientation));
  AchievementManager::OnConveyorsChanged(Changed::Rotated);
}

void ConveyorManager::RemoveConveyorBelt(GridCell position, bool playSoundEffect) {
  if (!SpaceOccupied(position)) return;
  bool destroyedLastAdded = false;
  // Tells whether belts are being taken away in the reverse order of laying. After laying A, B and
  // C, removing C reports true. Removing A next reports false and clears the list, so removing B
  // afterwards reports false as well.
  if (!_recentlyAddedBelts.empty()) {
    const GridCell top = _recentlyAddedBelts.back();
    _recentlyAddedBelts.pop_back();
    if (top == position) {
      destroyedLastAdded = true;
    } else {
      _recentlyAddedBelts.clear();
    }
  }
  PushNewState();
  shownState().conveyorBelts.erase(position);
  ShowCell(position);
  EventManager::SendEvent(EvConveyorDestroyed{position, destroyedLastAdded});
  if (playSoundEffect) PlaySound(SoundEffectType::RemovePiece);
  DunmoorAnalytics::WriteEntry("DeleteConveyorBelt", CellDetail(position));
  AchievementManager::OnConveyorsChanged(Changed::Deleted);
}

void ConveyorManager::RemoveAllConveyorBelts() {
  DunmoorAnalytics::WriteEntry("ResetConveyors");
  // A clear right after an undo or redo still pushes, so undo brings the
  // cleared layout back.
  if (_needsToPushStateUponReset || !shownState().conveyorBelts.empty()) PushNewState();
  // Must follow the push, which raises the flag. A second clear of an already empty board then
  // adds no further snapshot.
  _needsToPushStateUponReset = false;
  if (shownState().conveyorBelts.empty()) return;
  shownState().conveyorBelts.clear();
  // The whole board is refreshed at once and no EvConveyorDestroyed is sent for the single cells;
  // the clear is reported once, as BoardCleared.
  SetConveyorsToState();
  PlaySound(SoundEffectType::RemovePiece);
  AchievementManager::OnConveyorsChanged(Changed::BoardCleared);
}

// ---- Hand-over to the simulation ----------------------------------------------------

void ConveyorManager::ClearConveyors() {
  StageManager* stage = _stageManager.get();
  if (!stage || !stage->stageSimulation()) return;
  auto& pieces = stage->stageSimulation()->conveyorBeltPieces();
  // Goes from the back, so an erase moves only entries that were already checked. Null entries are
  // dropped along with the belts that are not fixed.
  for (std::size_t i = pieces.size(); i-- > 0;) {
    if (!pieces[i] || !pieces[i]->IsFixed()) pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The belts of an earlier hand-over are cleared before the shown ones are added. The simulation
// then holds the snapshot's own records, which raises their use count and so keeps Rewrite from
// reusing them for another snapshot.
void ConveyorManager::RebuildConveyors() {
  ClearConveyors();
  StageManager* stage = _stageManager.get();
  if (!stage || !stage->stageSimulation()) return;
  auto& pieces = stage->stageSimulation()->conveyorBeltPieces();
  for (const auto& [cell, belt] : shownState().conveyorBelts) pieces.push_back(belt);
}

// ---- Queries --------------------------------------------------------------------------

std::vector<std::shared_ptr<ConveyorBelt>> ConveyorManager::GetConveyorBelts() const {
  std::vector<std::shared_ptr<ConveyorBelt>> belts;
  belts.reserve(shownState().conveyorBelts.size());
  for (const auto& [cell, belt] : shownState().conveyorBelts) belts.push_back(belt);
  return belts;
}

const ConveyorManager::ConveyorState& ConveyorManager::GetCurrentState() const { return shownState(); }

std::shared_ptr<ConveyorBelt> ConveyorManager::GetConveyorBelt(GridCell position) const {
  const BeltMap& belts = shownState().conveyorBelts;
  auto it = belts.find(position);
  return it == belts.end() ? nullptr : it->second;
}

bool ConveyorManager::TryGetConveyorBelt(GridCell position, std::shared_ptr<ConveyorBelt>& belt) const {
  belt = GetConveyorBelt(position);
  return belt != nullptr;
}

bool ConveyorManager::SpaceOccupied(GridCell position) const { return shownState().conveyorBelts.contains(position); }

std::shared_ptr<ConveyorBelt> ConveyorManager::GetFixedConveyorBelt(GridCell position) const {
  auto it = _fixedConveyors.find(position);
  return it == _fixedConveyors.end() ? nullptr : it->second;
}

// Laid belts can carry the fixed flag too, through the isFixed argument of AddConveyorBelt, and
// those do not count here.
bool ConveyorManager::HasPlayerPlacedConveyorBeltOnStage() const {
  for (const auto& [cell, belt] : shownState().conveyorBelts) {
    if (!belt->IsFixed()) return true;
  }
  return false;
}

// Prefers the fixed view, whereas AnyBeltAt prefers the laid belt. PrepareWalk keeps both
// preferences, so changes here must be matched there.
BeltView* ConveyorManager::GetBeltView(GridCell position) const {
  if (auto it = _fixedConveyorBelts.find(position); it != _fixedConveyorBelts.end()) return it->second.get();
  if (auto it = _conveyorBelts.find(position); it != _conveyorBelts.end()) return it->second.get();
  return nullptr;
}

// Follows the laid belts from the first cell and asks whether the required cells are met in order;
// others may lie between them. For (0,0), (2,0), (2,1), with belts Right, Right and Up and a
// station at (2,1), the walk meets (2,0), then (2,1), and answers true.
bool ConveyorManager::CheckPathForTutorial(const std::vector<GridCell>& requiredPoints) const {
  if (requiredPoints.size() < 2) {
    engine::Log::Warning("Gameplay", "The tutorial path question needs at least two cells");
    return false;
  }
  const StageManager* stage = _stageManager.get();
  if (!stage || !stage->stageData()) return false;
  const StageData& data = *stage->stageData();
  std::vector<std::uint8_t> visited(static_cast<std::size_t>(data.boardWidth) * static_cast<std::size_t>(data.boardHeight), 0);
  GridCell current = requiredPoints.front();
  std::size_t index = 1;
  while (OnBoard(current)) {
    std::uint8_t& seen = visited[static_cast<std::size_t>(current.y * data.boardWidth + current.x)];
    // A belt loop would otherwise run forever; coming back to a cell means the missing points
    // cannot be reached.
    if (seen) return false;
    seen = 1;
    const std::shared_ptr<ConveyorBelt> belt = GetConveyorBelt(current);
    const bool occupied = belt || (_stationManager && _stationManager->CellOccupied(current));
    if (occupied && current == requiredPoints[index]) {
      if (index == requiredPoints.size() - 1) return true;
      ++index;
    }
    // Tested after the match above, so the last required cell may be a station without a belt,
    // while any earlier gap ends the path.
    if (!belt) return false;
    if (!Neighbor(current, belt->orientation, current)) return false;
  }
  return false;
}

// ---- Edge rails ---------------------------------------------------------------------------

bool ConveyorManager::PrepareWalk(EdgeWalk& walk) const {
  const StageManager* stage = _stageManager.get();
  if (!stage || !stage->stageData()) return false;
  walk.width = stage->stageData()->boardWidth;
  walk.height = stage->stageData()->boardHeight;
  if (walk.width <= 0 || walk.height <= 0) return false;
  const std::size_t size = static_cast<std::size_t>(walk.width) * static_cast<std::size_t>(walk.height);
  walk.cells.assign(size, EdgeWalk::Cell{});
  // Cells off the board are skipped, because Index would turn them into a wrong row or a place
  // past the end.
  auto inside = [&](GridCell c) { return c.x >= 0 && c.y >= 0 && c.x < walk.width && c.y < walk.height; };
  // Filled in the reverse of the lookups' preference, so the preferred one stays.
  auto setBelt = [&](GridCell c, const ConveyorBelt* belt) {
    if (!inside(c)) return;
    EdgeWalk::Cell& cell = walk.cells[walk.Index(c)];
    cell.belt = belt;
    if (belt) cell.orientation = belt->orientation;
  };
  for (const auto& [c, belt] : _fixedConveyors) setBelt(c, belt.get());
  for (const auto& [c, belt] : shownState().conveyorBelts) setBelt(c, belt.get());
  for (const auto& [c, view] : _conveyorBelts) {
    if (inside(c)) walk.cells[walk.Index(c)].view = view.get();
  }
  // Written after the laid views, so a fixed view wins in a cell that has both.
  for (const auto& [c, view] : _fixedConveyorBelts) {
    if (inside(c)) walk.cells[walk.Index(c)].view = view.get();
  }
  if (_stationManager) {
    for (const auto& [c, piece] : _stationManager->_stationMap) {
      if (inside(c)) walk.cells[walk.Index(c)].station = piece.get();
    }
  }
  return true;
}

// Visits add neighbours to the stack while it is being emptied. It still ends, even for belts in a
// ring, because each cell does its work only once.
void ConveyorManager::RunWalk(EdgeWalk& walk) const {
  while (!walk.pending.empty()) {
    const GridCell next = walk.pending.back();
    walk.pending.pop_back();
    VisitForEdges(next, walk);
  }
}

void ConveyorManager::UpdateConveyorEdges(GridCell cell, const ConveyorBelt* /*belt*/) {
  if (!OnBoard(cell)) return;
  std::unique_ptr<EdgeWalk> walk = TakeWalk();
  if (!PrepareWalk(*walk)) return;
  // Sets the rails of every belt reached, even where the stored state already matches. The belt
  // parameter is unused, since the walk takes the belt from its own copy.
  walk->force = true;
  walk->pending.push_back(cell);
  RunWalk(*walk);
  GiveBackWalk(std::move(walk));
}

// With a walk the cell must be on the board, as the dense copy is read without a check. Callers
// pass only cells that NeighborIn accepted.
const ConveyorBelt* ConveyorManager::BeltAt(GridCell cell, const EdgeWalk* walk) const {
  return walk ? walk->At(cell).belt : AnyBeltAt(cell);
}

const IBoardPiece* ConveyorManager::StationAt(GridCell cell, const EdgeWalk* walk) const {
  if (walk) return walk->At(cell).station;
  return _stationManager ? _stationManager->GetStation(cell).get() : nullptr;
}

bool ConveyorManager::NeighborIn(GridCell cell, Orientation direction, GridCell& neighbor, const EdgeWalk* walk) const {
  if (!walk) return Neighbor(cell, direction, neighbor);
  // The walk asks this about a dozen times per belt: the offsets are inlined here.
  switch (direction) {
    case Orientation::Up: neighbor = {cell.x, WrapAdd(cell.y, 1)}; break;
    case Orientation::Down: neighbor = {cell.x, WrapAdd(cell.y, -1)}; break;
    case Orientation::Left: neighbor = {WrapAdd(cell.x, -1), cell.y}; break;
    case Orientation::Right: neighbor = {WrapAdd(cell.x, 1), cell.y}; break;
    default: return false;
  }
  return neighbor.x >= 0 && neighbor.y >= 0 && neighbor.x < walk->width && neighbor.y < walk->height;
}

void ConveyorManager::VisitForEdges(GridCell cell, EdgeWalk& walk) const {
  if (walk.Visited(cell)) return;
  walk.Mark(cell);
  const EdgeWalk::Cell& here = walk.At(cell);
  if (here.belt) {
    // Working out the rails also puts unvisited belts next to this one on the stack, which is how
    // the walk spreads along a chain.
    const ConveyorEdgeState state = EdgeStateVisiting(cell, here.orientation, &walk);
    // A view keeps its rails as last set, so an unchanged state needs no touch.
    if (here.view && (walk.force || here.fresh || !(here.view->edgeState == state))) here.view->SetEdgeState(state);
    return;
  }
  // The cell was just emptied: its neighbours' rails and corners change.
  const StageManager* stage = _stageManager.get();
  for (Orientation d : kDirections) {
    GridCell n;
    if (!NeighborIn(cell, d, n, &walk)) continue;
    const EdgeWalk::Cell& there = walk.At(n);
    if (there.belt) {
      if (!walk.Visited(n)) walk.pending.push_back(n);
    } else if (there.station) {
      // Neither pointer needs a test: a walk runs only if PrepareWalk found stage data, and a
      // station is in the copy only if the station manager supplied it.
      _stationManager->UpdateStationCorners(*stage->stageData(), n, *there.station);
    }
  }
}

ConveyorEdgeState ConveyorManager::GetConveyorEdgeState(GridCell cell, Orientation o) const {
  return EdgeStateVisiting(cell, o, nullptr);
}

bool ConveyorManager::GetShowExitEdge(GridCell cell, Orientation d) const { return ShowExitEdgeVisiting(cell, d, nullptr); }

bool ConveyorManager::GetShowEdge(GridCell cell, Orientation d) const { return ShowEdgeVisiting(cell, d, nullptr); }

// Sides are relative to the belt's direction: for a belt going Right, the exit is Right, the
// entrance Left, the left side Up and the right side Down. All four are always worked out, because
// in a walk each call may also add the neighbour on its side.
ConveyorEdgeState ConveyorManager::EdgeStateVisiting(GridCell cell, Orientation o, EdgeWalk* walk) const {
  ConveyorEdgeState state;
  state.showExit = ShowExitEdgeVisiting(cell, o, walk);
  state.showEntrance = ShowEdgeVisiting(cell, Reverse(o), walk);
  state.showLeft = ShowEdgeVisiting(cell, LeftOf(o), walk);
  state.showRight = ShowEdgeVisiting(cell, RightOf(o), walk);
  return state;
}

bool ConveyorManager::ShowExitEdgeVisiting(GridCell cell, Orientation d, EdgeWalk* walk) const {
  GridCell n;
  if (!NeighborIn(cell, d, n, walk)) return true;
  // Any belt ahead opens the exit, whichever way it points, even straight back.
  if (BeltAt(n, walk)) {
    if (walk && !walk->Visited(n)) walk->pending.push_back(n);
    return false;
  }
  const IBoardPiece* piece = StationAt(n, walk);
  if (!piece) return true;
  // Done only in a walk, so the public queries leave the station views as they are.
  if (walk) _stationManager->UpdateStationCorners(*_stageManager->stageData(), n, *piece);
  if (const auto* exit = dynamic_cast<const EndPoint*>(piece)) {
    return !(exit->orientation() == d || exit->TeleportId != 0);
  }
  if (const auto* splitter = dynamic_cast<const TogglingConveyorBelt*>(piece)) return splitter->orientation != d;
  if (dynamic_cast<const TurntableConveyorBelt*>(piece)) return false;
  return true;
}

// Decides the rail on side d, true meaning it is shown. It opens when something comes in from that
// side. For the Left side of (2,2), that is a belt at (1,2) pointing Right, or a belt there in
// another direction with a pusher at (0,2) facing Right.
bool ConveyorManager::ShowEdgeVisiting(GridCell cell, Orientation d, EdgeWalk* walk) const {
  const Orientation r = Reverse(d);
  GridCell n;
  if (NeighborIn(cell, d, n, walk)) {
    if (const ConveyorBelt* belt = BeltAt(n, walk)) {
      if (walk && !walk->Visited(n)) walk->pending.push_back(n);
      if ((walk ? walk->At(n).orientation : belt->orientation) == r) return false;
      GridCell beyond;
      if (NeighborIn(n, d, beyond, walk)) {
        const auto* pusher = dynamic_cast<const Pusher*>(StationAt(beyond, walk));
        if (pusher && pusher->orientation() == r) return false;
      }
    } else if (const IBoardPiece* piece = StationAt(n, walk)) {
      if (walk) _stationManager->UpdateStationCorners(*_stageManager->stageData(), n, *piece);
      if (dynamic_cast<const TurntableConveyorBelt*>(piece)) return false;
      if (const auto* splitter = dynamic_cast<const TogglingConveyorBelt*>(piece)) {
        // The splitter opens the rail only when it stands across this side: for d Left, when it
        // faces Up or Down. The answer is final, so the pusher test at the end is not reached.
        return !(splitter->orientation == LeftOf(r) || splitter->orientation == RightOf(r));
      }
      if (const auto* oven = dynamic_cast<const StartPoint*>(piece); oven && oven->orientation() == r) {
        return false;
      }
    }
  }
  // Reached when nothing on side d settled the matter, including when d leads off the board. A
  // pusher on the opposite side facing d also opens this rail, since it points across the belt
  // towards it.
  GridCell m;
  if (!NeighborIn(cell, r, m, walk)) return true;
  const auto* pusher = dynamic_cast<const Pusher*>(StationAt(m, walk));
  return !(pusher && pusher->orientation() == d);
}
