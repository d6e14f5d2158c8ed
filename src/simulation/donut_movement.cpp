// How one donut tries to move one cell: the way its piece sends it, the
// teleporter, the pusher facing it, the donuts in its way (moved first, a
// closed ring turned as one, a head-on pair left standing), the station at
// the new cell and the delivery at an exit.
//
// An attempt that finds a donut in its way attempts that donut first, and so
// on down a chain as long as the board. The chain is walked on an explicit
// stack of frames rather than by recursion, so no board can overflow the
// call stack; each frame resumes exactly where the recursive form would.
#include <stdexcept>

#include "simulation/stage_simulation.h"

namespace {

SimulationResult WrongDonutResult(StationType receivingType) {
  switch (receivingType) {
    case StationType::Plain: return SimulationResult::WrongDonutExitPlain;
    case StationType::Frosting: return SimulationResult::WrongDonutExitFrosting;
    case StationType::Sprinkles: return SimulationResult::WrongDonutExitSprinkles;
    case StationType::WhippedCream: return SimulationResult::WrongDonutExitWhippedCream;
    case StationType::Cherries: return SimulationResult::WrongDonutExitCherries;
    default: return SimulationResult::WrongDonutNotInUI;
  }
}

// Utilities::GetOrientationOffsets as a value, inlined for the hot path.
GridCell Offset(Orientation orientation) {
  switch (orientation) {
    case Orientation::Up: return {0, 1};
    case Orientation::Down: return {0, -1};
    case Orientation::Left: return {-1, 0};
    case Orientation::Right: return {1, 0};
    default: return {0, 0};
  }
}

}  // namespace

Orientation StageSimulation::GetOrientationForDonut(const Donut& donut) const {
  const CellPieces* cell = CellAt(donut.X(), donut.Y());
  if (cell) {
    if (cell->conveyorBelt) return cell->conveyorBelt->GetOrientationForDonutMovement();
    if (cell->splitter) return cell->splitter->GetOrientationForDonutMovement();
    if (cell->turntable) return cell->turntable->GetOrientationForDonutMovement(donut);
    if (cell->startPoint) return cell->startPoint->orientation();
    if (cell->endPoint) return cell->endPoint->orientation();
  }
  throw std::runtime_error("Donut is not on top of a conveyor belt");
}

void StageSimulation::AttemptDonutMovement(std::int32_t slot, bool containsTeleportInRecursiveIteration,
                                           std::int32_t testIteration) {
  const std::size_t base = moveFrames_.size();
  if (!BeginAttempt(slot, containsTeleportInRecursiveIteration, testIteration)) return;
  bool result = false;  // what the frame just finished answers its parent
  while (moveFrames_.size() > base) {
    const std::size_t top = moveFrames_.size() - 1;
    const std::size_t before = moveFrames_.size();
    bool done = false;
    if (moveFrames_[top].kind == MoveFrame::Kind::Attempt) {
      done = ResumeAttempt(top, result, testIteration);
    } else {
      done = ResumeCanMove(top, result, testIteration);
    }
    if (done) {
      result = moveFrames_.back().answer;
      moveFrames_.pop_back();
    } else if (moveFrames_.size() == before) {
      // A frame that neither finished nor opened a child has nothing to wait for.
      throw std::logic_error("donut movement frame stalled");
    }
  }
}

