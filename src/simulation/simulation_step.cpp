// One step of the factory: refresh, sort, move every donut, count, let the
// teleported donuts reappear, spawn or jam, and gather the cells to flag.
#include <algorithm>
#include <utility>

#include "simulation/stage_simulation.h"

void StageSimulation::RunSimulationStep(std::int32_t testIteration) {
  StageData& stage = *_stageData;
  const bool realStep = testIteration == 0;

  if (realStep) donutsRemovedThisStep.clear();

  if (_winNextStep && activeSimulationResult_ == SimulationResult::None) {
    if (testIteration == 1 && searchEmulation_.active) searchEmulation_.winClearStep = stepNumber_;
    activeSimulationResult_ = SimulationResult::Won;
    offendingPoints.clear();
    offendingPointCandidatesForJam_.Clear();
    offendingPointsToAddAtStepEnd_.clear();
  }

  for (const auto& donut : _donuts) donut->PreStepRefresh();
  if (std::exchange(anyDeleteNextStep_, false)) RemoveDonutsMarked(&Donut::DeleteNextStep, realStep);

  for (const auto& p : stage.startPoints) p->UsedThisTurn = false;
  for (const auto& p : stage.endPoints) p->UsedThisTurn = false;
  for (const auto& p : stage.stations) p->UsedThisTurn = false;
  for (const auto& p : stage.pushers) p->UsedThisTurn = false;
  for (const auto& p : stage.togglingConveyorBelts) p->UsedThisTurn = false;
  for (const auto& p : stage.turntableConveyorBelts) {
    p->UsedThisTurn = false;
    p->HasTriedToggleThisLogicalStep = false;
  }

  if (realStep) {
    hasPusherWithNoReceptacle_ = false;
    endPointsFirstReceivedThisStep_ = 0;
  }

  // The lists usually keep last step's order; the orders are total, so
  // skipping a sort of an already sorted list changes nothing.
  if (!donutsSorted_) SortDonuts();
  // Moves change the keys; the count pass below settles the order again (a
  // step left by an exception leaves it to be checked by a sort).
  donutsSorted_ = false;
  occupancyFollowsList_ = false;
  if (!std::is_sorted(stage.startPoints.begin(), stage.startPoints.end(), StartPointComparer)) {
    std::sort(stage.startPoints.begin(), stage.startPoints.end(), StartPointComparer);
  }

  _donutAttemptedMovementStack.clear();
  moveFrames_.clear();
  attemptStackPosition_.resize(_donuts.size());
  for (std::size_t slot = 0; slot < _donuts.size(); ++slot) {
    AttemptDonutMovement(static_cast<std::int32_t>(slot), false, testIteration);
  }

  // The new counts are the next sort's keys: whether the list is still in
  // order is noted here, so the next step need not check it again.
  bool anyMoved = false;
  occupancyFollowsList_ = true;
  donutsSorted_ = true;
  const Donut* previous = nullptr;
  for (const auto& donut : _donuts) {
    if (donut->HasBeenMovedThisStep) {
      anyMoved = true;
    } else {
      donut->StepsSinceMovement = WrapAdd(donut->StepsSinceMovement, 1);
    }
    if (previous && DonutComparer(*donut, *previous)) donutsSorted_ = false;
    previous = donut.get();
  }
  stepsSinceLastDonutMovement_ = anyMoved ? 0 : WrapAdd(stepsSinceLastDonutMovement_, 1);
  for (const auto& p : stage.startPoints) p->StepsSinceLastDonutSpawn = WrapAdd(p->StepsSinceLastDonutSpawn, 1);

  // Test run 2 holds spawning back while an oven that never delivered in test
  // run 1 has a stalled path, so a layout that can never finish jams early.
  bool spawnPermission = true;
  if (testIteration == 2 || (testIteration == 1 && searchEmulation_.active)) {
    spawnPermission = SearchStalledOvens(testIteration);
  }

  if (std::exchange(anyDeleteThisStep_, false)) RemoveDonutsMarked(&Donut::DeleteThisStep, realStep);
  const bool clonePlaced = PlaceTeleportedClones(testIteration);

  const bool spawnAllowed =
      (spawnPermission && stepsSinceLastDonutMovement_ < jamThreshold_) || _donuts.empty();
  if (spawnAllowed) {
    SpawnDonuts(testIteration);
  } else if (usesReversedConveyors_ || clonePlaced) {
    // Reversed belts never jam; a placed clone counts as movement.
  } else {
    if (activeSimulationResult_ == SimulationResult::None) {
      DeclareJam(realStep);
    } else if (realStep && activeSimulationResult_ == SimulationResult::Won && reporter_ && !reportingSilenced_) {
      reporter_->UnlockAchievement(SimulationAchievements::WaitThatsNotHowYouDoIt);
    }
    if (realStep) {
      AddHighestPriorityPoints(offendingPointCandidatesForJam_.list(), true);
      offendingPointCandidatesForJam_.Clear();
    }
  }

  if (realStep) {
    AddHighestPriorityPoints(offendingPointsToAddAtStepEnd_, false);
    offendingPointsToAddAtStepEnd_.clear();
  }

  // Donuts standing on a teleporter entrance, found from the entrances' cells.
  if (hasTeleporterEntrances_) {
    for (const auto& entrance : stage.endPoints) {
      if (entrance->TeleportId == 0 || FindEndPoint(entrance->X(), entrance->Y()) != entrance.get()) continue;
      for (std::int32_t slot = FindDonutSlot(entrance->X(), entrance->Y()); slot != DonutOccupancy::None;
           slot = occupancy_.FirstAfter(_donuts, entrance->X(), entrance->Y(), slot, DonutOccupancy::None)) {
        _donuts[static_cast<std::size_t>(slot)]->DonutRemovalAnimation = DonutRemovalType::TeleportEntrance;
      }
    }
  }

  if (realStep && stage.worldNumber >= 1 && endPointsFirstReceivedThisStep_ >= 3 && reporter_ && !reportingSilenced_) {
    reporter_->UnlockAchievement(SimulationAchievements::Clockwork);
  }

  stepNumber_ = WrapAdd(stepNumber_, 1);
}

