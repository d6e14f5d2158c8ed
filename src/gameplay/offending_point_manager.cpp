/*
 * Keeps the set of board cells marked as faulty and answers lookups against it. Update compares
 * the play state with the previous frame's, then moves the cells listed by the current stage's
 * simulation into the set. Between frames, the event handlers subscribed in OnEnable either empty
 * the set or drop the cells around an edited belt. OnDisable must mirror that subscription list.
 */
#include "gameplay/offending_point_manager.h"

#include "engine/core/game_object.h"
#include "events/event_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "simulation/stage_simulation.h"

using EventBus::EventManager;

bool OffendingPointManager::IsOffendingPoint(GridCell cell) {
  OffendingPointManager* m = instance.get();
  return m && m->_currentIndicators.count(cell) != 0;
}

void OffendingPointManager::TakeOver(std::vector<GridCell>& offendingPoints) {
  for (const GridCell& cell : offendingPoints) _currentIndicators.insert(cell);
  offendingPoints.clear();
}

// Drops the cell and its four side neighbours, not the diagonals: (3,4) clears (3,4), (3,5),
// (4,4), (3,3) and (2,4). Erasing an absent cell does nothing, so border cells need no bounds
// check.
void OffendingPointManager::ClearAround(GridCell cell) {
  static constexpr GridCell kAround[] = {{0, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  for (const GridCell& d : kAround) _currentIndicators.erase({cell.x + d.x, cell.y + d.y});
}

void OffendingPointManager::ObservePlaying(bool isPlaying) {
  // Passes only on a change from false to true, so a pause or stop keeps the markers visible.
  if (isPlaying != _previouslyPlaying && !_previouslyPlaying) Clear();
  _previouslyPlaying = isPlaying;
}

// A start clears the old markers first, so the exits its reset found unfed
// show in the same frame.
void OffendingPointManager::Update() {
  ObservePlaying(GameplayManager::isPlaying);
  StageManager* stage = GameplayManager::currentStage.get();
  if (!stage) return;
  if (StageSimulation* simulation = stage->stageSimulation()) TakeOver(simulation->offendingPoints);
}

void OffendingPointManager::Awake() {
  if (instance && instance.get() != this) {
    engine::Destroy(*this);
    return;
  }
  instance = this;
}

void OffendingPointManager::OnEnable() {
  EventManager::Subscribe<&OffendingPointManager::OnLoadStage>(this);
  EventManager::Subscribe<&OffendingPointManager::OnViewChanged>(this);
  EventManager::Subscribe<&OffendingPointManager::OnStageReset>(this);
  EventManager::Subscribe<&OffendingPointManager::OnConveyorCreated>(this);
  EventManager::Subscribe<&OffendingPointManager::OnConveyorChanged>(this);
  EventManager::Subscribe<&OffendingPointManager::OnConveyorDestroyed>(this);
}

void OffendingPointManager::OnDisable() {
  EventManager::Unsubscribe<&OffendingPointManager::OnLoadStage>(this);
  EventManager::Unsubscribe<&OffendingPointManager::OnViewChanged>(this);
  EventManager::Unsubscribe<&OffendingPointManager::OnStageReset>(this);
  EventManager::Unsubscribe<&OffendingPointManager::OnConveyorCreated>(this);
  EventManager::Unsubscribe<&OffendingPointManager::OnConveyorChanged>(this);
  EventManager::Unsubscribe<&OffendingPointManager::OnConveyorDestroyed>(this);
}

void OffendingPointManager::OnDestroy() {
  // A duplicate that Awake rejected also gets here; the test keeps it from unsetting the surviving
  // manager.
  if (instance.get() == this) instance = nullptr;
}
