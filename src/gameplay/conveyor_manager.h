#pragma once
// ConveyorManager: the belt layout editor of one stage object. It keeps the
// player's layout as a history of snapshots (newest first) with undo and
// redo, shows the shown snapshot as pooled belt views, lays belts with the two
// kinds of automatic turning (toward an adjacent exit, or into an adjacent
// path when the belt would run into an obstacle), turns and erases them,
// decides which edge rails every belt view shows, and hands the layout to the
// simulation when a run starts.
//
// The shown snapshot, the simulation's belt list and the belt views share the
// belt records; every push deep-copies the shown snapshot, so an edit never
// changes an older one and trimming the history never leaves the simulation
// a dangling belt.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "board/board_types.h"
#include "board/conveyor_belt.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "gameplay/board_cell_order.h"
#include "presentation/board_view_types.h"
#include "presentation/sound_effect_type.h"

class BeltView;
class IBoardPiece;
class StageManager;
class StationManager;

class ConveyorManager : public engine::Component {
 public:
  // The history never holds more snapshots, so at most 999 edits can be undone.
  static constexpr std::int32_t MAX_UNDO_STATES = 1000;
  // Laying does not turn belts automatically (a stored or developer layout is laid).
  static inline bool SkipEndPointConveyorSnapping = false;
  // Snapshot pushes are suppressed (a hint is laid as one step).
  static inline bool SkipStatePushing = false;

  // Raises one of the two switches for a scope and lowers it again, also when
  // an exception leaves the scope.
  class ScopedSwitch {
   public:
    explicit ScopedSwitch(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~ScopedSwitch() { flag_ = previous_; }
    ScopedSwitch(const ScopedSwitch&) = delete;
    ScopedSwitch& operator=(const ScopedSwitch&) = delete;

   private:
    bool& flag_;
    bool previous_;
  };

  // Where the editor's sound effects go; by default the sound effect manager (tests record them).
  ConveyorManager();
  ~ConveyorManager() override;

  using SoundSink = std::function<void(SoundEffectType)>;
  static void SetSoundSinkForTests(SoundSink sink);

  using BeltMap = std::map<GridCell, std::shared_ptr<ConveyorBelt>, BoardCellOrder>;

  // One snapshot of the laid belts.
  class ConveyorState {
   public:
    ConveyorState() = default;
    // A deep copy: a new belt per entry, same cells.
    ConveyorState(const ConveyorState& other);
    ConveyorState& operator=(const ConveyorState& other);
    ConveyorState(ConveyorState&&) noexcept = default;
    ConveyorState& operator=(ConveyorState&&) noexcept = default;
    // This snapshot becomes a deep copy of `other`, reusing the map nodes of
    // `spare` and those of its records nothing else holds (the rest stays in `spare`).
    void CopyFrom(const ConveyorState& other, ConveyorState& spare);

    BeltMap conveyorBelts;
  };

  const engine::Template* _conveyorTemplate = nullptr;

  // ---- History ------------------------------------------------------------------
  // Drops the undone snapshots and pushes a copy of the shown one; nothing
  // while SkipStatePushing is raised.
  void PushNewState();
  bool CanUndo() const;
  bool CanRedo() const;
  void Undo();
  void Redo();
  void CleanupHistory();
  std::int32_t stateCount() const { return static_cast<std::int32_t>(_conveyorStates.size()); }
  std::int32_t currentStateIndex() const { return _currentStateIndex; }

  // ---- Building -------------------------------------------------------------------
  // Views of the stage's fixed belts (once per build).
  void InitializeConveyors(engine::GameObject& grid);
  // Views back to their pools and the history emptied (stage destruction).
  void Cleanup();

  // ---- Edits ------------------------------------------------------------------------
  // The cursor moved from the trailing cell to `cursorPosition` facing
  // `orientation` (the same cell when one belt is laid).
  void AddConveyorBelt(GridCell trailingPosition, GridCell cursorPosition, Orientation orientation, bool isFixed,
                       bool playSoundEffect);
  void RotateConveyorBelt(GridCell position, Orientation orientation);
  void RemoveConveyorBelt(GridCell position, bool playSoundEffect);
  void RemoveAllConveyorBelts();
  // Turning toward an adjacent exit; false (nothing changed) when none qualifies.
  bool TrySnapToEndPoint(GridCell cursor, Orientation& orientation) const;
  // Turning into the one adjacent path when the belt would run into an obstacle.
  bool TrySnapToPath(GridCell cursor, Orientation& orientation) const;

  // ---- Hand-over to the simulation ---------------------------------------------------
  void RebuildConveyors();
  void ClearConveyors();

