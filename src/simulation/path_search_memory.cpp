// The searches from the ovens, kept from step to step. On a board that has
// settled, most ovens' paths see the same donuts standing in the same places
// step after step; their searches are replayed instead of walked again
// until a cell one of them entered changes what stands on it.
#include <algorithm>

#include "simulation/stage_simulation.h"

namespace {

constexpr std::int32_t VisitWidth = StageSimulation::MaxWidth + 2;
constexpr std::int32_t VisitHeight = StageSimulation::MaxHeight + 2;
constexpr std::size_t VisitCells = static_cast<std::size_t>(VisitWidth) * VisitHeight;
// One bit per kept search in a cell's readers.
constexpr std::size_t MaxKeptSearches = 64;

// The search's visit-table index of a cell, -1 far off the table.
std::int32_t VisitIndex(std::int32_t x, std::int32_t y) {
  const std::int64_t vx = static_cast<std::int64_t>(x) + 1;
  const std::int64_t vy = static_cast<std::int64_t>(y) + 1;
  if (vx < 0 || vy < 0 || vx >= VisitWidth || vy >= VisitHeight) return -1;
  return static_cast<std::int32_t>(vx + VisitWidth * vy);
}

// What a search sees on a cell: a donut, whether it moved or leaves, whether a pusher facing it applies.
constexpr std::uint8_t Occupied = 1;
constexpr std::uint8_t MovedOrLeaving = 2;
constexpr std::uint8_t PusherApplies = 4;

}  // namespace

void StageSimulation::ForgetKeptPathSearches() {
  if (pathCellObservation_.empty()) {
    pathCellObservation_.assign(VisitCells, 0);
    pathCellReaders_.assign(VisitCells, 0);
    pathCellObservedStamp_.assign(VisitCells, 0);
  }
  for (KeptPathSearch& kept : keptPathSearches_) {
    DropKeptPathSearch(kept);
    kept.oven = nullptr;
  }
  for (std::int32_t cell : pathCellsObserved_) pathCellObservation_[static_cast<std::size_t>(cell)] = 0;
  pathCellsObserved_.clear();
  keepingPathSearch_ = nullptr;
}

void StageSimulation::SetPathCellObservation(std::int32_t visitIndex, std::uint8_t observation) {
  const auto index = static_cast<std::size_t>(visitIndex);
  if (pathCellObservation_[index] == observation) return;
  pathCellObservation_[index] = observation;
  for (std::uint64_t readers = pathCellReaders_[index]; readers != 0; readers &= readers - 1) {
    keptPathSearches_[static_cast<std::size_t>(__builtin_ctzll(readers))].valid = false;
  }
}

void StageSimulation::ObservePathCells() {
  if (pathCellObservation_.empty()) ForgetKeptPathSearches();
  ++pathCellObserveGeneration_;
  pathCellsObservedNow_.clear();
  // Each cell by its first donut in list order, as the search finds it.
  for (const auto& pointer : _donuts) {
    const Donut& donut = *pointer;
    const std::int32_t cell = VisitIndex(donut.X(), donut.Y());
    if (cell < 0) {
      for (KeptPathSearch& kept : keptPathSearches_) kept.valid = false;
      continue;
    }
    std::uint32_t& stamp = pathCellObservedStamp_[static_cast<std::size_t>(cell)];
    if (stamp == pathCellObserveGeneration_) continue;
    stamp = pathCellObserveGeneration_;
    std::uint8_t observation = Occupied;
    if (donut.HasBeenMovedThisStep || donut.DeleteNextStep || donut.DeleteThisStep) observation |= MovedOrLeaving;
    const Pusher* pusher = FindPusherByTarget(donut.X(), donut.Y());
    if (pusher && pusher->CanApply(donut)) observation |= PusherApplies;
    pathCellsObservedNow_.push_back(cell);
    SetPathCellObservation(cell, observation);
  }
  for (std::int32_t cell : pathCellsObserved_) {
    if (pathCellObservedStamp_[static_cast<std::size_t>(cell)] != pathCellObserveGeneration_) {
      SetPathCellObservation(cell, 0);
    }
  }
  std::swap(pathCellsObserved_, pathCellsObservedNow_);
  // The start point list is sorted every step: a teleporter's exits may now be tried in another order.
  for (KeptPathSearch& kept : keptPathSearches_) {
    if (kept.valid && !kept.teleports.empty() && !TeleporterExitOrderHolds(kept)) kept.valid = false;
  }
}

