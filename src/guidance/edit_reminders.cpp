/*
 * Events are turned into a _shouldShow flag per reminder, which ShouldShowTutorial reports to the
 * tutorial base. Belt events pass through BeltEditReminder, which hands the cell to a per-event
 * hook and then calls OnLayoutChanged, where the layout tests run. Other reminders count undos,
 * removals or changes, or ask the stage whether the layout would win. Stage loads clear flags and
 * rebuild the cached neighbour cells. Subscriptions made on enable are undone on disable, so a
 * subclass that overrides one of the pair overrides both and calls the base version too.
 */
#include "guidance/edit_reminders.h"

#include <algorithm>

#include "board/conveyor_belt.h"
#include "board/end_point.h"
#include "board/stage_data.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "guidance/reminder_support.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;
using namespace Reminders;

namespace {

// A cell where BeltAt finds no belt points nowhere, so the tests below need no null check of their
// own.
bool BeltPoints(GridCell cell, Orientation direction) {
  const auto belt = BeltAt(cell);
  return belt && belt->orientation == direction;
}

// Display times count in unscaled time, so a changed time scale does not stretch or shorten how
// long a line stays.
float UnscaledDelta() { return engine::Time::unscaledDeltaTime(); }

}  // namespace

// ---- BackwardsFromExitReminder ---------------------------------------------------

void BeltEditReminder::OnTutorialEnabled() {
  EventManager::Subscribe<&BeltEditReminder::OnCreated>(this);
  EventManager::Subscribe<&BeltEditReminder::OnChanged>(this);
  EventManager::Subscribe<&BeltEditReminder::OnDestroyed>(this);
  EventManager::Subscribe<&BeltEditReminder::OnStageLoadedEvent>(this);
}

void BeltEditReminder::OnTutorialDisabled() {
  EventManager::Unsubscribe<&BeltEditReminder::OnCreated>(this);
  EventManager::Unsubscribe<&BeltEditReminder::OnChanged>(this);
  EventManager::Unsubscribe<&BeltEditReminder::OnDestroyed>(this);
  EventManager::Unsubscribe<&BeltEditReminder::OnStageLoadedEvent>(this);
}

// The cell hook runs before the layout hook, so a subclass that overrides both has its per-cell
// state up to date when the whole layout is judged.
void BeltEditReminder::OnCreated(const EvConveyorCreated& ev) {
  OnBeltCreated(ev.conveyorPosition);
  OnLayoutChanged();
}

void BeltEditReminder::OnChanged(const EvConveyorChanged& ev) {
  OnBeltChanged(ev.conveyorPosition);
  OnLayoutChanged();
}

void BeltEditReminder::OnDestroyed(const EvConveyorDestroyed& ev) {
  OnBeltDestroyed(ev.conveyorPosition, ev.destroyedLastAdded);
  OnLayoutChanged();
}

// ---- BackwardsFromExitReminder ---------------------------------------------------

bool BackwardsFromExitReminder::BackwardsTest() {
  const StageData* stage = CurrentStageData();
  if (!stage) return false;
  // The exit list is copied once per stage and reused for later layout changes. The cached numbers
  // start at -1, so the first call fills it.
  if (GameplayManager::currentWorldNumber() != _cachedWorld || GameplayManager::currentStageNumber() != _cachedStage) {
    _endPoints = stage->endPoints;
    _cachedWorld = GameplayManager::currentWorldNumber();
    _cachedStage = GameplayManager::currentStageNumber();
  }
  for (const auto& exit : _endPoints) {
    if (!exit || exit->TeleportId != 0) continue;
    const Orientation o = exit->orientation();
    const GridCell at{exit->X(), exit->Y()};
    // A pusher two cells behind the exit, facing it, serves the exit across the feed cell, so the
    // belt there is no mistake. If o steps x by +1, an exit at x=5 has its feed cell at x=4 and
    // the pusher cell at x=3.
    if (HasPusherFacing(Step(at, o, -2), o)) continue;
    const GridCell feed = Step(at, Opposite(o));
    const auto feedBelt = BeltAt(feed);
    if (!feedBelt) continue;
    const Orientation d = feedBelt->orientation;
    // A belt behind or beside the feed belt that points into it means the chain does not begin
    // here. The cell in front is not tested; a belt there pointing back is caught by the walk
    // below.
    if (BeltPoints(Step(feed, Opposite(d)), d)) continue;
    const Orientation ccw = Counterclockwise(d);
    if (BeltPoints(Step(feed, ccw), Opposite(ccw))) continue;
    const Orientation cw = Clockwise(d);
    if (BeltPoints(Step(feed, cw), Opposite(cw))) continue;

    // Follows the belts from the feed cell for REQUIRED_NODES steps. With 3, the feed belt and the
    // next two must exist, and the last must still lead onto the board. A belt that points into
    // the exit steps onto the exit's own cell and goes on only if BeltAt finds a belt there.
    _seenPositions.clear();
    GridCell current = feed;
    bool chain = true;
    for (int i = 0; i < REQUIRED_NODES && chain; ++i) {
      const auto belt = BeltAt(current);
      const GridCell next = belt ? Step(current, belt->orientation) : current;
      // The feed cell itself is not marked as seen at the start. Two belts facing each other, F
      // and A, therefore visit A, then F, and fail on the third step when A comes up again.
      chain = belt && OnBoard(*stage, next) && !_seenPositions.contains(next);
      if (chain) {
        _seenPositions.insert(next);
        current = next;
      }
    }
    if (chain) return true;
  }
  return false;
}