// The keys are copied out once, so the sort compares plain values instead of
// reading two donuts per comparison. The comparisons are DonutComparer's, made
// on the same starting order, so the entries end in the order the donuts would.
void StageSimulation::SortDonuts() {
  sortEntries_.clear();
  for (std::size_t slot = 0; slot < _donuts.size(); ++slot) {
    const Donut& donut = *_donuts[slot];
    sortEntries_.push_back({DonutSortKey(donut), donut.ID(), static_cast<std::int32_t>(slot)});
  }
  std::sort(sortEntries_.begin(), sortEntries_.end(), [](const DonutSortEntry& a, const DonutSortEntry& b) {
    if (a.key != b.key) return a.key > b.key;
    return a.id < b.id;
  });
  sortedSlots_.clear();
  sortedDonuts_.clear();
  for (const DonutSortEntry& entry : sortEntries_) {
    sortedSlots_.push_back(entry.slot);
    sortedDonuts_.push_back(std::move(_donuts[static_cast<std::size_t>(entry.slot)]));
  }
  _donuts.swap(sortedDonuts_);
  sortedDonuts_.clear();
  if (!occupancyFollowsList_ || !occupancy_.Reorder(sortedSlots_)) occupancy_.Rebuild(_donuts);
}

bool StageSimulation::SearchStalledOvens(std::int32_t testIteration) {
  SearchEmulation& emulation = searchEmulation_;
  const std::int32_t step = stepNumber_;
  if (testIteration == 2 && step < emulation.replayUntilStep) {
    // Test run 1 made this step's searches on the same board; none stalled
    // an oven that never delivered.
    ReplayLoggedCandidates(step);
    return true;
  }
  const bool emulating = testIteration == 1;
  const auto logBegin = static_cast<std::uint32_t>(emulation.notes.size());
  bool permission = true;
  try {
    ObservePathCells();
    BeginPathSearches();
    for (const auto& oven : _stageData->startPoints) {
      if (oven->TeleportId != 0) continue;
      bool hasDonut = false;
      bool hasConveyor = false;
      KeptPathSearch* kept = KeptPathSearchFor(oven.get());
      bool moving = false;
      if (kept && kept->valid) {
        moving = ReplayKeptPathSearch(*kept, hasDonut, hasConveyor);
      } else {
        if (kept) BeginKeepingPathSearch(*kept);
        BeginPathSearch();
        moving = DoesPathContainMovedDonutRecursive(oven->X(), oven->Y(), oven->X(), oven->Y(), oven->X(), oven->Y(),
                                                    hasDonut, hasConveyor);
        if (kept) FinishKeepingPathSearch(*kept, moving, hasDonut, hasConveyor);
      }
      const bool stalled = !moving && (hasDonut || !hasConveyor);
      if (!stalled) continue;
      if (emulating) {
        // Whether the oven delivers is known only when test run 1 ends.
        const auto noted = std::find_if(emulation.firstStall.begin(), emulation.firstStall.end(),
                                        [&](const auto& entry) { return entry.first == oven.get(); });
        if (noted == emulation.firstStall.end()) emulation.firstStall.emplace_back(oven.get(), step);
      } else if (!oven->WillEventuallyProduceADonutThatLeadsToAnyExit) {
        permission = false;
      }
    }
  } catch (...) {
    if (keepingPathSearch_) keepingPathSearch_->valid = false;
    keepingPathSearch_ = nullptr;
    if (!emulating) throw;
    // Test run 2 will be stepped in full and meet the same failure there.
    emulation.active = false;
    emulation.failed = true;
  }
  if (emulating) CloseLoggedStep(logBegin);
  return permission;
}

