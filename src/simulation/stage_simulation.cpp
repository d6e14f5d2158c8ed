// Construction, the reset, the cell index and its lookups, offending points
// and the two orderings of the step.
#include "simulation/stage_simulation.h"

#include <algorithm>
#include <utility>

#include "board/utilities.h"

namespace {

// The path search may step one cell beyond the board on every side.
constexpr std::int32_t VisitWidth = StageSimulation::MaxWidth + 2;
constexpr std::int32_t VisitHeight = StageSimulation::MaxHeight + 2;

// The seed depends only on the board size and the numbers of start and end points, so an unchanged
// layout draws the same toppings after every reset. A board of 8 by 6 with 2 start points and 3
// end points gives 800000 + 6000 + 20 + 3 = 806023. The sum is made in 64 bits and cut to its low
// 32.
std::int32_t SpawnSeed(const StageData& stage) {
  const auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
  const std::int64_t seed = static_cast<std::int64_t>(stage.boardWidth) * 100000 +
                            static_cast<std::int64_t>(stage.boardHeight) * 1000 +
                            static_cast<std::int64_t>(stage.startPoints.size()) * 10 +
                            static_cast<std::int64_t>(stage.endPoints.size());
  return wrap(seed);
}

// One kind of piece of an index cell; none for a cell off the board.
template <typename Cell, typename Piece>
const std::shared_ptr<Piece>& Slot(const Cell* cell, std::shared_ptr<Piece> Cell::*kind) {
  // The result is a reference, so a cell off the board needs an empty pointer that outlives the
  // call.
  static const std::shared_ptr<Piece> none;
  return cell ? cell->*kind : none;
}

}  // namespace

// The counters and the belt list are filled before the reset, which looks the counters up and
// indexes the belts. The reset ends in Playing, so the state is put back to Stopped afterwards.
StageSimulation::StageSimulation(std::shared_ptr<StageData> stageData, std::shared_ptr<ISimulationReporter> reporter)
    : _stageData(std::move(stageData)),
      reporter_(std::move(reporter)),
      pathVisitStamp_(static_cast<std::size_t>(VisitWidth) * VisitHeight, 0) {
  for (const WinCondition& condition : _stageData->winConditions) _successCounters.emplace_back(condition);
  _conveyorBeltPieces = _stageData->startingConveyorBelts;
  usesReversedConveyors_ = _stageData->usesReverseConveyors;
  ResetSimulationInternal(false);
  activeSimulationState_ = SimulationState::Stopped;
  activeSimulationResult_ = SimulationResult::None;
}

void StageSimulation::SetReporter(std::shared_ptr<ISimulationReporter> reporter) { reporter_ = std::move(reporter); }

// Disconnected exits are added last: the inner reset empties offendingPoints, and the check reads
// the cell index that it builds.
void StageSimulation::ResetSimulation(bool runTestIterations) {
  offendingPointCandidatesForJam_.Clear();
  ResetSimulationInternal(runTestIterations);
  AddDisconnectedExitsToOffendingPoints();
}

// The donuts and the step number stay as they are until the next reset; only the state and the
// result change.
void StageSimulation::StopSimulation() {
  activeSimulationState_ = SimulationState::Stopped;
  activeSimulationResult_ = SimulationResult::None;
}

// Unlike StopSimulation this keeps the result, so ResumeSimulation carries on with the same run.
void StageSimulation::PauseSimulation() { activeSimulationState_ = SimulationState::Stopped; }

void StageSimulation::ResumeSimulation() { activeSimulationState_ = SimulationState::Playing; }