// ---- ClearAllReminder ---------------------------------------------------------------

void ClearAllReminder::OnTutorialEnabled() { EventManager::Subscribe<&ClearAllReminder::OnUsedUndo>(this); }
void ClearAllReminder::OnTutorialDisabled() { EventManager::Unsubscribe<&ClearAllReminder::OnUsedUndo>(this); }

// Counts undos that follow each other within RESET_TIMER; OnTutorialUpdate zeroes the count once
// the countdown runs out. Seven quick undos only restart the 0.5 second window, and the eighth
// raises the flag.
void ClearAllReminder::OnUsedUndo(const EvUsedUndo&) {
  if (++_undos < UNDO_THRESHOLD) {
    _countdown = RESET_TIMER;
    return;
  }
  _undos = 0;
  _shouldShow = true;
  _countdown = 0.0f;
}

void ClearAllReminder::OnTutorialUpdate() {
  if (hasUsedReset) {
    // Once the player has used the reset, the advice is pointless. A visible line is only asked to
    // go, and OnHideTutorial then retires the reminder; with no line on screen no hide will come,
    // so it is disabled directly.
    if (isShown) {
      _shouldShow = false;
    } else {
      SetEnabled(false);
    }
    return;
  }
  if (!isShown) {
    _countdown -= UnscaledDelta();
    if (_countdown <= 0.0f) _undos = 0;
    return;
  }
  if (!SettingsManager::automaticTextProgression()) return;
  _timeRemaining -= UnscaledDelta();
  // A line still typing outlasts its time: the remaining time goes on falling below zero, and the
  // line closes on the first update after typing ends.
  if (_timeRemaining <= 0.0f && !isTypingOut()) _shouldShow = false;
}

void ClearAllReminder::OnShowTutorial() {
  _countdown = 0.0f;
  _timeRemaining = tutorialTimeOnScreen();
}

// Retires after one showing, however the line was closed.
void ClearAllReminder::OnHideTutorial() { SetEnabled(false); }

// ---- ClearAllUndoReminder ---------------------------------------------------------

void ClearAllUndoReminder::OnTutorialAwake() {
  // Subscribed from awake until destruction rather than per enable, so disabling the component
  // does not cut these events off.
  EventManager::Subscribe<&ClearAllUndoReminder::OnStageReset>(this);
  EventManager::Subscribe<&ClearAllUndoReminder::OnStageLoaded>(this);
  EventManager::Subscribe<&ClearAllUndoReminder::OnUsedUndo>(this);
  _subscribed = true;
}

void ClearAllUndoReminder::OnDestroy() {
  // Destruction may come without OnTutorialAwake having run; the flag keeps the unsubscribing
  // matched to real subscriptions.
  if (_subscribed) {
    EventManager::Unsubscribe<&ClearAllUndoReminder::OnStageReset>(this);
    EventManager::Unsubscribe<&ClearAllUndoReminder::OnStageLoaded>(this);
    EventManager::Unsubscribe<&ClearAllUndoReminder::OnUsedUndo>(this);
    _subscribed = false;
  }
  TutorialBase::OnDestroy();
}

void ClearAllUndoReminder::OnStageReset(const EvStageReset& ev) {
  // Only a reset by hand while stopped counts. Automatic resets, playback and running simulations
  // say nothing about the player throwing away a solution.
  if (!ev.isManualReset || GameplayManager::isPlayingBack || GameplayManager::isPlaying) return;
  // Sent before the belts go: this judges the layout being cleared.
  StageManager* stage = CurrentStage();
  if (stage && stage->WillResultInWin()) _shouldShow = true;
}

