/*
 * Decides when reminders about belts and stalled players should stand, by asking which board cells
 * are occupied and which way their belts face. OnTutorialAwake reads the cells of interest from
 * the stage record, and later checks query only the running board at those cells.
 * AroundFrostingStationReminder tests its path each time it is asked. The EditWatchingReminder
 * subclasses answer from the cached _shouldShow, which belt and stage-load events refresh between
 * enable and disable. CreationReminder runs a countdown instead, and a failed condition restarts
 * it.
 */
#include "guidance/stage_reminders.h"

#include "board/conveyor_belt.h"
#include "board/stage_data.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/stage_manager.h"
#include "guidance/tutorial_cells.h"
#include "input/game_input_manager.h"

using EventBus::EventManager;

namespace {

// A missing cell counts as unoccupied, so callers can pass positions that fell off the board, or
// whose station the record lacks, without testing them first.
bool BeltOn(const StageManager& stage, const std::optional<GridCell>& cell) {
  return cell && stage.SpaceOccupied(*cell);
}

// Needs a belt object and not just an occupied space: a null belt gives false whatever facing is
// asked for.
bool BeltFaces(const StageManager& stage, const std::optional<GridCell>& cell, Orientation facing) {
  if (!cell) return false;
  const std::shared_ptr<ConveyorBelt> belt = stage.GetConveyorBelt(*cell);
  return belt && belt->orientation == facing;
}

}  // namespace

// ---- Straight down from the oven -------------------------------------------------

void AroundFrostingStationReminder::OnTutorialAwake() {
  // Clearing comes first because each early return below must leave the path empty, which the show
  // rule reads as nothing to show.
  _path.clear();
  std::shared_ptr<StageData> record = TutorialCells::Record(worldNumber(), stageNumber());
  if (!record) return;
  std::optional<GridCell> oven = TutorialCells::FirstOvenFront(*record);
  if (!oven) return;
  // An oven front at (4, 5) gives (4, 5), (4, 4) and (4, 3), since y falls going down. A point off
  // the board stays in the list as a missing cell and makes PathPasses fail.
  _path = {oven, TutorialCells::Offset(*record, *oven, 0, -1), TutorialCells::Offset(*record, *oven, 0, -2)};
}

// Shown while the path does pass, the reverse of PathTutorial, which shows until it does.
bool AroundFrostingStationReminder::ShouldShowStageTutorial() { return !_path.empty() && PathPasses(_path); }

// ---- Rules kept up to date by the belt events ------------------------------------------

void EditWatchingReminder::OnTutorialEnabled() {
  EventManager::Subscribe<&EditWatchingReminder::OnConveyorCreated>(this);
  EventManager::Subscribe<&EditWatchingReminder::OnConveyorChanged>(this);
  EventManager::Subscribe<&EditWatchingReminder::OnConveyorDestroyed>(this);
  EventManager::Subscribe<&EditWatchingReminder::OnStageLoadedRefresh>(this);
  // Edits made while disabled reached no handler, so the cached answer is rebuilt now and not left
  // stale until the next event.
  Refresh();
}

void EditWatchingReminder::OnTutorialDisabled() {
  // Mirrors the subscriptions made on enable; a handler added there needs its line here too, or
  // events would go on reaching a disabled object.
  EventManager::Unsubscribe<&EditWatchingReminder::OnConveyorCreated>(this);
  EventManager::Unsubscribe<&EditWatchingReminder::OnConveyorChanged>(this);
  EventManager::Unsubscribe<&EditWatchingReminder::OnConveyorDestroyed>(this);
  EventManager::Unsubscribe<&EditWatchingReminder::OnStageLoadedRefresh>(this);
}

void EditWatchingReminder::Refresh() {
  const StageManager* stage = Stage();
  // Without a stage the answer is false and Recompute is not called, so overrides can rely on a
  // live reference.
  _shouldShow = stage && Recompute(*stage);
}

