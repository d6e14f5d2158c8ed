/*
 * Supplies the show rules of the stage tutorials and the steps they share. On awake, tutorials
 * that watch cells turn the stage record into coordinates, and their rules later compare these
 * with the running stage reached through Stage(). Some rules ask the board anew each time, while
 * others are latches set by a press, a winning edit or a hide. Latching tutorials that need
 * outside events attach their listeners when first shown, and the flag _listening keeps attaching
 * and detaching paired.
 */
#include "guidance/stage_tutorials.h"

#include "board/board_services.h"
#include "board/stage_data.h"
#include "board/utilities.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "guidance/tutorial_cells.h"
#include "guidance/tutorial_indicator.h"
#include "input/cursor_manager.h"
#include "input/input_manager.h"

using EventBus::EventManager;

// ---- Shared ------------------------------------------------------------------

StageManager* BoardStageTutorial::Stage() { return GameplayManager::currentStage.get(); }

bool BoardStageTutorial::PathPasses(const std::vector<std::optional<GridCell>>& points) {
  const StageManager* stage = Stage();
  // A path needs two ends, so an empty or single-point list is false even with a stage running.
  // Callers that show on failure, such as PathTutorial, must rule out an empty list themselves.
  if (!stage || points.size() < 2) return false;
  std::vector<GridCell> cells;
  for (const auto& point : points) {
    if (!point) return false;  // off the board: no path reaches it
    cells.push_back(*point);
  }
  return stage->CheckPathForTutorial(cells);
}

// Show and hide both ask this virtual, so an override returning nullptr switches the indicator off
// in both places.
TutorialIndicator* BoardStageTutorial::shownIndicator() const { return tutorialIndicator.get(); }

void BoardStageTutorial::OnShowStageTutorial() {
  if (TutorialIndicator* indicator = shownIndicator()) indicator->ShowIndicator();
}

void BoardStageTutorial::OnHideStageTutorial() {
  if (TutorialIndicator* indicator = shownIndicator()) indicator->HideIndicator();
}

template <std::int32_t W, std::int32_t S, std::int32_t D>
std::int32_t FixedStageTutorial<W, S, D>::stageNumber() const {
  // FixedStageTutorial<1, 8, 5> gives 8 normally and 5 in the demo worlds. With D left out it
  // equals S, and both branches agree.
  return BoardServices::UseDemoWorlds() ? D : S;
}

template <std::int32_t W, std::int32_t S, std::int32_t D>
void PathTutorial<W, S, D>::OnTutorialAwake() {
  _requiredPoints.clear();
  // The this-> is required: the base depends on the template parameters, so a bare worldNumber()
  // would not be looked up there.
  if (std::shared_ptr<StageData> record = TutorialCells::Record(this->worldNumber(), this->stageNumber())) {
    _requiredPoints = RequiredPoints(*record);
  }
}

template <std::int32_t W, std::int32_t S, std::int32_t D>
bool PathTutorial<W, S, D>::ShouldShowStageTutorial() {
  // No record or no such piece: nothing to teach here.
  if (_requiredPoints.empty()) return false;
  // The tutorial goes away once the belts meet the points, and comes back if they are broken, as
  // nothing is latched. A missing point keeps the test false, so the line stays whatever is built.
  return !BoardStageTutorial::PathPasses(_requiredPoints);
}

namespace {

// Front cells of the last station of each kind, in order; empty when one is missing.
std::vector<std::optional<GridCell>> StationFronts(const StageData& stage, std::initializer_list<StationType> kinds) {
  std::vector<std::optional<GridCell>> points;
  for (StationType kind : kinds) {
    std::optional<GridCell> front = TutorialCells::StationFront(stage, kind);
    // A partial list would teach a shorter route that leaves out a topping; an empty one keeps
    // PathTutorial hidden.
    if (!front) return {};
    points.push_back(front);
  }
  return points;
}

}  // namespace

// ---- 1-1 ------------------------------------------------------------------------

bool CreationTutorial::ShouldShowStageTutorial() {
  const StageManager* stage = Stage();
  return stage && !stage->HasPlayerPlacedConveyorBeltOnStage();
}

void MovementTutorial::OnTutorialAwake() {
  _startPoint.reset();
  if (std::shared_ptr<StageData> record = TutorialCells::Record(worldNumber(), stageNumber())) {
    _startPoint = TutorialCells::FirstOvenFront(*record);
  }
}

bool MovementTutorial::ShouldShowStageTutorial() {
  const StageManager* stage = Stage();
  if (!stage || !_startPoint) return false;
  // Either of two things satisfies the rule: the cell is occupied, or the cursor stands on it.
  // Moving the cursor off an empty cell makes the rule hold again.
  if (stage->SpaceOccupied(*_startPoint)) return false;
  const CursorManager* cursor = CursorManager::instance();
  // With no cursor manager the cursor counts as being elsewhere, so the tutorial still shows.
  return !cursor || cursor->currentCoordinates != *_startPoint;
}

