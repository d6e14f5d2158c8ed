#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "simulation/jam_candidates.h"

namespace {

// One note of a search: add the record, or drop every record at its cell.
struct Note {
  bool drop;
  OffendingPoint point;
};

void Play(JamCandidates& candidates, const std::vector<Note>& notes) {
  for (const Note& note : notes) {
    if (note.drop) candidates.RemoveCell(note.point.Point);
    else candidates.TryAdd(note.point);
  }
}

std::vector<GridCell> DroppedCells(const std::vector<Note>& notes) {
  std::vector<GridCell> cells;
  for (const Note& note : notes) {
    if (note.drop) cells.push_back(note.point.Point);
  }
  return cells;
}

// A few cells, so notes collide; now and then a cell off the mark table and
// a priority without a mark, which the list searches for instead.
std::vector<Note> RandomNotes(std::mt19937& random, int count) {
  std::vector<Note> notes;
  for (int i = 0; i < count; ++i) {
    const int pick = static_cast<int>(random() % 40);
    GridCell cell{static_cast<std::int32_t>(random() % 4), static_cast<std::int32_t>(random() % 3)};
    if (pick == 0) cell = {-5, 200};
    std::int32_t priority = random() % 2 ? OffendingPoint::FeedingIntoStuckLoop : OffendingPoint::FeedingIntoDeadEndPath;
    if (pick == 1) priority = OffendingPoint::WrongExit;
    notes.push_back({random() % 4 == 0, {cell.x, cell.y, priority}});
  }
  return notes;
}

// What the replay of test run 1's log relies on to skip a step's notes:
// when the records at the cells they drop stand last, playing them again
// ends with the same list (a skipped step leaves the version as it is).
TEST(JamCandidatesTest, NotesWhoseDroppedCellsStandLastChangeNothingWhenPlayedAgain) {
  std::mt19937 random(42);
  int settled = 0, unsettled = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    JamCandidates candidates;
    Play(candidates, RandomNotes(random, static_cast<int>(random() % 8)));
    const std::vector<Note> notes = RandomNotes(random, 1 + static_cast<int>(random() % 10));
    Play(candidates, notes);
    const std::vector<OffendingPoint> once = candidates.list();
    const std::uint64_t version = candidates.version();
    const bool settles = candidates.CellsStandLast(DroppedCells(notes));
    EXPECT_EQ(candidates.list(), once) << "the check leaves the list alone";
    EXPECT_EQ(candidates.version(), version);

    Play(candidates, notes);
    if (settles) {
      ++settled;
      EXPECT_EQ(candidates.list(), once) << "trial " << trial;
    } else if (candidates.list() != once) {
      ++unsettled;
      EXPECT_NE(candidates.version(), version) << "trial " << trial;
    }
  }
  // Both outcomes occur, so the table means something.
  EXPECT_GT(settled, 300);
  EXPECT_GT(unsettled, 300);
}

TEST(JamCandidatesTest, TheVersionMovesOnlyWhenTheListChanges) {
  JamCandidates candidates;
  const OffendingPoint a{1, 1, OffendingPoint::FeedingIntoStuckLoop};
  std::uint64_t version = candidates.version();
  const auto changed = [&] {
    const bool moved = candidates.version() != version;
    version = candidates.version();
    return moved;
  };
  candidates.Clear();
  EXPECT_FALSE(changed()) << "clearing an empty list";
  candidates.TryAdd(a);
  EXPECT_TRUE(changed());
  candidates.TryAdd(a);
  EXPECT_FALSE(changed()) << "a record already listed";
  candidates.RemoveCell({2, 2});
  EXPECT_FALSE(changed()) << "nothing at the cell";
  candidates.RemoveCell({1, 1});
  EXPECT_TRUE(changed());
  candidates.TryAdd(a);
  candidates.Clear();
  EXPECT_TRUE(changed());
}

TEST(JamCandidatesTest, CellsOffTheTableNeverCountAsStandingLast) {
  JamCandidates candidates;
  candidates.TryAdd({-5, 200, OffendingPoint::FeedingIntoStuckLoop});
  EXPECT_FALSE(candidates.CellsStandLast({{-5, 200}}));
  EXPECT_TRUE(candidates.CellsStandLast({{3, 3}})) << "no record at the cell";
}

}  // namespace