bool StageSimulation::BeginAttempt(std::int32_t slot, bool containsTeleportInRecursiveIteration,
                                   std::int32_t testIteration) {
  Donut& donut = *_donuts[static_cast<std::size_t>(slot)];
  if (donut.HasRecursivelyCheckedCanMove || donut.IsRecursivelyEvaluating) return false;
  if (TrySettleAttemptAtOnce(slot, containsTeleportInRecursiveIteration, testIteration)) return false;

  const std::size_t depth = _donutAttemptedMovementStack.size();
  attemptStackPosition_[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(depth);
  _donutAttemptedMovementStack.push_back(slot);
  donut.IsRecursivelyEvaluating = true;

  MoveFrame frame;
  frame.kind = MoveFrame::Kind::Attempt;
  frame.slot = slot;
  frame.containsTeleport = containsTeleportInRecursiveIteration;
  frame.depth = static_cast<std::uint32_t>(depth);
  frame.orientation = GetOrientationForDonut(donut);
  moveFrames_.push_back(frame);
  return true;
}

// The common attempt, settled without frames: a donut on a belt, no pusher
// facing it, heading onto a belt (no end point there) that is free or held
// by a donut whose attempt has already failed. It does what the frames
// would: no clone slot can hold the donut, and nothing reads the attempt
// stack while no other attempt opens.
bool StageSimulation::TrySettleAttemptAtOnce(std::int32_t slot, bool containsTeleportInRecursiveIteration,
                                             std::int32_t testIteration) {
  Donut& donut = *_donuts[static_cast<std::size_t>(slot)];
  const CellPieces* here = CellAt(donut.X(), donut.Y());
  if (!here || !here->conveyorBelt || here->pusherTarget || here->endPoint) return false;
  // A belt comes first in GetOrientationForDonut, and a belt's way does not read the donut.
  const Orientation orientation = here->conveyorBelt->GetOrientationForDonutMovement();
  const GridCell offset = Offset(orientation);
  if (offset.x == 0 && offset.y == 0) return false;
  const std::int32_t xTarget = WrapAdd(donut.X(), offset.x);
  const std::int32_t yTarget = WrapAdd(donut.Y(), offset.y);
  const CellPieces* there = CellAt(xTarget, yTarget);
  if (!there || !there->conveyorBelt || there->endPoint) return false;

  const std::int32_t occupyingSlot = occupancy_.FirstAfter(_donuts, xTarget, yTarget, DonutOccupancy::None, slot);
  if (occupyingSlot != DonutOccupancy::None) {
    // Only an occupant that already failed to move settles the answer here.
    const Donut& occupying = *_donuts[static_cast<std::size_t>(occupyingSlot)];
    if (containsTeleportInRecursiveIteration && hasMultipleTeleportEntrances_ && willAnyTeleporterExitDeliveredDonut_) {
      return false;
    }
    if (occupying.IsRecursivelyEvaluating || !occupying.HasRecursivelyCheckedCanMove) return false;
    donut.HasRecursivelyCheckedCanMove = true;
    return true;
  }
  ApplyDonutMovementBetween(slot, *here, *there, xTarget, yTarget, testIteration);
  if (TurntableConveyorBelt* turntable = there->turntable) turntable->TryToggle(orientation);
  donut.HasRecursivelyCheckedCanMove = true;
  return true;
}

void StageSimulation::BeginCanMove(std::int32_t slot, Orientation orientation, std::int32_t xTarget,
                                   std::int32_t yTarget, bool isActivelyMovingDonutThroughTeleporter,
                                   bool containsTeleportInRecursiveIteration) {
  MoveFrame frame;
  frame.kind = MoveFrame::Kind::CanMove;
  frame.slot = slot;
  frame.orientation = orientation;
  frame.xTarget = xTarget;
  frame.yTarget = yTarget;
  frame.teleporting = isActivelyMovingDonutThroughTeleporter;
  frame.containsTeleport = containsTeleportInRecursiveIteration;
  moveFrames_.push_back(frame);
}

// An attempt's phases: choose the offsets (the pusher may first ask whether
// the pushed cell takes the donut), try each offset in turn, finish.
bool StageSimulation::ResumeAttempt(std::size_t index, bool childResult, std::int32_t testIteration) {
  MoveFrame& f = moveFrames_[index];
  Donut& donut = *_donuts[static_cast<std::size_t>(f.slot)];

  switch (f.phase) {
    case MoveFrame::Phase::Start: {
      const CellPieces* here = CellAt(donut.X(), donut.Y());
      const EndPoint* entrance = here ? here->endPoint : nullptr;
      if (entrance && entrance->TeleportId != 0) {
        const std::int32_t teleportId = entrance->TeleportId;
        // Ids outside 1..3 have no clone slot: such a donut moves on without copies.
        if (teleportId > 0 && teleportId < static_cast<std::int32_t>(donutCloneInfoPerTeleportId_.size())) {
          donutCloneInfoPerTeleportId_[static_cast<std::size_t>(teleportId)] = {
              _donuts[static_cast<std::size_t>(f.slot)], teleportId};
        }
        // One offset per teleporter exit of the id: the only attempts with several.
        if (offsetListPool_.size() <= f.depth) offsetListPool_.resize(f.depth + 1);
        std::vector<GridCell>& offsets = offsetListPool_[f.depth];
        offsets.clear();
        for (const auto& exit : _stageData->startPoints) {
          if (exit->TeleportId == teleportId) {
            offsets.push_back({WrapSub(exit->X(), donut.X()), WrapSub(exit->Y(), donut.Y())});
          }
        }
        f.offsetCount = static_cast<std::uint32_t>(offsets.size());
        f.teleporting = true;
        f.phase = MoveFrame::Phase::Offsets;
        return ResumeAttempt(index, false, testIteration);
      }
      const GridCell beltOffset = Offset(f.orientation);
      Pusher* pusher = here ? here->pusherTarget : nullptr;
      if (!pusher) {
        f.SetOffset(beltOffset);
        f.phase = MoveFrame::Phase::Offsets;
        return ResumeAttempt(index, false, testIteration);
      }
      const GridCell pushOffset = Offset(pusher->orientation());
      const GridCell pushed{WrapAdd(donut.X(), pushOffset.x), WrapAdd(donut.Y(), pushOffset.y)};
      const CellPieces* pushedCell = CellAt(pushed.x, pushed.y);
      bool escapable = pushedCell && pushedCell->endPoint;
      if (!escapable && pushedCell) {
        const TogglingConveyorBelt* splitter = pushedCell->splitter;
        escapable = pushedCell->conveyorBelt != nullptr ||
                    (splitter && splitter->orientation == pusher->orientation());
        // Asked even when the cell is already escapable: asking may record an entry.
        if (TurntableConveyorBelt* turntable = pushedCell->turntable) {
          if (turntable->CanReceive(donut.X(), donut.Y(), pusher->orientation())) escapable = true;
        }
      }
      if (escapable) {
        donut.IsOnEscapableTileThisStep = true;
        if (!pusher->CanApply(donut)) {
          f.SetOffset(beltOffset);
        } else {
          f.pusher = pusher;
          f.phase = MoveFrame::Phase::AfterPusherCanMove;
          const bool containsTeleport = f.containsTeleport;
          BeginCanMove(f.slot, pusher->orientation(), pushed.x, pushed.y, false, containsTeleport);
          bool answer = false;
          if (!RunCanMoveInline(answer, testIteration)) return false;
          return ResumeAttempt(index, answer, testIteration);
        }
      } else if (pusher->CanApply(donut)) {
        f.pusherBlock = true;
      } else {
        f.SetOffset(beltOffset);
      }
      f.phase = MoveFrame::Phase::Offsets;
      return ResumeAttempt(index, false, testIteration);
    }

    case MoveFrame::Phase::AfterPusherCanMove:
      if (childResult) {
        f.pusher->UsedThisTurn = true;
        f.orientation = f.pusher->orientation();
        f.SetOffset(Offset(f.pusher->orientation()));
      } else {
        f.pusherBlock = true;
      }
      f.phase = MoveFrame::Phase::Offsets;
      [[fallthrough]];

    case MoveFrame::Phase::Offsets:
      if (f.pusherBlock) {
        ActualizePotentiallyClonedDonutStatusBasedOnUnoccupiedTeleportExit(f.slot, false);
        return FinishAttempt(index, testIteration);
      }
      // Nested attempts use deeper lists of the pool, never this one.
      while (f.offsetIndex < f.offsetCount) {
        const GridCell offset = OffsetOf(f);
        const std::int32_t xTarget = WrapAdd(donut.X(), offset.x);
        const std::int32_t yTarget = WrapAdd(donut.Y(), offset.y);
        const CellPieces* there = CellAt(xTarget, yTarget);
        EndPoint* exit = there ? there->endPoint : nullptr;
        if (exit && exit->TeleportId == 0) {
          // An exit takes a donut only along its orientation, and never looks at its cell.
          if (exit->orientation() == f.orientation) {
            DeliverDonut(f.slot, *exit, testIteration);
            return FinishAttempt(index, testIteration);
          }
          ++f.offsetIndex;
          continue;
        }
        f.phase = MoveFrame::Phase::AfterOffsetCanMove;
        const bool passOn = f.teleporting || f.containsTeleport;
        const std::int32_t slot = f.slot;
        const Orientation orientation = f.orientation;
        const bool teleporting = f.teleporting;
        BeginCanMove(slot, orientation, xTarget, yTarget, teleporting, passOn);
        bool answer = false;
        if (!RunCanMoveInline(answer, testIteration)) return false;
        return ResumeAttempt(index, answer, testIteration);
      }
      ActualizePotentiallyClonedDonutStatusBasedOnUnoccupiedTeleportExit(f.slot, false);
      return FinishAttempt(index, testIteration);

    case MoveFrame::Phase::AfterOffsetCanMove: {
      if (childResult) {
        const GridCell offset = OffsetOf(f);
        const std::int32_t xTarget = WrapAdd(donut.X(), offset.x);
        const std::int32_t yTarget = WrapAdd(donut.Y(), offset.y);
        ApplyDonutMovement(f.slot, xTarget, yTarget, testIteration);
        const CellPieces* there = CellAt(xTarget, yTarget);
        if (TurntableConveyorBelt* turntable = there ? there->turntable : nullptr) turntable->TryToggle(f.orientation);
        ActualizePotentiallyClonedDonutStatusBasedOnUnoccupiedTeleportExit(f.slot, true);
        return FinishAttempt(index, testIteration);
      }
      ++f.offsetIndex;
      f.phase = MoveFrame::Phase::Offsets;
      return ResumeAttempt(index, false, testIteration);
    }

    default: break;
  }
  throw std::logic_error("donut attempt in an unknown phase");
}

// Most questions are answered without attempting another donut: then the
// frame just opened is settled here, without a round through the driver.
bool StageSimulation::RunCanMoveInline(bool& answer, std::int32_t testIteration) {
  const std::size_t top = moveFrames_.size() - 1;
  if (!ResumeCanMove(top, false, testIteration)) return false;
  answer = moveFrames_.back().answer;
  moveFrames_.pop_back();
  return true;
}

GridCell StageSimulation::OffsetOf(const MoveFrame& frame) const {
  return frame.teleporting ? offsetListPool_[frame.depth][frame.offsetIndex] : frame.single;
}

bool StageSimulation::FinishAttempt(std::size_t index, std::int32_t testIteration) {
  MoveFrame& f = moveFrames_[index];
  Donut& donut = *_donuts[static_cast<std::size_t>(f.slot)];
  donut.IsRecursivelyEvaluating = false;
  donut.HasRecursivelyCheckedCanMove = true;
  _donutAttemptedMovementStack.pop_back();
  if (f.pusherBlock && testIteration == 0 && !willResultInWinCache_ &&
      activeSimulationResult_ == SimulationResult::None) {
    hasPusherWithNoReceptacle_ = true;
  }
  f.answer = false;
  return true;
}

// Whether the target takes the donut: the piece there, then every donut
// standing there, in list order, must get out of the way (attempted first
// when it has not been yet).
bool StageSimulation::ResumeCanMove(std::size_t index, bool childResult, std::int32_t testIteration) {
  MoveFrame& f = moveFrames_[index];
  const Donut& donut = *_donuts[static_cast<std::size_t>(f.slot)];
  const std::int32_t xTarget = f.xTarget;
  const std::int32_t yTarget = f.yTarget;

  switch (f.phase) {
    case MoveFrame::Phase::Start: {
      static const CellPieces none;
      const CellPieces* targetCell = CellAt(xTarget, yTarget);
      const CellPieces& there = targetCell ? *targetCell : none;
      bool takes = false;
      if (f.teleporting) {
        const StartPoint* exit = there.startPoint;
        takes = exit && exit->TeleportId != 0;
      }
      if (!takes) {
        if (const EndPoint* endPoint = there.endPoint) {
          if (endPoint->TeleportId != 0) {
            takes = true;
          } else if (endPoint->orientation() == f.orientation) {
            f.answer = true;
            return true;
          }
        }
      }
      if (!takes) {
        const TogglingConveyorBelt* splitter = nullptr;
        TurntableConveyorBelt* turntable = nullptr;
        if (there.conveyorBelt) {
          takes = true;
        } else if ((splitter = there.splitter) && splitter->orientation == f.orientation) {
          takes = true;
        } else if ((turntable = there.turntable) &&
                   turntable->CanReceive(donut.X(), donut.Y(), f.orientation)) {
          takes = true;
        } else {
          f.answer = false;
          return true;
        }
      }
      f.after = DonutOccupancy::None;
      f.phase = MoveFrame::Phase::NextOccupant;
      break;
    }
    case MoveFrame::Phase::AfterOccupantAttempt:
      (void)childResult;
      f.phase = MoveFrame::Phase::Collision;
      break;
    default: break;
  }

  for (;;) {
    if (f.phase == MoveFrame::Phase::NextOccupant) {
      const std::int32_t occupying = occupancy_.FirstAfter(_donuts, xTarget, yTarget, f.after, f.slot);
      if (occupying == DonutOccupancy::None) {
        // A donut outside a ring may not enter a cell whose first donut belongs to it.
        const std::int32_t first = FindDonutSlot(xTarget, yTarget);
        f.answer = !(first != DonutOccupancy::None &&
                     _donuts[static_cast<std::size_t>(first)]->IsPartOfDenseCycleThisStep &&
                     !donut.IsPartOfDenseCycleThisStep);
        return true;
      }
      f.after = occupying;
      f.phase = MoveFrame::Phase::Collision;
    }
    // The collision with one donut on the target, repeated after its attempt.
    const std::int32_t occupyingSlot = f.after;
    const Donut& occupying = *_donuts[static_cast<std::size_t>(occupyingSlot)];
    if (occupying.X() != xTarget || occupying.Y() != yTarget ||
        CheckAndTagDenseCycleDonuts(occupyingSlot, f.containsTeleport)) {
      f.phase = MoveFrame::Phase::NextOccupant;
      continue;
    }
    // Already failed to move this step, or waiting for the donut that asks.
    if (occupying.HasRecursivelyCheckedCanMove || occupying.IsRecursivelyEvaluating) {
      f.answer = false;
      return true;
    }
    f.phase = MoveFrame::Phase::AfterOccupantAttempt;
    const bool containsTeleport = f.containsTeleport;
    if (BeginAttempt(occupyingSlot, containsTeleport, testIteration)) return false;
    // Settled at once: the collision is tested again.
    moveFrames_[index].phase = MoveFrame::Phase::Collision;
  }
}
bool StageSimulation::CheckAndTagDenseCycleDonuts(std::int32_t occupyingSlot,
                                                  bool containsTeleportInRecursiveIteration) {
  const Donut& occupying = *_donuts[static_cast<std::size_t>(occupyingSlot)];
  if (containsTeleportInRecursiveIteration && hasMultipleTeleportEntrances_ && willAnyTeleporterExitDeliveredDonut_) {
    return !occupying.IsRecursivelyEvaluating;
  }
  // Only a donut whose attempt is open stands on the attempt stack.
  if (!occupying.IsRecursivelyEvaluating) return false;
  const std::size_t found = static_cast<std::size_t>(attemptStackPosition_[static_cast<std::size_t>(occupyingSlot)]);
  // Two donuts heading into each other's cells are no ring: both stay.
  if (_donutAttemptedMovementStack.size() - found < 3) return false;
  for (std::size_t i = found; i < _donutAttemptedMovementStack.size(); ++i) {
    _donuts[static_cast<std::size_t>(_donutAttemptedMovementStack[i])]->IsPartOfDenseCycleThisStep = true;
  }
  return true;
}

void StageSimulation::ApplyDonutMovement(std::int32_t slot, std::int32_t xTarget, std::int32_t yTarget,
                                         std::int32_t testIteration) {
  const Donut& donut = *_donuts[static_cast<std::size_t>(slot)];
  static const CellPieces none;
  const CellPieces* hereCell = CellAt(donut.X(), donut.Y());
  const CellPieces* thereCell = CellAt(xTarget, yTarget);
  ApplyDonutMovementBetween(slot, hereCell ? *hereCell : none, thereCell ? *thereCell : none, xTarget, yTarget,
                            testIteration);
}

void StageSimulation::ApplyDonutMovementBetween(std::int32_t slot, const CellPieces& here, const CellPieces& there,
                                                std::int32_t xTarget, std::int32_t yTarget,
                                                std::int32_t testIteration) {
  Donut& donut = *_donuts[static_cast<std::size_t>(slot)];
  if (TogglingConveyorBelt* splitter = here.splitter) {
    splitter->DoToggle();
    splitter->UsedThisTurn = true;
  }
  if (TurntableConveyorBelt* turntable = here.turntable) turntable->UsedThisTurn = true;

  if (Station* station = there.stationTarget) {
    if (station->CanApply(donut)) {
      donut.AddVisitedStationType(station->stationType());
      station->UsedThisTurn = true;
    } else if (testIteration == 0 && shouldShowJamOffendingPoints_ && !willResultInWinCache_ &&
               !donut.IsPartOfDenseCycleThisStep && donut.VisitedStationsBits() < ToBits(station->stationType())) {
      StationOutOfOrderType note = StationOutOfOrderType::None;
      switch (station->stationType()) {
        case StationType::Sprinkles: note = StationOutOfOrderType::FrostingBeforeSprinkles; break;
        case StationType::WhippedCream: note = StationOutOfOrderType::SprinklesBeforeWhippedCream; break;
        case StationType::Cherries: note = StationOutOfOrderType::WhippedCreamBeforeCherry; break;
        default: break;
      }
      if (note != StationOutOfOrderType::None) {
        stationOutOfOrderType_ = note;
        offendingPointsToAddAtStepEnd_.emplace_back(xTarget, yTarget, OffendingPoint::MismatchedToppings);
      }
    }
  }

  occupancy_.Move(slot, donut.X(), donut.Y(), xTarget, yTarget);
  donut.SetPosition(xTarget, yTarget);
}

void StageSimulation::DeliverDonut(std::int32_t slot, EndPoint& exit, std::int32_t testIteration) {
  Donut& donut = *_donuts[static_cast<std::size_t>(slot)];
  const bool realRun = testIteration == 0;
  exit.UsedThisTurn = true;
  if (!exit.HasReceivedAnything) {
    exit.HasReceivedAnything = true;
    if (realRun) ++endPointsFirstReceivedThisStep_;
  }
  for (std::int32_t id : donut.SpawnerIds()) {
    if (StartPoint* startPoint = GetStartPointWithUniqueId(id)) {
      startPoint->NumberOfDeliveredDonuts = WrapAdd(startPoint->NumberOfDeliveredDonuts, 1);
    }
  }

  if (donut.IsCorrectDonut(*_stageData, exit.ReceivingType())) {
    donut.DonutRemovalAnimation = DonutRemovalType::ExitSuccess;
    for (SuccessDonutCounter& counter : _successCounters) {
      if (counter.WinOrderBits() != donut.VisitedStationsBits()) continue;
      for (std::int32_t id : donut.SpawnerIds()) {
        const StartPoint* oven = GetStartPointWithUniqueId(id);
        if (oven && oven->TeleportId == 0) {
          counter.DecrementCorrectDonutsLeftForWin(*oven, exit);
          break;
        }
      }
      break;
    }
    if (AreWinConditionsMet()) _winNextStep = true;
  } else {
    if (activeSimulationResult_ == SimulationResult::None) activeSimulationResult_ = WrongDonutResult(exit.ReceivingType());
    donut.DonutRemovalAnimation = DonutRemovalType::ExitFailure;
    if (realRun) offendingPointsToAddAtStepEnd_.emplace_back(exit.X(), exit.Y(), OffendingPoint::WrongExit);
  }

  ApplyDonutMovement(slot, exit.X(), exit.Y(), testIteration);
  donut.DeleteNextStep = true;
  anyDeleteNextStep_ = true;

  if (realRun && _stageData->worldNumber >= 1 && reporter_ && !reportingSilenced_) {
    const std::int32_t total = reporter_->IncrementNumberOfDonutsDelivered();
    reporter_->OnDonutDelivered(*this, *_stageData, donut, total);
  }
}

bool StageSimulation::AreWinConditionsMet() const {
  for (const SuccessDonutCounter& counter : _successCounters) {
    if (counter.CorrectDonutsLeftForWin() >= 1) return false;
  }
  for (const auto& exit : _stageData->endPoints) {
    if (exit->TeleportId == 0 && !exit->HasReceivedAnything) return false;
  }
  for (const auto& oven : _stageData->startPoints) {
    if (oven->TeleportId == 0 && !oven->HasAnyDonutFromHereMadeItToAnExit()) return false;
  }
  return true;
}

void StageSimulation::ActualizePotentiallyClonedDonutStatusBasedOnUnoccupiedTeleportExit(std::int32_t slot,
                                                                                         bool wasAbleToMoveAnywhere) {
  const auto& donut = _donuts[static_cast<std::size_t>(slot)];
  for (std::size_t s = 1; s < donutCloneInfoPerTeleportId_.size(); ++s) {
    if (!donutCloneInfoPerTeleportId_[s].donutToCloneAtStepEnd) continue;
    DonutCloneInfo& info = donutCloneInfoPerTeleportId_[s];
    if (info.donutToCloneAtStepEnd != donut) continue;
    if (wasAbleToMoveAnywhere) {
      donut->DeleteThisStep = true;
      anyDeleteThisStep_ = true;
    } else {
      info = {};
    }
  }
  // A donut that arrives on an end point lights it up for its view.
  if (wasAbleToMoveAnywhere) {
    if (EndPoint* endPoint = FindEndPoint(donut->X(), donut->Y())) endPoint->UsedThisTurn = true;
  }
}

StartPoint* StageSimulation::GetStartPointWithUniqueId(std::int32_t uniqueId) const {
  for (const auto& startPoint : _stageData->startPoints) {
    if (startPoint->ID() == uniqueId) return startPoint.get();
  }
  return nullptr;
}