// A run hides the line without clearing the flag, so it can come back once the run stops, unless
// an undo, a stage load, an advance or its timer cleared the flag meanwhile.
bool ClearAllUndoReminder::ShouldShowTutorial() { return !GameplayManager::isPlaying && _shouldShow; }

void ClearAllUndoReminder::OnTutorialUpdate() {
  if (!isShown || !SettingsManager::automaticTextProgression()) return;
  _timeRemaining -= UnscaledDelta();
  if (_timeRemaining <= 0.0f && !isTypingOut()) _shouldShow = false;
}

void ClearAllUndoReminder::OnShowTutorial() { _timeRemaining = tutorialTimeOnScreen(); }

// ---- EraseReminder ------------------------------------------------------------------

void EraseReminder::OnStageLoaded() {
  _changes = 0;
  _shouldShow = false;
}

void EraseReminder::OnBeltCreated(GridCell cell) {
  // Frozen while the line shows, as are the change counts below.
  if (!isShown) _lastCreation = cell;
}

void EraseReminder::OnBeltChanged(GridCell c) {
  if (isShown) return;
  // Repeated changes of one cell count once; the belt just laid not at all.
  if (c != _lastCreation && c != _lastChange && ++_changes > CHANGES_THRESHOLD) _shouldShow = true;
  // Recorded even when the change was not counted, so only immediate repeats are merged: changes
  // at A, A, B count two, while A, B, A count three. The threshold of 10 is passed by the eleventh
  // counted change.
  _lastChange = c;
}

void EraseReminder::OnBeltDestroyed(GridCell, bool) {
  if (isShown) {
    _shouldShow = false;
  } else {
    // The player erases already.
    SetEnabled(false);
  }
}

// ---- GateInputReminder ------------------------------------------------------------

void GateInputReminder::OnStageLoaded() {
  _shouldShow = false;
  const StageData* stage = CurrentStageData();
  if (!stage) return;
  if (stage->turntableConveyorBelts.empty()) {
    // The lists may keep the previous stage's cells here, because GateTest looks at this flag
    // before reading them.
    _hasGates = false;
    return;
  }
  _hasGates = true;
  for (auto* list : {&_topOrientations, &_bottomOrientations, &_leftOrientations, &_rightOrientations}) list->clear();
  for (auto* list : {&_topSidePositions, &_bottomSidePositions, &_leftSidePositions, &_rightSidePositions}) {
    list->clear();
  }
  // The eight lists run in parallel: index i is the same turntable in each. Null entries are
  // skipped in all of them, so i need not match the index in the stage's own list.
  for (const auto& gate : stage->turntableConveyorBelts) {
    if (!gate) continue;
    const Orientation o = gate->orientation;
    const GridCell c{gate->X(), gate->Y()};
    // Each side's orientation points out of the turntable, and its position is the neighbouring
    // cell on that side. A belt there with the same orientation leads away; one with the opposite
    // orientation leads in.
    _topOrientations.push_back(o);
    _bottomOrientations.push_back(Opposite(o));
    _leftOrientations.push_back(Clockwise(o));
    _rightOrientations.push_back(Counterclockwise(o));
    _topSidePositions.push_back(Step(c, _topOrientations.back()));
    _bottomSidePositions.push_back(Step(c, _bottomOrientations.back()));
    _leftSidePositions.push_back(Step(c, _leftOrientations.back()));
    _rightSidePositions.push_back(Step(c, _rightOrientations.back()));
  }
}

bool GateInputReminder::GateTest() const {
  if (!_hasGates) return false;
  // Two opposite sides whose belts both lead away, or both lead in.
  auto sidesClash = [](GridCell a, Orientation aOut, GridCell b, Orientation bOut) {
    // The two sides lie opposite each other, so bOut seen from side a is the direction into the
    // turntable. One belt leading in and the other leading out is a straight passage and does not
    // match.
    return (BeltPoints(a, aOut) && BeltPoints(b, bOut)) || (BeltPoints(a, bOut) && BeltPoints(b, aOut));
  };
  for (std::size_t i = 0; i < _topOrientations.size(); ++i) {
    if (sidesClash(_topSidePositions[i], _topOrientations[i], _bottomSidePositions[i], _bottomOrientations[i]) ||
        sidesClash(_leftSidePositions[i], _leftOrientations[i], _rightSidePositions[i], _rightOrientations[i])) {
      return true;
    }
  }
  return false;
}

// ---- SplitterInputReminder --------------------------------------------------------