void StageSimulation::CloseLoggedStep(std::uint32_t begin) {
  SearchEmulation& emulation = searchEmulation_;
  const auto end = static_cast<std::uint32_t>(emulation.notes.size());
  if (!emulation.stepNotes.empty()) {
    const auto [previousBegin, previousEnd] = emulation.stepNotes.back();
    const auto first = emulation.notes.begin();
    if (previousEnd - previousBegin == end - begin &&
        std::equal(first + begin, first + end, first + previousBegin)) {
      emulation.notes.resize(begin);
      emulation.stepNotes.emplace_back(previousBegin, previousEnd);
      return;
    }
  }
  emulation.stepNotes.emplace_back(begin, end);
}

void StageSimulation::ReplayLoggedCandidates(std::int32_t step) {
  SearchEmulation& emulation = searchEmulation_;
  const auto index = static_cast<std::size_t>(step);
  if (index >= emulation.stepNotes.size()) return;
  const auto range = emulation.stepNotes[index];
  // A settled board notes the same cells step after step; once those notes
  // are known to change nothing, they are not played again.
  if (range == emulation.replayed && offendingPointCandidatesForJam_.version() == emulation.replayedVersion) {
    if (!emulation.replayedSettles) emulation.replayedSettles = LoggedNotesSettle(range.first, range.second);
    if (emulation.replayedSettles) return;
  }
  for (std::size_t i = range.first; i < range.second; ++i) {
    const SearchEmulation::CandidateNote& note = emulation.notes[i];
    if (note.drop) {
      offendingPointCandidatesForJam_.RemoveCell(note.point.Point);
    } else {
      TryAddOffendingPointCandidatesForJam(note.point);
    }
  }
  emulation.replayed = range;
  emulation.replayedVersion = offendingPointCandidatesForJam_.version();
  emulation.replayedSettles = false;
}

// The notes were just played on the candidates. Every record they add at a
// cell they never drop is then listed already, and every record at a cell
// they drop is dropped and added again in the same order; so when the
// records at dropped cells all stand after the others, playing the notes
// again changes nothing.
bool StageSimulation::LoggedNotesSettle(std::uint32_t begin, std::uint32_t end) {
  droppedCellsScratch_.clear();
  for (std::uint32_t i = begin; i < end; ++i) {
    const SearchEmulation::CandidateNote& note = searchEmulation_.notes[i];
    if (note.drop) droppedCellsScratch_.push_back(note.point.Point);
  }
  return offendingPointCandidatesForJam_.CellsStandLast(droppedCellsScratch_);
}