  // ---- Queries ------------------------------------------------------------------------
  std::vector<std::shared_ptr<ConveyorBelt>> GetConveyorBelts() const;
  const ConveyorState& GetCurrentState() const;
  std::shared_ptr<ConveyorBelt> GetConveyorBelt(GridCell position) const;
  bool TryGetConveyorBelt(GridCell position, std::shared_ptr<ConveyorBelt>& belt) const;
  bool SpaceOccupied(GridCell position) const;
  std::shared_ptr<ConveyorBelt> GetFixedConveyorBelt(GridCell position) const;
  bool HasPlayerPlacedConveyorBeltOnStage() const;
  std::int32_t conveyorCount() const { return static_cast<std::int32_t>(_conveyorBelts.size()); }
  // Follows laid belts from the first required cell through the others in
  // order; a station counts only as the last one.
  bool CheckPathForTutorial(const std::vector<GridCell>& requiredPoints) const;
  // The view of the laid (or else fixed) belt at the cell, or null.
  BeltView* GetBeltView(GridCell position) const;
  const std::map<GridCell, engine::Ref<BeltView>, BoardCellOrder>& beltViews() const { return _conveyorBelts; }
  const std::map<GridCell, engine::Ref<BeltView>, BoardCellOrder>& fixedBeltViews() const {
    return _fixedConveyorBelts;
  }

  // ---- Edge rails ------------------------------------------------------------------------
  // Refreshes the rails from `cell` through every connected belt, and the
  // corners of stations beside them. `belt` is null when the cell was emptied.
  void UpdateConveyorEdges(GridCell cell, const ConveyorBelt* belt);
  // Exit, entrance, left, right, for a belt at `cell` facing `o`.
  ConveyorEdgeState GetConveyorEdgeState(GridCell cell, Orientation o) const;
  // Is the front closed?
  bool GetShowExitEdge(GridCell cell, Orientation d) const;
  // Is side d closed?
  bool GetShowEdge(GridCell cell, Orientation d) const;

  void Awake() override;

 protected:
  void SetConveyorsToState();
  // Brings one cell's view in line with the shown snapshot, after an edit of that cell alone.
  void ShowCell(GridCell cell);
  // Refreshes the rails from the changed cells; the created cells' views are new.
  void RefreshEdgesFrom(const std::vector<GridCell>& changed, const std::vector<GridCell>& created);
  BeltView* CreateConveyorObject(const std::shared_ptr<ConveyorBelt>& belt);
  BeltView* CreateConveyorObject(const std::shared_ptr<ConveyorBelt>& belt, engine::GameObject& gridParent);
  void AddConveyorBeltWork(GridCell position, Orientation orientation, bool isFixed);
  void CleanupObjects();
  // Shows the snapshot at the current index; returns the view count before and after.
  void ShowHistoryStep(std::int32_t step, const char* entry, bool undo);
  ConveyorState& newestState() { return _conveyorStates.front(); }
  ConveyorState& shownState() { return _conveyorStates[static_cast<std::size_t>(_currentStateIndex)]; }
  const ConveyorState& shownState() const { return _conveyorStates[static_cast<std::size_t>(_currentStateIndex)]; }
  // The laid or else fixed belt at a cell.
  const ConveyorBelt* AnyBeltAt(GridCell cell) const;
  bool OnBoard(GridCell cell) const;
  // The neighbour in `direction`, false off the board.
  bool Neighbor(GridCell cell, Orientation direction, GridCell& neighbor) const;

  // One refresh of the edge rails: the cells seen and still to visit.
  struct EdgeWalk;
  // A walk with the tables of the last one (a board-sized copy is costly to
  // allocate per edit), given back when done.
  std::unique_ptr<EdgeWalk> TakeWalk() const;
  void GiveBackWalk(std::unique_ptr<EdgeWalk> walk) const;
  // The walk's copy of the board; false without a board.
  bool PrepareWalk(EdgeWalk& walk) const;
  void RunWalk(EdgeWalk& walk) const;
  void VisitForEdges(GridCell cell, EdgeWalk& walk) const;
  // Lookups through the walk's copy when there is one, else the maps.
  const ConveyorBelt* BeltAt(GridCell cell, const EdgeWalk* walk) const;
  const IBoardPiece* StationAt(GridCell cell, const EdgeWalk* walk) const;
  bool NeighborIn(GridCell cell, Orientation direction, GridCell& neighbor, const EdgeWalk* walk) const;
  ConveyorEdgeState EdgeStateVisiting(GridCell cell, Orientation o, EdgeWalk* walk) const;
  bool ShowExitEdgeVisiting(GridCell cell, Orientation d, EdgeWalk* walk) const;
  bool ShowEdgeVisiting(GridCell cell, Orientation d, EdgeWalk* walk) const;

  std::deque<ConveyorState> _conveyorStates = std::deque<ConveyorState>(1);
  std::int32_t _currentStateIndex = 0;
  std::map<GridCell, engine::Ref<BeltView>, BoardCellOrder> _conveyorBelts;
  BeltMap _fixedConveyors;
  std::map<GridCell, engine::Ref<BeltView>, BoardCellOrder> _fixedConveyorBelts;
  std::vector<GridCell> _recentlyAddedBelts;
  bool _needsToPushStateUponReset = true;
  engine::Ref<StageManager> _stageManager;
  engine::Ref<StationManager> _stationManager;
  engine::Ref<engine::GameObject> _fixedGrid;
  mutable std::unique_ptr<EdgeWalk> _spareWalk;
};