void SplitterInputReminder::OnStageLoaded() {
  _shouldShow = false;
  const StageData* stage = CurrentStageData();
  if (!stage) return;
  if (stage->togglingConveyorBelts.empty()) {
    _hasSplitters = false;
    return;
  }
  _hasSplitters = true;
  _leftOrientations.clear();
  _rightOrientations.clear();
  _leftSidePositions.clear();
  _rightSidePositions.clear();
  for (const auto& splitter : stage->togglingConveyorBelts) {
    if (!splitter) continue;
    const Orientation o = splitter->orientation;
    const GridCell c{splitter->X(), splitter->Y()};
    // Only the two flanks are kept; a splitter's front and back are not examined. As in the
    // turntable lists, orientations point outwards and index i is one splitter throughout.
    _leftOrientations.push_back(Clockwise(o));
    _rightOrientations.push_back(Counterclockwise(o));
    _leftSidePositions.push_back(Step(c, _leftOrientations.back()));
    _rightSidePositions.push_back(Step(c, _rightOrientations.back()));
  }
}

bool SplitterInputReminder::SplitterTest() const {
  if (!_hasSplitters) return false;
  for (std::size_t i = 0; i < _leftOrientations.size(); ++i) {
    // The right side's outward direction is the left side's inward one, so each half asks whether
    // a flank belt runs into the splitter. One such belt on either flank is enough.
    if (BeltPoints(_leftSidePositions[i], _rightOrientations[i]) ||
        BeltPoints(_rightSidePositions[i], _leftOrientations[i])) {
      return true;
    }
  }
  return false;
}

// ---- UndoRedoReminder ---------------------------------------------------------------

void UndoRedoReminder::OnTutorialEnabled() {
  // The base call keeps the belt and stage events coming; without it the removal count would never
  // move.
  BeltEditReminder::OnTutorialEnabled();
  EventManager::Subscribe<&UndoRedoReminder::OnUsedUndo>(this);
}

void UndoRedoReminder::OnTutorialDisabled() {
  BeltEditReminder::OnTutorialDisabled();
  EventManager::Unsubscribe<&UndoRedoReminder::OnUsedUndo>(this);
}

void UndoRedoReminder::OnBeltDestroyed(GridCell, bool destroyedLastAdded) {
  // Only an unbroken run of removing the newest belt counts. Another removal zeroes it, as does a
  // created or changed belt, so seven such removals followed by one new belt start again from
  // zero.
  if (!destroyedLastAdded) {
    _sequencedDestroys = 0;
    return;
  }
  if (++_sequencedDestroys < DESTROY_THRESHOLD) return;
  _sequencedDestroys = 0;
  _shouldShow = true;
}

void UndoRedoReminder::OnStageLoaded() {
  _tutorialCountdown = 0.0f;
  _shouldShow = false;
}

void UndoRedoReminder::OnUsedUndo(const EvUsedUndo&) {
  // A player who undoes unprompted already knows the feature, so the reminder retires without ever
  // being shown.
  if (!isShown) {
    SetEnabled(false);
    return;
  }
  // The player took the advice: the line goes (it retires on the hide).
  _tutorialCountdown = 0.0f;
  _shouldShow = false;
}

void UndoRedoReminder::OnTutorialUpdate() {
  // A countdown at zero means no timed closing is pending, so updates after an undo or an advance
  // leave the flag alone.
  if (!isShown || !SettingsManager::automaticTextProgression() || _tutorialCountdown <= 0.0f) return;
  _tutorialCountdown -= UnscaledDelta();
  if (_tutorialCountdown <= 0.0f) _shouldShow = false;
}

void UndoRedoReminder::OnShowTutorial() { _tutorialCountdown = tutorialTimeOnScreen(); }
void UndoRedoReminder::OnHideTutorial() { SetEnabled(false); }

void UndoRedoReminder::OnAdvanceText() {
  _tutorialCountdown = 0.0f;
  _shouldShow = false;
}

// ---- StartFactoryReminder -----------------------------------------------------------

void StartFactoryReminder::OnTutorialEnabled() {
  _shouldCheck = false;
  _currentlyWillWin = false;
  BeltEditReminder::OnTutorialEnabled();
  EventManager::Subscribe<&StartFactoryReminder::OnStageReset>(this);
}

void StartFactoryReminder::OnTutorialDisabled() {
  BeltEditReminder::OnTutorialDisabled();
  EventManager::Unsubscribe<&StartFactoryReminder::OnStageReset>(this);
}

