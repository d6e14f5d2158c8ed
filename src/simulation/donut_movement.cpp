// How one donut tries to move one cell: the way its piece sends it, the
// teleporter, the pusher facing it, the donuts in its way (moved first, a
// closed ring turned as one, a head-on pair left standing), the station at
// the new cell and the delivery at an exit.
#include <stdexcept>

#include "board/utilities.h"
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

GridCell Offset(Orientation orientation) {
  GridCell offset{0, 0};
  Utilities::GetOrientationOffsets(orientation, offset.x, offset.y);
  return offset;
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
  Donut& donut = *_donuts[static_cast<std::size_t>(slot)];
  if (donut.HasRecursivelyCheckedCanMove || donut.IsRecursivelyEvaluating) return;

  const std::size_t depth = _donutAttemptedMovementStack.size();
  attemptStackPosition_[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(depth);
  _donutAttemptedMovementStack.push_back(slot);
  donut.IsRecursivelyEvaluating = true;

  Orientation orientation = GetOrientationForDonut(donut);
  if (offsetListPool_.size() <= depth) offsetListPool_.resize(depth + 1);
  std::vector<GridCell>& offsets = offsetListPool_[depth];
  offsets.clear();

  bool teleporting = false;
  bool pusherBlock = false;
  const EndPoint* entrance = FindEndPoint(donut.X(), donut.Y());
  if (entrance && entrance->TeleportId != 0) {
    const std::int32_t teleportId = entrance->TeleportId;
    // Ids outside 1..3 have no clone slot: such a donut moves on without copies.
    if (teleportId > 0 && teleportId < static_cast<std::int32_t>(donutCloneInfoPerTeleportId_.size())) {
      donutCloneInfoPerTeleportId_[static_cast<std::size_t>(teleportId)] = {_donuts[static_cast<std::size_t>(slot)],
                                                                             teleportId};
    }
    for (const auto& exit : _stageData->startPoints) {
      if (exit->TeleportId == teleportId) {
        offsets.push_back({WrapSub(exit->X(), donut.X()), WrapSub(exit->Y(), donut.Y())});
      }
    }
    teleporting = true;
  } else {
    const GridCell beltOffset = Offset(orientation);
    Pusher* pusher = FindPusherByTarget(donut.X(), donut.Y());
    if (!pusher) {
      offsets.push_back(beltOffset);
    } else {
      const GridCell pushOffset = Offset(pusher->orientation());
      const GridCell pushed{WrapAdd(donut.X(), pushOffset.x), WrapAdd(donut.Y(), pushOffset.y)};
      bool escapable = FindEndPoint(pushed.x, pushed.y) != nullptr;
      if (!escapable) {
        const TogglingConveyorBelt* splitter = FindSplitter(pushed.x, pushed.y);
        escapable = FindConveyorBelt(pushed.x, pushed.y) != nullptr ||
                    (splitter && splitter->orientation == pusher->orientation());
        // Asked even when the cell is already escapable: asking may record an entry.
        if (TurntableConveyorBelt* turntable = FindTurntable(pushed.x, pushed.y)) {
          if (turntable->CanReceive(donut.X(), donut.Y(), pusher->orientation())) escapable = true;
        }
      }
      if (escapable) {
        donut.IsOnEscapableTileThisStep = true;
        if (!pusher->CanApply(donut)) {
          offsets.push_back(beltOffset);
        } else if (CanMoveDonut(slot, pusher->orientation(), pushed.x, pushed.y, false,
                                containsTeleportInRecursiveIteration, testIteration)) {
          pusher->UsedThisTurn = true;
          orientation = pusher->orientation();
          offsets.push_back(pushOffset);
        } else {
          pusherBlock = true;
        }
      } else if (pusher->CanApply(donut)) {
        pusherBlock = true;
      } else {
        offsets.push_back(beltOffset);
      }
    }
  }

  if (pusherBlock) {
    ActualizePotentiallyClonedDonutStatusBasedOnUnoccupiedTeleportExit(slot, false);
  } else {
    const bool passOn = teleporting || containsTeleportInRecursiveIteration;
    bool finished = false;
    // Nested attempts use deeper lists of the pool, never this one.
    for (std::size_t i = 0; i < offsets.size() && !finished; ++i) {
      const std::int32_t xTarget = WrapAdd(donut.X(), offsets[i].x);
      const std::int32_t yTarget = WrapAdd(donut.Y(), offsets[i].y);
      EndPoint* exit = FindEndPoint(xTarget, yTarget);
      if (exit && exit->TeleportId == 0) {
        // An exit takes a donut only along its orientation, and never looks at its cell.
        if (exit->orientation() == orientation) {
          DeliverDonut(slot, *exit, testIteration);
          finished = true;
        }
        continue;
      }
      if (CanMoveDonut(slot, orientation, xTarget, yTarget, teleporting, passOn, testIteration)) {
        ApplyDonutMovement(slot, xTarget, yTarget, testIteration);
        if (TurntableConveyorBelt* turntable = FindTurntable(xTarget, yTarget)) turntable->TryToggle(orientation);
        ActualizePotentiallyClonedDonutStatusBasedOnUnoccupiedTeleportExit(slot, true);
        finished = true;
      }
    }
    if (!finished) ActualizePotentiallyClonedDonutStatusBasedOnUnoccupiedTeleportExit(slot, false);
  }

  donut.IsRecursivelyEvaluating = false;
  donut.HasRecursivelyCheckedCanMove = true;
  _donutAttemptedMovementStack.pop_back();
  if (pusherBlock && testIteration == 0 && !willResultInWinCache_ && activeSimulationResult_ == SimulationResult::None) {
    hasPusherWithNoReceptacle_ = true;
  }
}

bool StageSimulation::CanMoveDonut(std::int32_t slot, Orientation orientation, std::int32_t xTarget,
                                   std::int32_t yTarget, bool isActivelyMovingDonutThroughTeleporter,
                                   bool containsTeleportInRecursiveIteration, std::int32_t testIteration) {
  const Donut& donut = *_donuts[static_cast<std::size_t>(slot)];
  bool takes = false;
  if (isActivelyMovingDonutThroughTeleporter) {
    const StartPoint* exit = FindStartPoint(xTarget, yTarget);
    takes = exit && exit->TeleportId != 0;
  }
  if (!takes) {
    if (const EndPoint* endPoint = FindEndPoint(xTarget, yTarget)) {
      if (endPoint->TeleportId != 0) {
        takes = true;
      } else if (endPoint->orientation() == orientation) {
        return true;
      }
    }
  }
  if (!takes) {
    const TogglingConveyorBelt* splitter = nullptr;
    TurntableConveyorBelt* turntable = nullptr;
    if (FindConveyorBelt(xTarget, yTarget)) {
      takes = true;
    } else if ((splitter = FindSplitter(xTarget, yTarget)) && splitter->orientation == orientation) {
      takes = true;
    } else if ((turntable = FindTurntable(xTarget, yTarget)) &&
               turntable->CanReceive(donut.X(), donut.Y(), orientation)) {
      takes = true;
    } else {
      return false;
    }
  }

  // Every donut on the target, in list order, must get out of the way.
  std::int32_t after = DonutOccupancy::None;
  for (;;) {
    const std::int32_t occupying = occupancy_.FirstAfter(_donuts, xTarget, yTarget, after, slot);
    if (occupying == DonutOccupancy::None) break;
    after = occupying;
    if (!CheckDonutOnDonutCollision(occupying, xTarget, yTarget, containsTeleportInRecursiveIteration,
                                    testIteration)) {
      return false;
    }
  }
  // A donut outside a ring may not enter a cell whose first donut belongs to it.
  const std::int32_t first = FindDonutSlot(xTarget, yTarget);
  if (first != DonutOccupancy::None && _donuts[static_cast<std::size_t>(first)]->IsPartOfDenseCycleThisStep &&
      !donut.IsPartOfDenseCycleThisStep) {
    return false;
  }
  return true;
}

bool StageSimulation::CheckDonutOnDonutCollision(std::int32_t occupyingSlot, std::int32_t xTarget,
                                                 std::int32_t yTarget, bool containsTeleportInRecursiveIteration,
                                                 std::int32_t testIteration) {
  const Donut& occupying = *_donuts[static_cast<std::size_t>(occupyingSlot)];
  while (occupying.X() == xTarget && occupying.Y() == yTarget) {
    if (CheckAndTagDenseCycleDonuts(occupyingSlot, containsTeleportInRecursiveIteration)) return true;
    // Already failed to move this step, or waiting for the donut that asks.
    if (occupying.HasRecursivelyCheckedCanMove || occupying.IsRecursivelyEvaluating) return false;
    AttemptDonutMovement(occupyingSlot, containsTeleportInRecursiveIteration, testIteration);
  }
  return true;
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
  Donut& donut = *_donuts[static_cast<std::size_t>(slot)];
  if (TogglingConveyorBelt* splitter = FindSplitter(donut.X(), donut.Y())) {
    splitter->DoToggle();
    splitter->UsedThisTurn = true;
  }
  if (TurntableConveyorBelt* turntable = FindTurntable(donut.X(), donut.Y())) turntable->UsedThisTurn = true;

  if (Station* station = FindStationByTarget(xTarget, yTarget)) {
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
    DonutCloneInfo& info = donutCloneInfoPerTeleportId_[s];
    if (info.donutToCloneAtStepEnd != donut) continue;
    if (wasAbleToMoveAnywhere) {
      donut->DeleteThisStep = true;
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