StageSimulation::KeptPathSearch* StageSimulation::KeptPathSearchFor(const StartPoint* oven) {
  KeptPathSearch* unused = nullptr;
  for (KeptPathSearch& kept : keptPathSearches_) {
    if (kept.oven == oven) return &kept;
    if (!kept.oven && !unused) unused = &kept;
  }
  if (!unused) {
    if (keptPathSearches_.size() >= MaxKeptSearches) return nullptr;
    unused = &keptPathSearches_.emplace_back();
  }
  unused->oven = oven;
  unused->valid = false;
  return unused;
}

bool StageSimulation::ReplayKeptPathSearch(const KeptPathSearch& kept, bool& doesPathHaveDonut,
                                           bool& doesPathHaveConveyor) {
  if (searchEmulation_.active && !keepingPathSearch_) {
    // Only logged: copied whole.
    searchEmulation_.notes.insert(searchEmulation_.notes.end(), kept.notes.begin(), kept.notes.end());
  } else {
    for (const SearchEmulation::CandidateNote& note : kept.notes) {
      if (note.drop) {
        DropSearchCandidates(note.point.Point);
      } else {
        AddSearchCandidate(note.point);
      }
    }
  }
  if (kept.hasDonut) doesPathHaveDonut = true;
  if (kept.hasConveyor) doesPathHaveConveyor = true;
  return kept.moving;
}

void StageSimulation::DropKeptPathSearch(KeptPathSearch& kept) {
  const auto bit = std::uint64_t{1} << static_cast<std::size_t>(&kept - keptPathSearches_.data());
  for (std::int32_t cell : kept.cells) pathCellReaders_[static_cast<std::size_t>(cell)] &= ~bit;
  kept.cells.clear();
  kept.notes.clear();
  kept.teleports.clear();
  kept.teleportExits.clear();
  kept.valid = false;
}

void StageSimulation::BeginKeepingPathSearch(KeptPathSearch& kept) {
  DropKeptPathSearch(kept);
  kept.keepable = true;
  keepingPathSearch_ = &kept;
}

void StageSimulation::FinishKeepingPathSearch(KeptPathSearch& kept, bool moving, bool hasDonut, bool hasConveyor) {
  keepingPathSearch_ = nullptr;
  const auto bit = std::uint64_t{1} << static_cast<std::size_t>(&kept - keptPathSearches_.data());
  for (std::int32_t cell : kept.cells) {
    pathCellReaders_[static_cast<std::size_t>(cell)] |= bit;
    // Cells of the visit table map back to the board with their border of one.
    const std::int32_t x = cell % VisitWidth - 1;
    const std::int32_t y = cell / VisitWidth - 1;
    const EndPoint* entrance = FindEndPoint(x, y);
    if (!entrance || entrance->TeleportId == 0) continue;
    const std::int32_t teleportId = entrance->TeleportId;
    const bool listed = std::any_of(kept.teleports.begin(), kept.teleports.end(),
                                    [teleportId](const auto& entry) { return entry.first == teleportId; });
    if (!listed) NoteTeleporterExitOrder(kept, teleportId);
  }
  kept.moving = moving;
  kept.hasDonut = hasDonut;
  kept.hasConveyor = hasConveyor;
  kept.valid = kept.keepable;
}

void StageSimulation::NoteTeleporterExitOrder(KeptPathSearch& kept, std::int32_t teleportId) const {
  std::size_t count = 0;
  for (const auto& startPoint : _stageData->startPoints) {
    if (startPoint->TeleportId != teleportId) continue;
    kept.teleportExits.push_back(startPoint.get());
    ++count;
  }
  kept.teleports.emplace_back(teleportId, count);
}

bool StageSimulation::TeleporterExitOrderHolds(const KeptPathSearch& kept) const {
  std::size_t next = 0;
  for (const auto& [teleportId, count] : kept.teleports) {
    std::size_t seen = 0;
    for (const auto& startPoint : _stageData->startPoints) {
      if (startPoint->TeleportId != teleportId) continue;
      if (seen == count || kept.teleportExits[next + seen] != startPoint.get()) return false;
      ++seen;
    }
    if (seen != count) return false;
    next += count;
  }
  return true;
}
