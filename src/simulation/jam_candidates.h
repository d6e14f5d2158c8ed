#pragma once
// The jam candidates the path search gathers: a list of offending points in
// the order they were first noted, never holding two equal records. The
// search notes the same cells over and over (every oven, every step of test
// run 2), so the list keeps a mark per cell and priority instead of searching
// itself on every note.

#include <cstdint>
#include <vector>

#include "simulation/offending_point.h"

class JamCandidates {
 public:
  JamCandidates();

  const std::vector<OffendingPoint>& list() const { return list_; }
  bool empty() const { return list_.empty(); }
  // Appends the record unless an equal one (same cell and priority) is listed.
  void TryAdd(const OffendingPoint& point);
  // Drops every record at the cell, keeping the order of the others.
  void RemoveCell(GridCell cell);
  void Clear();
  // Changes with every change of the list.
  std::uint64_t version() const { return version_; }
  // Whether every record at one of the cells stands after every record at
  // none of them (false when a cell lies off the mark table).
  bool CellsStandLast(const std::vector<GridCell>& cells);

 private:
  // Marks cover the cell table with a border of one; anything else is searched.
  std::int32_t MarkIndex(GridCell cell) const;
  static std::uint8_t MarkBit(std::int32_t priority);
  bool IsUnmarked(const OffendingPoint& point) const;

  std::vector<OffendingPoint> list_;
  std::vector<std::uint8_t> marks_;
  // Listed records without a mark (searched for instead).
  std::size_t unmarked_ = 0;
  std::uint64_t version_ = 0;
};