std::vector<std::optional<GridCell>> MakeAPathTutorial::RequiredPoints(const StageData& stage) const {
  std::optional<GridCell> oven = TutorialCells::FirstOvenFront(stage);
  std::optional<GridCell> exit = TutorialCells::FirstExit(stage);
  // Returning an empty list differs from returning a missing point: the first keeps the tutorial
  // hidden, the second would keep it up.
  if (!oven || !exit) return {};
  return {oven, exit};
}

// ---- Toppings -------------------------------------------------------------------

std::vector<std::optional<GridCell>> FrostingTutorial::RequiredPoints(const StageData& stage) const {
  std::optional<GridCell> oven = TutorialCells::FirstOvenFront(stage);
  std::optional<GridCell> frosting = TutorialCells::StationCell(stage, StationType::Frosting);
  // For a station at (3, 4) the second point is (4, 3). The offset is fixed and takes no account
  // of the station's facing.
  if (!oven || !frosting) return {};
  // One right and one below the station; off the board it stays missing and the path test fails.
  return {oven, TutorialCells::Offset(stage, *frosting, 1, -1)};
}

std::vector<std::optional<GridCell>> SprinklesTutorial::RequiredPoints(const StageData& stage) const {
  // The order in the braces becomes the order of the points handed to the path test, so it has to
  // follow the route being taught.
  return StationFronts(stage, {StationType::Frosting, StationType::Sprinkles});
}

std::vector<std::optional<GridCell>> WhippedCreamTutorial::RequiredPoints(const StageData& stage) const {
  return StationFronts(stage, {StationType::Frosting, StationType::Sprinkles, StationType::WhippedCream});
}

std::vector<std::optional<GridCell>> CherriesTutorial::RequiredPoints(const StageData& stage) const {
  return StationFronts(stage,
                       {StationType::Frosting, StationType::Sprinkles, StationType::WhippedCream, StationType::Cherries});
}

// ---- Several ovens ----------------------------------------------------------------

void MultiOvenTutorial::OnTutorialAwake() {
  _ovenFronts.clear();
  if (std::shared_ptr<StageData> record = TutorialCells::Record(worldNumber(), stageNumber())) {
    _ovenFronts = TutorialCells::OvenFronts(*record);
  }
}

bool MultiOvenTutorial::ShouldShowStageTutorial() {
  const StageManager* stage = Stage();
  if (!stage) return false;
  // One bare front is enough: with three ovens and two fronts occupied the tutorial still shows.
  // An empty list falls through to false, which covers a missing record.
  for (GridCell front : _ovenFronts) {
    if (!stage->SpaceOccupied(front)) return true;
  }
  return false;
}

// ---- Retired by a press ---------------------------------------------------------------

template <std::int32_t W, std::int32_t S, std::int32_t D, std::int32_t A>
void PressTutorial<W, S, D, A>::OnInputButtonDown(int actionId) {
  // In PressTutorial<1, 5, 4, 8> a press of action 8 sets _seen and other actions are ignored.
  // Nothing in the class clears _seen, so a stage load does not bring the line back.
  if (_listening && actionId == A) _seen = true;
}

template <std::int32_t W, std::int32_t S, std::int32_t D, std::int32_t A>
void PressTutorial<W, S, D, A>::OnShowStageTutorial() {
  BoardStageTutorial::OnShowStageTutorial();
  // _listening turns true only when the listener was really added. A show without an input manager
  // leaves it false, so a later show can try again.
  if (!_listening && GameInput::InputManager::exists()) {
    GameInput::InputManager::instance().AddListener(*this);
    _listening = true;
  }
}

template <std::int32_t W, std::int32_t S, std::int32_t D, std::int32_t A>
void PressTutorial<W, S, D, A>::OnHideStageTutorial() {
  StopListening();
  BoardStageTutorial::OnHideStageTutorial();
}

template <std::int32_t W, std::int32_t S, std::int32_t D, std::int32_t A>
void PressTutorial<W, S, D, A>::OnTutorialDisabled() {
  StopListening();
}

template <std::int32_t W, std::int32_t S, std::int32_t D, std::int32_t A>
void PressTutorial<W, S, D, A>::StopListening() {
  if (!_listening) return;
  // Cleared even if the input manager has gone, so that a later show can attach again. The early
  // return above makes a hide followed by a disable remove the listener once.
  _listening = false;
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().RemoveListener(*this);
}

// ---- Togglers -----------------------------------------------------------------------