void StageSimulation::RemoveDonutsMarked(bool Donut::*mark, bool realStep) {
  removedSlots_.clear();
  for (std::size_t i = _donuts.size(); i-- > 0;) {
    if ((*_donuts[i]).*mark) {
      removedSlots_.push_back(static_cast<std::int32_t>(i));
      if (realStep) donutsRemovedThisStep.push_back(_donuts[i]);
    }
  }
  if (removedSlots_.empty()) return;
  std::reverse(removedSlots_.begin(), removedSlots_.end());
  occupancy_.Remove(removedSlots_);
  std::erase_if(_donuts, [mark](const std::shared_ptr<Donut>& donut) { return (*donut).*mark; });
}

bool StageSimulation::PlaceTeleportedClones(std::int32_t testIteration) {
  StageData& stage = *_stageData;
  std::array<DonutCloneInfo, 4> slots;
  for (std::size_t s = 1; s < slots.size(); ++s) slots[s] = std::exchange(donutCloneInfoPerTeleportId_[s], {});

  bool placed = false;
  for (std::size_t s = 1; s < slots.size(); ++s) {
    const DonutCloneInfo& info = slots[s];
    if (!info.donutToCloneAtStepEnd || info.teleportIdForStepEndClone == 0) continue;
    for (const auto& exit : stage.startPoints) {
      if (exit->TeleportId != static_cast<std::int32_t>(s)) continue;
      if (FindDonutSlot(exit->X(), exit->Y()) != DonutOccupancy::None) continue;
      AddDonut(donutPool_.Make(exit->X(), exit->Y(), testIteration != 0, *info.donutToCloneAtStepEnd, exit->ID(),
                                simulationDonutId_));
      exit->StepsSinceLastDonutSpawn = 0;
      exit->UsedThisTurn = true;
      placed = true;
    }
  }
  return placed;
}

void StageSimulation::SpawnDonuts(std::int32_t testIteration) {
  StageData& stage = *_stageData;
  for (const auto& oven : stage.startPoints) {
    if (oven->TeleportId != 0) continue;
    oven->BlankSpacesUntilNewDonut = WrapSub(oven->BlankSpacesUntilNewDonut, 1);
    if (oven->BlankSpacesUntilNewDonut > 0) continue;
    if (FindDonutSlot(oven->X(), oven->Y()) != DonutOccupancy::None) continue;
    StationType topping = StationType::Plain;
    if (!stage.SpawnTypes.empty()) {
      const auto drawn = spawnRandomizer_.Next(static_cast<std::int32_t>(stage.SpawnTypes.size()));
      topping = stage.SpawnTypes[static_cast<std::size_t>(drawn)];
    }
    AddDonut(donutPool_.Make(oven->X(), oven->Y(), testIteration != 0, oven->ID(), topping, simulationDonutId_));
    oven->StepsSinceLastDonutSpawn = 0;
    oven->UsedThisTurn = true;
    oven->BlankSpacesUntilNewDonut = WrapAdd(stage.blankSpacesBetweenNewDonuts, 1);
  }
}

void StageSimulation::DeclareJam(bool realStep) {
  if (realStep) {
    // The pusher flag survives a jam only when a pusher faces one of the cells
    // the path search found stalled.
    bool pusherFacesCandidate = false;
    for (const auto& pusher : _stageData->pushers) {
      const GridCell target{pusher->GetTargetX(), pusher->GetTargetY()};
      for (const OffendingPoint& candidate : offendingPointCandidatesForJam_.list()) {
        if (candidate.Point == target) pusherFacesCandidate = true;
      }
    }
    if (!pusherFacesCandidate) hasPusherWithNoReceptacle_ = false;
  }
  activeSimulationResult_ = SimulationResult::Jammed;
}