void ThroughFrostingStationReminder::OnTutorialAwake() {
  _upperConveyor = _lowerConveyor = _leftConveyor = _rightConveyor = std::nullopt;
  std::shared_ptr<StageData> record = TutorialCells::Record(worldNumber(), stageNumber());
  if (!record) return;
  std::optional<GridCell> station = TutorialCells::StationCell(*record, StationType::Frosting, true);
  if (!station) return;
  // Neighbours are taken by grid offset, not by the station's facing: a station at (3, 3) watches
  // (3, 4), (3, 2), (2, 3) and (4, 3).
  _upperConveyor = TutorialCells::Offset(*record, *station, 0, 1);
  _lowerConveyor = TutorialCells::Offset(*record, *station, 0, -1);
  _leftConveyor = TutorialCells::Offset(*record, *station, -1, 0);
  _rightConveyor = TutorialCells::Offset(*record, *station, 1, 0);
}

bool ThroughFrostingStationReminder::Recompute(const StageManager& stage) const {
  const bool vertical = BeltOn(stage, _upperConveyor) && BeltOn(stage, _lowerConveyor) &&
                        BeltFaces(stage, _upperConveyor, Orientation::Down);
  // Crossing works from either side, so one belt pointing inward is enough once both cells are
  // occupied. Going vertically, only downward travel counts.
  const bool horizontal = BeltOn(stage, _leftConveyor) && BeltOn(stage, _rightConveyor) &&
                          (BeltFaces(stage, _leftConveyor, Orientation::Right) ||
                           BeltFaces(stage, _rightConveyor, Orientation::Left));
  return vertical || horizontal;
}

void FrostingReminder::OnTutorialAwake() {
  _frostingStationCell = _sprinkleStationCell = _whippedCreamStationCell = std::nullopt;
  _hasWhippedCream = false;
  std::shared_ptr<StageData> record = TutorialCells::Record(worldNumber(), stageNumber());
  if (!record) return;
  _frostingStationCell = TutorialCells::StationFront(*record, StationType::Frosting);
  _sprinkleStationCell = TutorialCells::StationFront(*record, StationType::Sprinkles);
  _whippedCreamStationCell = TutorialCells::StationFront(*record, StationType::WhippedCream);
  _hasWhippedCream = _whippedCreamStationCell.has_value();
}

bool FrostingReminder::Recompute(const StageManager& stage) const {
  // Without a frosting station there is nothing to skip.
  if (!_frostingStationCell || BeltOn(stage, _frostingStationCell)) return false;
  return BeltOn(stage, _sprinkleStationCell) || (_hasWhippedCream && BeltOn(stage, _whippedCreamStationCell));
}

// ---- A player who stalls ------------------------------------------------------------------

bool CreationReminder::ShouldShowStageTutorial() {
  const StageManager* stage = Stage();
  const NarrativeBase* dependent = dependentNarrative.get();
  // The dependent line must stand whole on screen (or this nudge already
  // replaced it): a story line ahead of it must not run the countdown down
  // before the player has seen the tutorial at all.
  const bool onScreen = dependent && (dependent->isShown || isShown);
  // onScreen is false for a null dependent, so it has to come before the dereferences. The
  // dependent's own shouldShow must hold even after this nudge has replaced its line.
  const bool conditions = stage && onScreen && dependent->shouldShow && !dependent->isTypingOut() &&
                          !GameInput::GameInputManager::createMode && stage->conveyorCount() <= 2;
  if (!conditions) {
    // A lapse restarts the full wait: after four seconds of stalling, a third belt puts the
    // countdown back to 5.
    _delayCountdown = DELAY_TIME;
    return false;
  }
  // Time is taken off inside the show test, so it keeps real pace only if asked once a frame.
  // While StageTutorialBase stops the test earlier, the countdown holds its value.
  if (_delayCountdown > 0.0f) _delayCountdown -= engine::Time::unscaledDeltaTime();
  return _delayCountdown <= 0.0f;
}