void TogglerTutorial::OnTutorialAwake() {
  // The record names the indicator on the shared field; this tutorial keeps it in its own.
  if (!tutorialIndicicator) tutorialIndicicator = tutorialIndicator;
  // An indicator already in tutorialIndicicator is kept, and the shared field is emptied either
  // way.
  tutorialIndicator = nullptr;
}

void TogglerTutorial::OnShowStageTutorial() {
  BoardStageTutorial::OnShowStageTutorial();
  // Unlike PressTutorial, hiding does not detach here: the subscriptions last until disable. A
  // second show must therefore not subscribe again, and edits made while the line is hidden still
  // count.
  if (_listening) return;
  _listening = true;
  EventManager::Subscribe<&TogglerTutorial::OnConveyorCreated>(this);
  EventManager::Subscribe<&TogglerTutorial::OnConveyorChanged>(this);
  EventManager::Subscribe<&TogglerTutorial::OnConveyorDestroyed>(this);
}

void TogglerTutorial::OnTutorialDisabled() {
  if (!_listening) return;
  _listening = false;
  EventManager::Unsubscribe<&TogglerTutorial::OnConveyorCreated>(this);
  EventManager::Unsubscribe<&TogglerTutorial::OnConveyorChanged>(this);
  EventManager::Unsubscribe<&TogglerTutorial::OnConveyorDestroyed>(this);
}

void TogglerTutorial::AfterEdit() {
  // Skipping the win check once the latch is set matters, because the assignment below could
  // otherwise turn it back to false when the layout is broken.
  if (_hideTutorial) return;
  if (StageManager* stage = Stage()) _hideTutorial = stage->WillResultInWin();
}

// ---- Once per visit -------------------------------------------------------------------

void ShowUntilMachineStartTutorial::OnHideStageTutorial() {
  // This also runs when the simulation-state test in StageTutorialBase fails, which is how
  // starting the factory uses up the visit.
  _seen = true;
  BoardStageTutorial::OnHideStageTutorial();
}

// ---- Never shown (no such stage) -------------------------------------------------------

void ColorChangeTutorial::OnTutorialAwake() {
  _possiblePaths.clear();
  std::shared_ptr<StageData> record = TutorialCells::Record(worldNumber(), stageNumber());
  if (!record) return;
  std::vector<std::optional<GridCell>> sprinkles;
  // The sprinkles cells are gathered first because each frosting path below takes the whole list.
  for (const auto& station : record->stations) {
    if (!station || station->stationType() != StationType::Sprinkles) continue;
    if (!TutorialCells::OnBoard(*record, {station->X(), station->Y()})) continue;
    sprinkles.push_back(Utilities::GetNeighboringCell(*record, {station->X(), station->Y()}, station->orientation()));
  }
  for (const auto& station : record->stations) {
    if (!station || station->stationType() != StationType::Frosting) continue;
    if (!TutorialCells::OnBoard(*record, {station->X(), station->Y()})) continue;
    std::vector<std::optional<GridCell>> path{
        Utilities::GetNeighboringCell(*record, {station->X(), station->Y()}, station->orientation())};
    // Two frosting stations and three sprinkles stations give two paths of four cells each: the
    // frosting neighbour, then the three sprinkles neighbours in record order.
    path.insert(path.end(), sprinkles.begin(), sprinkles.end());
    _possiblePaths.push_back(std::move(path));
  }
}

bool ColorChangeTutorial::ShouldShowStageTutorial() {
  if (_possiblePaths.empty()) return false;
  for (const auto& path : _possiblePaths) {
    // The paths are alternatives, so a single passing one hides the tutorial.
    if (PathPasses(path)) return false;
  }
  return true;
}

// The template bodies are defined only here, so a class built on numbers not listed would fail to
// link. FixedStageTutorial<1, 2> also serves AroundFrostingStationReminder in another file.
template class FixedStageTutorial<1, 1>;
template class FixedStageTutorial<1, 2>;
template class FixedStageTutorial<1, 3>;
template class FixedStageTutorial<1, 6, 99>;
template class FixedStageTutorial<1, 8, 5>;
template class FixedStageTutorial<1, 5, 4>;
template class FixedStageTutorial<2, 1>;
// Same type as FixedStageTutorial<3, 1, 1>, the base of PressTutorial<3, 1, 1, 7>, because D
// defaults to S.
template class FixedStageTutorial<3, 1>;
template class FixedStageTutorial<7, 1>;
template class FixedStageTutorial<10, 1>;
template class FixedStageTutorial<2000, 3000>;
template class PathTutorial<1, 1>;
template class PathTutorial<1, 2>;
template class PathTutorial<1, 3>;
template class PathTutorial<1, 6, 99>;
template class PathTutorial<1, 8, 5>;
template class PressTutorial<1, 5, 4, 8>;
template class PressTutorial<3, 1, 1, 7>;
template class PressTutorial<7, 1, 1, 7>;