// Rebuilds the cell index from the current pieces, derives the per-stage values from them, runs
// the test iterations if asked, and last clears the state of the run. The index must be complete
// before the test runs, which step on it.
void StageSimulation::ResetSimulationInternal(bool evaluateEndPointReceivers) {
  StageData& stage = *_stageData;

  // Clears with the previous board's size, before the new one is taken below, so a board that
  // shrank leaves no pieces behind. The row stride is MaxWidth whatever the board's width: cell
  // (3, 2) is at 3 + 2 * MaxWidth.
  for (std::int32_t y = 0; y < indexHeight_; ++y) {
    for (std::int32_t x = 0; x < indexWidth_; ++x) {
      cellIndex_[static_cast<std::size_t>(x + MaxWidth * y)] = {};
      cellOwners_[static_cast<std::size_t>(x + MaxWidth * y)] = {};
    }
  }
  // Kept searches notice changed donuts, pushers that apply and exit order, but not a changed
  // belt, so none may outlive a rebuilt index.
  ForgetKeptPathSearches();
  indexWidth_ = std::clamp(stage.boardWidth, 0, MaxWidth);
  indexHeight_ = std::clamp(stage.boardHeight, 0, MaxHeight);
  // Rows of the board only: a small stage's simulation stays small to make.
  const std::size_t cells = static_cast<std::size_t>(MaxWidth) * static_cast<std::size_t>(indexHeight_);
  // The tables only grow; a smaller board uses their first rows.
  if (cellIndex_.size() < cells) {
    cellIndex_.resize(cells);
    cellOwners_.resize(cells);
    pathRecords_.resize(cells * 5);
  }

  for (const WinCondition& condition : stage.winConditions) {
    // Counters are matched by WinOrderBits, not by position; a condition without a matching
    // counter is passed over.
    for (SuccessDonutCounter& counter : _successCounters) {
      if (counter.WinOrderBits() == condition.WinOrderBits) {
        counter.ResetCorrectDonutsLeftForWin(condition.TotalCorrectDonutsForWin);
        break;
      }
    }
  }

  // A later piece on the same cell replaces an earlier one; a piece (or faced
  // cell) off the board is not indexed at all.
  for (const auto& belt : _conveyorBeltPieces) {
    IndexPiece(belt->X(), belt->Y(), belt, &CellPieces::conveyorBelt, &CellOwners::conveyorBelt);
  }
  for (const auto& splitter : stage.togglingConveyorBelts) {
    IndexPiece(splitter->X(), splitter->Y(), splitter, &CellPieces::splitter, &CellOwners::splitter);
    splitter->Reset();
  }
  for (const auto& turntable : stage.turntableConveyorBelts) {
    IndexPiece(turntable->X(), turntable->Y(), turntable, &CellPieces::turntable, &CellOwners::turntable);
    turntable->Reset();
  }
  for (const auto& station : stage.stations) {
    // Stations and pushers are indexed by the cell they face, not the one they stand on, so a
    // lookup at a donut's cell finds what acts on it.
    IndexPiece(station->GetTargetX(), station->GetTargetY(), station, &CellPieces::stationTarget,
               &CellOwners::stationTarget);
  }
  for (const auto& pusher : stage.pushers) {
    IndexPiece(pusher->GetTargetX(), pusher->GetTargetY(), pusher, &CellPieces::pusherTarget,
               &CellOwners::pusherTarget);
  }
  std::int32_t teleporterExits = 0;
  for (const auto& startPoint : stage.startPoints) {
    IndexPiece(startPoint->X(), startPoint->Y(), startPoint, &CellPieces::startPoint, &CellOwners::startPoint);
    // SpawnDonuts subtracts one before it tests for a value above 0, so a count of 0 lets an oven
    // spawn at its first chance.
    startPoint->BlankSpacesUntilNewDonut = 0;
    startPoint->StepsSinceLastDonutSpawn = 0;
    startPoint->NumberOfDeliveredDonuts = 0;
    if (startPoint->TeleportId != 0) ++teleporterExits;
  }
  std::int32_t teleporterEntrances = 0;
  for (const auto& endPoint : stage.endPoints) {
    IndexPiece(endPoint->X(), endPoint->Y(), endPoint, &CellPieces::endPoint, &CellOwners::endPoint);
    endPoint->HasReceivedAnything = false;
    endPoint->AllowFlashingWhilePlaying = false;
    if (endPoint->TeleportId != 0) ++teleporterEntrances;
  }

  spawnRandomizer_ = SeededRandom(SpawnSeed(stage));
  // Spawning goes on while the steps without movement stay below this. Without teleporters it is
  // 1, so one idle step is enough to hold spawning back; with 2 exits and 1 entrance it is 3, and
  // two idle steps are let pass.
  jamThreshold_ = std::max(teleporterExits, teleporterEntrances) + 1;
  hasMultipleTeleportEntrances_ = teleporterExits > 1;
  hasTeleporterEntrances_ = teleporterEntrances > 0;

  shouldShowJamOffendingPoints_ = false;
  // Only plain stages qualify: as many start points as end points, a single spawn type, and no
  // splitters, turntables, pushers, teleporters or starting belts.
  if (stage.startPoints.size() == stage.endPoints.size() && stage.togglingConveyorBelts.empty() &&
      stage.turntableConveyorBelts.empty() && stage.pushers.empty() && stage.SpawnTypes.size() == 1 &&
      teleporterExits == 0 && teleporterEntrances == 0 && stage.startingConveyorBelts.empty()) {
    std::size_t frosting = 0, sprinkles = 0, whippedCream = 0, cherries = 0;
    for (const auto& station : stage.stations) {
      switch (station->stationType()) {
        case StationType::Frosting: ++frosting; break;
        case StationType::Sprinkles: ++sprinkles; break;
        case StationType::WhippedCream: ++whippedCream; break;
        case StationType::Cherries: ++cherries; break;
        default: break;
      }
    }
    // Each topping may have at most as many stations as the one before it. With 2 end points,
    // counts of 2, 1, 1, 0 pass, while 1, 2, 0, 0 fail because sprinkles outnumber frosting.
    shouldShowJamOffendingPoints_ = stage.endPoints.size() >= frosting && frosting >= sprinkles &&
                                    sprinkles >= whippedCream && whippedCream >= cherries;
  }

  // A reset without test runs leaves these predictions as the last evaluated reset set them.
  if (evaluateEndPointReceivers) {
    for (const auto& endPoint : stage.endPoints) endPoint->WillEventuallyReceiveAnything = false;
    for (const auto& startPoint : stage.startPoints) startPoint->WillEventuallyProduceADonutThatLeadsToAnyExit = false;
    TestIterateSimulation();
    // Learned after the test runs, so the runs themselves still used the
    // previous value; with several teleporter exits that can make the real
    // run differ from its prediction.
    willAnyTeleporterExitDeliveredDonut_ = std::any_of(stage.startPoints.begin(), stage.startPoints.end(),
                                                       [](const auto& startPoint) {
                                                         return startPoint->TeleportId != 0 &&
                                                                startPoint->WillEventuallyProduceADonutThatLeadsToAnyExit;
                                                       });
  }

  // Comes after the test runs, so the real run starts from an empty board at step 0, whatever they
  // left.
  ResetSimulationAfterTestIterateSimulation();
}

