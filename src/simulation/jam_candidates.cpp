/*
 * Keeps an ordered list of offending points free of duplicates, with a byte of marks per cell so
 * that most notes need no search. Adding, removing and clearing must change list, marks and
 * unmarked_ together, since a stale mark would make TryAdd drop a record that is no longer listed.
 * version_ moves only when the list really changes.
 */
#include "simulation/jam_candidates.h"

#include <algorithm>

namespace {

constexpr std::int32_t MarkWidth = 63 + 2;
constexpr std::int32_t MarkHeight = 101 + 2;
// Set on a cell only while CellsStandLast runs.
constexpr std::uint8_t ScratchBit = 4;

}  // namespace

JamCandidates::JamCandidates() : marks_(static_cast<std::size_t>(MarkWidth) * MarkHeight, 0) {}

// Shifts by one so that -1 is still on the table: (-1, -1) gives 0 and (63, 101) gives 64 + 65 *
// 102 = 6694, the last entry. The sum is taken in 64 bits so that an extreme coordinate cannot
// overflow.
std::int32_t JamCandidates::MarkIndex(GridCell cell) const {
  const std::int64_t x = static_cast<std::int64_t>(cell.x) + 1;
  const std::int64_t y = static_cast<std::int64_t>(cell.y) + 1;
  if (x < 0 || y < 0 || x >= MarkWidth || y >= MarkHeight) return -1;
  return static_cast<std::int32_t>(x + MarkWidth * y);
}

std::uint8_t JamCandidates::MarkBit(std::int32_t priority) {
  switch (priority) {
    case OffendingPoint::FeedingIntoStuckLoop: return 1;
    case OffendingPoint::FeedingIntoDeadEndPath: return 2;
    default: return 0;
  }
}

void JamCandidates::TryAdd(const OffendingPoint& point) {
  const std::int32_t index = MarkIndex(point.Point);
  const std::uint8_t bit = MarkBit(point.Priority);
  if (index >= 0 && bit != 0) {
    std::uint8_t& mark = marks_[static_cast<std::size_t>(index)];
    if (mark & bit) return;
    mark = static_cast<std::uint8_t>(mark | bit);
  } else {
    if (std::find(list_.begin(), list_.end(), point) != list_.end()) return;
    ++unmarked_;
  }
  list_.push_back(point);
  ++version_;
}

void JamCandidates::RemoveCell(GridCell cell) {
  const std::int32_t index = MarkIndex(cell);
  if (index >= 0) {
    std::uint8_t& mark = marks_[static_cast<std::size_t>(index)];
    // A record whose priority has no bit leaves the mark at 0, so a zero mark proves the cell
    // empty only while unmarked_ is 0.
    if (mark == 0 && unmarked_ == 0) return;  // nothing listed at the cell
    mark = 0;
  }
  const std::size_t removed = std::erase_if(list_, [&](const OffendingPoint& point) {
    if (point.Point != cell) return false;
    if (IsUnmarked(point)) --unmarked_;
    return true;
  });
  if (removed != 0) ++version_;
}

bool JamCandidates::IsUnmarked(const OffendingPoint& point) const {
  return MarkIndex(point.Point) < 0 || MarkBit(point.Priority) == 0;
}

void JamCandidates::Clear() {
  // Marks are set only for listed records, so resetting those cells empties the table without
  // filling all of it.
  for (const OffendingPoint& point : list_) {
    const std::int32_t index = MarkIndex(point.Point);
    if (index >= 0) marks_[static_cast<std::size_t>(index)] = 0;
  }
  if (!list_.empty()) ++version_;
  list_.clear();
  unmarked_ = 0;
}

bool JamCandidates::CellsStandLast(const std::vector<GridCell>& cells) {
  bool onTable = true;
  for (const GridCell cell : cells) {
    const std::int32_t index = MarkIndex(cell);
    if (index < 0) onTable = false;
    else marks_[static_cast<std::size_t>(index)] |= ScratchBit;
  }
  bool last = onTable;
  bool seen = false;
  for (const OffendingPoint& point : list_) {
    if (!last) break;
    const std::int32_t index = MarkIndex(point.Point);
    const bool atCell = index >= 0 && (marks_[static_cast<std::size_t>(index)] & ScratchBit);
    if (atCell) seen = true;
    else if (seen) last = false;
  }
  // Runs even after an early answer, because a leftover scratch bit would defeat the zero test in
  // RemoveCell.
  for (const GridCell cell : cells) {
    const std::int32_t index = MarkIndex(cell);
    if (index >= 0) marks_[static_cast<std::size_t>(index)] &= static_cast<std::uint8_t>(~ScratchBit);
  }
  return last;
}
