/*
 * Checks the lifetime rules of pooled donuts: a block is reused once nothing refers to it, and a
 * reused donut starts with fresh state. WornDonut dirties many fields so that leftovers would show
 * up in the next donut. The second test keeps strong and weak references beyond the pool's own
 * lifetime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/donut_pool.h"

namespace {

// A donut that has lived: toppings, a teleporter trail that spills past the
// inline spawner ids, every flag set.
std::shared_ptr<Donut> WornDonut(DonutPool& pool, std::int32_t& counter) {
  auto donut = pool.Make(3, 4, true, std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}, counter);
  donut->AddVisitedStationType(StationType::Frosting);
  donut->AddVisitedStationType(StationType::Cherries);
  donut->SetPosition(5, 6);
  donut->IsRecursivelyEvaluating = donut->HasRecursivelyCheckedCanMove = donut->DeleteNextStep = true;
  donut->DeleteThisStep = donut->IsOnEscapableTileThisStep = donut->IsPartOfDenseCycleThisStep = true;
  donut->StepsSinceMovement = 17;
  donut->DonutRemovalAnimation = DonutRemovalType::ExitFailure;
  return donut;
}

TEST(DonutPoolTest, ARecycledDonutCarriesNothingOfItsPreviousLife) {
  DonutPool pool;
  std::int32_t counter = 0;
  auto worn = WornDonut(pool, counter);
  // The raw pointer is kept for comparing addresses and is not dereferenced after the reset, which
  // drops the last reference and frees the block.
  const Donut* where = worn.get();
  worn.reset();

  const auto fresh = pool.Make(7, 8, false, 9, StationType::Plain, counter);
  ASSERT_EQ(fresh.get(), where) << "the freed block is reused";
  // The worn donut took ID 0 from the shared counter, so reusing its block must still draw the
  // next number.
  EXPECT_EQ(fresh->ID(), 1);
  EXPECT_EQ(fresh->X(), 7);
  EXPECT_EQ(fresh->PreviousY(), 8);
  EXPECT_EQ(fresh->VisitedStationsBits(), 1);
  EXPECT_EQ(fresh->SpawnerIds(), (std::vector<std::int32_t>{9}));
  EXPECT_FALSE(fresh->IsTestDonut());
  EXPECT_FALSE(fresh->IsRecursivelyEvaluating || fresh->HasRecursivelyCheckedCanMove || fresh->HasBeenMovedThisStep ||
               fresh->DeleteNextStep || fresh->DeleteThisStep || fresh->IsOnEscapableTileThisStep ||
               fresh->IsPartOfDenseCycleThisStep);
  EXPECT_EQ(fresh->StepsSinceMovement, 0);
  EXPECT_EQ(fresh->DonutAdditionAnimation, DonutAdditionType::StandardOven);
  EXPECT_EQ(fresh->DonutRemovalAnimation, DonutRemovalType::None);
}

TEST(DonutPoolTest, AHeldDonutIsNeverReusedAndOutlivesThePool) {
  std::int32_t counter = 0;
  std::shared_ptr<Donut> kept;
  std::weak_ptr<Donut> watched;
  {
    DonutPool pool;
    kept = WornDonut(pool, counter);
    auto other = pool.Make(0, 0, false, 1, counter);
    watched = other;
    EXPECT_NE(other.get(), kept.get());
    other.reset();
    // Still watched through a weak pointer: the block is not free yet.
    const auto third = pool.Make(0, 0, false, 2, counter);
    EXPECT_NE(third.get(), kept.get());
    // Three blocks are in use: the kept donut, the expired one that is still watched, and the
    // third.
    EXPECT_EQ(pool.capacity() - pool.available(), 3u);
  }
  // The pool is already destroyed here, so giving up this last weak reference must work without
  // it.
  watched.reset();
  EXPECT_EQ(kept->SpawnerIds(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  // Plain contributes 1, Frosting 2 and Cherries 16, which shows that the kept donut's toppings
  // survived the pool.
  EXPECT_EQ(kept->VisitedStationsBits(), 1 | 2 | 16);
}

}  // namespace