void StartFactoryReminder::OnTutorialUpdate() {
  // These early returns also freeze the check countdown, which resumes where it stopped.
  if (targetView != View::Game) return;
  StageManager* stage = CurrentStage();
  if (!stage || GameplayManager::isPlayingBack || GameplayManager::isPlaying || GameplayManager::isPaused) return;
  if (isShown) {
    _shouldCheck = false;
  } else if (_shouldCheck) {
    // Further edits do not restart this countdown; they only keep _shouldCheck set. Continuous
    // editing thus costs one prediction per CHECK_FREQUENCY at most, which matters because each
    // one is a whole test run.
    _checkCountdown -= engine::Time::deltaTime();
    if (_checkCountdown <= 0.0f) {
      _shouldCheck = false;
      // Asked only while stopped: the prediction runs a silent test run.
      _currentlyWillWin = stage->WillResultInWin();
    }
  }
  // Rearmed whenever no check is pending, so the next edit waits the full 3 seconds.
  if (!_shouldCheck) _checkCountdown = CHECK_FREQUENCY;
}

bool StartFactoryReminder::ShouldShowTutorial() {
  const std::int32_t world = GameplayManager::currentWorldNumber();
  const std::int32_t stage = GameplayManager::currentStageNumber();
  // Stage 1-1 never shows this line, and 1-2 does so only for the component marked
  // isPuzzleTwoTutorial.
  const bool blocked =
      GameplayManager::isPlaying || (world == 1 && (stage == 1 || (stage == 2 && !isPuzzleTwoTutorial)));
  if (blocked || isShown || !_currentlyWillWin) {
    _countingDown = false;
    // A visible line stays until a run starts, even if later edits spoil the winning layout.
    return !blocked && isShown;
  }
  // The first call with a winning layout only starts the 5 second delay, and later calls take a
  // frame's time off it. With the 3 second check before it, the line comes about 8 seconds after
  // the edit.
  if (!_countingDown) {
    _countingDown = true;
    _countdown = DELAY_BEFORE_SHOW;
    return false;
  }
  _countdown -= UnscaledDelta();
  return _countdown <= 0.0f;
}

void StartFactoryReminder::OnHideTutorial() {
  // Hides are counted rather than shows, so the third line is still displayed in full before the
  // reminder retires.
  if (++_timesShown >= TIMES_TO_SHOW) SetEnabled(false);
}

// ---- UnconnectedExitReminder --------------------------------------------------------

void UnconnectedExitReminder::OnTutorialEnabled() {
  EventManager::Subscribe<&UnconnectedExitReminder::OnSimulationStarted>(this);
}

void UnconnectedExitReminder::OnTutorialDisabled() {
  EventManager::Unsubscribe<&UnconnectedExitReminder::OnSimulationStarted>(this);
}

bool UnconnectedExitReminder::HasUnfedExit() {
  const StageData* stage = CurrentStageData();
  if (!stage) return false;
  for (const auto& exit : stage->endPoints) {
    if (!exit || exit->TeleportId != 0) continue;
    const Orientation o = exit->orientation();
    const GridCell at{exit->X(), exit->Y()};
    const GridCell feed = Step(at, Opposite(o));
    bool fed = false;
    if (const auto belt = BeltAt(feed)) {
      // A belt on the feed cell must point into the exit, unless a pusher behind that cell faces
      // the exit.
      fed = belt->orientation == o || HasPusherFacing(Step(at, o, -2), o);
    } else {
      const auto piece = PieceAt(feed);
      // A splitter or turntable on the feed cell counts as feeding the exit whichever way it is
      // turned.
      fed = std::dynamic_pointer_cast<TogglingConveyorBelt>(piece) ||
            std::dynamic_pointer_cast<TurntableConveyorBelt>(piece);
    }
    if (!fed) {
      // A feed cell holding one of the stage's starting belts is accepted too, whatever that
      // belt's orientation.
      fed = std::any_of(stage->startingConveyorBelts.begin(), stage->startingConveyorBelts.end(),
                        [&](const auto& b) { return b && b->X() == feed.x && b->Y() == feed.y; });
    }
    if (!fed) return true;
  }
  return false;
}

void UnconnectedExitReminder::OnSimulationStarted(const EvSimulationStarted&) {
  if (HasUnfedExit()) _shouldShow = true;
}

bool UnconnectedExitReminder::ShouldShowTutorial() {
  // After a run the flag falls, with two exceptions: a jammed result keeps it up, and a visible
  // line may finish typing first.
  if (!GameplayManager::isPlaying && CurrentResult() != SimulationResult::Jammed && (!isShown || !isTypingOut())) {
    _shouldShow = false;
  }
  return _shouldShow;
}