// Clears what belongs to one run and leaves the piece index, the start points' counters and the
// predictions alone.
void StageSimulation::ResetSimulationAfterTestIterateSimulation() {
  activeSimulationState_ = SimulationState::Playing;
  activeSimulationResult_ = SimulationResult::None;
  stationOutOfOrderType_ = StationOutOfOrderType::None;
  offendingPoints.clear();
  offendingPointsToAddAtStepEnd_.clear();
  _donuts.clear();
  // An empty list counts as sorted; AddDonut and the count pass of each step keep the flag true to
  // the list from here on.
  donutsSorted_ = true;
  anyDeleteNextStep_ = anyDeleteThisStep_ = false;
  // A step that was left by an exception may have left attempts open.
  _donutAttemptedMovementStack.clear();
  moveFrames_.clear();
  // The occupancy refers to donuts by their slot in the list, so it is set up anew together with
  // the emptied list.
  occupancy_.SetBoard(indexWidth_, indexHeight_);
  _winNextStep = false;
  // Slot 0 is skipped here as in PlaceTeleportedClones: a TeleportId of 0 means no teleporter.
  for (std::size_t slot = 1; slot < donutCloneInfoPerTeleportId_.size(); ++slot) donutCloneInfoPerTeleportId_[slot] = {};
  stepsSinceLastDonutMovement_ = 0;
  hasPusherWithNoReceptacle_ = false;
  stepNumber_ = 0;
}

