/*
 * Checks that an occupancy index can have its list positions renamed in place and still answer
 * lookups like an index built afresh from the new order. Random boards take the index through
 * linking, a move and sometimes a removal, with the donut list changed in step, before both
 * indexes are asked the same questions. A second test covers a renaming list of the wrong length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "board/donut.h"
#include "simulation/donut_occupancy.h"

namespace {

// After the list is shuffled, renaming the positions must answer every
// question exactly as linking the shuffled list from scratch does, also for
// cells off the board (one shared bucket) and after donuts moved and left.
TEST(DonutOccupancyTest, ReorderAnswersAsARebuildOfTheReorderedList) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::int32_t ids = 0;
    std::vector<std::shared_ptr<Donut>> donuts;
    DonutOccupancy kept;
    kept.SetBoard(4, 3);
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      // A 6 x 5 spread over a 4 x 3 board: some stand outside it.
      donuts.push_back(std::make_shared<Donut>(static_cast<int>(random() % 6) - 1,
                                               static_cast<int>(random() % 5) - 1, true, 1, ids));
      kept.Link(i, donuts.back()->X(), donuts.back()->Y());
    }
    const auto moved = static_cast<std::size_t>(random() % donuts.size());
    // The index needs the cell the donut is leaving, so this call must read X and Y before
    // SetPosition overwrites them.
    kept.Move(static_cast<std::int32_t>(moved), donuts[moved]->X(), donuts[moved]->Y(), 2, 1);
    donuts[moved]->SetPosition(2, 1);
    if (donuts.size() > 2) {
      kept.Remove({0});
      donuts.erase(donuts.begin());
    }

    // oldSlots[i] holds the former position of the donut that now stands at i: {2, 0, 1} turns A,
    // B, C into C, A, B.
    std::vector<std::int32_t> oldSlots(donuts.size());
    for (std::size_t i = 0; i < oldSlots.size(); ++i) oldSlots[i] = static_cast<std::int32_t>(i);
    std::shuffle(oldSlots.begin(), oldSlots.end(), random);
    std::vector<std::shared_ptr<Donut>> shuffled;
    for (std::int32_t old : oldSlots) shuffled.push_back(donuts[static_cast<std::size_t>(old)]);
    ASSERT_TRUE(kept.Reorder(oldSlots));
    DonutOccupancy fresh;
    fresh.SetBoard(4, 3);
    fresh.Rebuild(shuffled);

    const auto n = static_cast<std::int32_t>(shuffled.size());
    // The ranges match the spawn spread, x from -1 to 4 and y from -1 to 3, so donuts outside the
    // board are looked up too.
    for (int x = -1; x <= 4; ++x) {
      for (int y = -1; y <= 3; ++y) {
        for (std::int32_t after = DonutOccupancy::None; after < n; ++after) {
          for (std::int32_t exclude = DonutOccupancy::None; exclude < n; ++exclude) {
            ASSERT_EQ(kept.FirstAfter(shuffled, x, y, after, exclude), fresh.FirstAfter(shuffled, x, y, after, exclude))
                << x << "," << y << " after " << after << " leaving out " << exclude;
          }
        }
      }
    }
  }
}

TEST(DonutOccupancyTest, ReorderOfAnotherCountChangesNothing) {
  std::int32_t ids = 0;
  std::vector<std::shared_ptr<Donut>> donuts{std::make_shared<Donut>(1, 1, true, 1, ids)};
  DonutOccupancy occupancy;
  occupancy.SetBoard(4, 3);
  occupancy.Rebuild(donuts);
  // Two slots for one linked donut must be refused, and the lookup below must still find position
  // 0.
  EXPECT_FALSE(occupancy.Reorder({1, 0}));
  EXPECT_EQ(occupancy.FirstAfter(donuts, 1, 1, DonutOccupancy::None, DonutOccupancy::None), 0);
}

}  // namespace