// Flags each real exit that nothing can feed, judging by the one cell before it. Teleporter
// entrances are skipped.
void StageSimulation::AddDisconnectedExitsToOffendingPoints() {
  for (const auto& exit : _stageData->endPoints) {
    if (exit->TeleportId != 0) continue;
    std::int32_t dx = 0, dy = 0;
    Utilities::GetOrientationOffsets(exit->orientation(), dx, dy);
    // Steps back against the exit's orientation: an exit at (5, 3) with offsets (1, 0) is fed from
    // (4, 3).
    const std::int32_t fx = WrapSub(exit->X(), dx);
    const std::int32_t fy = WrapSub(exit->Y(), dy);
    const ConveyorBelt* belt = FindConveyorBelt(fx, fy);
    const Pusher* pusher = FindPusherByTarget(fx, fy);
    // A belt must point the exit's way, or lie under a pusher that pushes that way. A turntable,
    // splitter or start point counts whatever its direction.
    const bool connected = (belt && belt->orientation == exit->orientation()) ||
                           (belt && pusher && pusher->orientation() == exit->orientation()) ||
                           FindTurntable(fx, fy) || FindSplitter(fx, fy) || FindStartPoint(fx, fy);
    if (!connected) {
      exit->AllowFlashingWhilePlaying = true;
      AddOffendingPoint({exit->X(), exit->Y()});
    }
  }
}

// Appends a donut, so the slots of those already listed stay valid.
void StageSimulation::AddDonut(std::shared_ptr<Donut> donut) {
  const auto slot = static_cast<std::int32_t>(_donuts.size());
  // Comparing with the last donut is enough: if the list was in order before, only this new pair
  // can break it.
  if (!_donuts.empty() && DonutComparer(*donut, *_donuts.back())) donutsSorted_ = false;
  // Linked before the push, which moves the pointer away and would leave no donut to read the cell
  // from.
  occupancy_.Link(slot, donut->X(), donut->Y());
  _donuts.push_back(std::move(donut));
}

// Keeps the points unique and in order of arrival. Once the run is won, nothing more is added.
void StageSimulation::AddOffendingPoint(GridCell point) {
  if (activeSimulationResult_ == SimulationResult::Won) return;
  if (std::find(offendingPoints.begin(), offendingPoints.end(), point) != offendingPoints.end()) return;
  offendingPoints.push_back(point);
}

void StageSimulation::TryAddOffendingPointCandidatesForJam(const OffendingPoint& point) {
  offendingPointCandidatesForJam_.TryAdd(point);
}

// Adds the points that share the highest priority, in list order. The maximum is taken over all
// points before the donut test: if priority 3 is at an empty cell and priority 2 under a donut,
// onlyWhereDonutStands adds nothing.
void StageSimulation::AddHighestPriorityPoints(const std::vector<OffendingPoint>& points, bool onlyWhereDonutStands) {
  if (points.empty()) return;
  std::int32_t highest = points.front().Priority;
  for (const OffendingPoint& point : points) highest = std::max(highest, point.Priority);
  for (const OffendingPoint& point : points) {
    if (point.Priority != highest) continue;
    if (onlyWhereDonutStands && FindDonutSlot(point.Point.x, point.Point.y) == DonutOccupancy::None) continue;
    AddOffendingPoint(point.Point);
  }
}

// Null off the board. The pointer leads into a table that a reset may enlarge, so it must not be
// kept across one.
const StageSimulation::CellOwners* StageSimulation::OwnersAt(std::int32_t x, std::int32_t y) const {
  const std::int32_t index = CellIndex(x, y);
  return index < 0 ? nullptr : &cellOwners_[static_cast<std::size_t>(index)];
}

// Writes the raw pointer and its shared owner together; the owner keeps the piece alive for as
// long as the raw one can be looked up.
template <typename Piece>
void StageSimulation::IndexPiece(std::int32_t x, std::int32_t y, const std::shared_ptr<Piece>& piece,
                                 Piece* CellPieces::*raw, std::shared_ptr<Piece> CellOwners::*owner) {
  const std::int32_t index = CellIndex(x, y);
  if (index < 0) return;
  cellIndex_[static_cast<std::size_t>(index)].*raw = piece.get();
  cellOwners_[static_cast<std::size_t>(index)].*owner = piece;
}

// Passing None as the slot to continue from starts at the cell's first donut. The slot holds only
// until the list is sorted or donuts are removed.
std::int32_t StageSimulation::FindDonutSlot(std::int32_t x, std::int32_t y) const {
  return occupancy_.FirstAfter(_donuts, x, y, DonutOccupancy::None, DonutOccupancy::None);
}

// The Get lookups hand out shared ownership, so the caller's piece survives a later reset; the
// pointer is null when the cell is empty or off the board.
std::shared_ptr<ConveyorBelt> StageSimulation::GetConveyorBelt(std::int32_t x, std::int32_t y) const {
  return Slot(OwnersAt(x, y), &CellOwners::conveyorBelt);
}
std::shared_ptr<StartPoint> StageSimulation::GetStartPoint(std::int32_t x, std::int32_t y) const {
  return Slot(OwnersAt(x, y), &CellOwners::startPoint);
}
std::shared_ptr<EndPoint> StageSimulation::GetEndPoint(std::int32_t x, std::int32_t y) const {
  return Slot(OwnersAt(x, y), &CellOwners::endPoint);
}
std::shared_ptr<TogglingConveyorBelt> StageSimulation::GetTogglingConveyorBelt(std::int32_t x, std::int32_t y) const {
  return Slot(OwnersAt(x, y), &CellOwners::splitter);
}
std::shared_ptr<TurntableConveyorBelt> StageSimulation::GetTurntableConveyorBelt(std::int32_t x,
                                                                                 std::int32_t y) const {
  return Slot(OwnersAt(x, y), &CellOwners::turntable);
}
std::shared_ptr<Pusher> StageSimulation::GetPusherByTarget(std::int32_t targetX, std::int32_t targetY) const {
  return Slot(OwnersAt(targetX, targetY), &CellOwners::pusherTarget);
}
std::shared_ptr<Station> StageSimulation::GetStationByTarget(std::int32_t targetX, std::int32_t targetY) const {
  return Slot(OwnersAt(targetX, targetY), &CellOwners::stationTarget);
}
// The shared pointer stays good after the donut leaves the list, which its slot does not.
std::shared_ptr<Donut> StageSimulation::GetDonut(std::int32_t x, std::int32_t y) const {
  const std::int32_t slot = FindDonutSlot(x, y);
  return slot == DonutOccupancy::None ? nullptr : _donuts[static_cast<std::size_t>(slot)];
}

// Descending StepsSinceLastDonutSpawn x 10000 - X x 20 - Y: the start point
// that spawned least recently first; ties by X, then Y, then ID.
bool StageSimulation::StartPointComparer(const std::shared_ptr<StartPoint>& startPointA,
                                         const std::shared_ptr<StartPoint>& startPointB) {
  // Widened to 64 bits so that a large step count cannot overflow. Two steps at (3, 4) give 20000
  // - 60 - 4 = 19936, ahead of one step at (0, 0) with 10000.
  const auto key = [](const StartPoint& p) {
    return static_cast<std::int64_t>(p.StepsSinceLastDonutSpawn) * 10000 - static_cast<std::int64_t>(p.X()) * 20 -
           p.Y();
  };
  const std::int64_t a = key(*startPointA);
  const std::int64_t b = key(*startPointB);
  if (a != b) return a > b;
  // Different cells can share a key: after equal waits (0, 20) and (1, 0) both lose 20, and the
  // smaller X goes first.
  if (startPointA->X() != startPointB->X()) return startPointA->X() < startPointB->X();
  if (startPointA->Y() != startPointB->Y()) return startPointA->Y() < startPointB->Y();
  // std::sort may reorder equal elements, so the ID settles two start points on one cell; the step
  // relies on this when it skips sorting a list already in order.
  return startPointA->ID() < startPointB->ID();
}
