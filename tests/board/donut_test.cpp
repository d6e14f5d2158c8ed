/*
 * Checks the donut's rules: topping bits, ids, spawner lists, per-step state, text form and the
 * match against a stage's orders. Toppings are a bit set in which Plain is 1, Frosting 2,
 * Sprinkles 4, WhippedCream 8 and Cherries 16. Most cases here are numbers built from these bits.
 * Every donut takes its id from a counter that the caller owns and passes in, so a test controls
 * ids by setting that counter.
 */
#include "board/donut.h"

#include <gtest/gtest.h>

#include "board/stage_data.h"
#include "tests/board/donut_support.h"

namespace {

Donut WithBits(std::uint8_t bits, std::int32_t& counter) { return DonutWithBits(bits, counter); }

// A donut spawned with a topping also has all those before it in the chain: Sprinkles gives 1 + 2
// + 4 = 7. Any fills the whole set, the same as Cherries.
TEST(DonutTest, SpawnToppingsFollowTheChain) {
  struct Case {
    StationType topping;
    int bits;
  };
  std::int32_t counter = 0;
  for (Case c : {Case{StationType::Plain, 1}, Case{StationType::Frosting, 3}, Case{StationType::Sprinkles, 7},
                 Case{StationType::WhippedCream, 15}, Case{StationType::Cherries, 31}, Case{StationType::Any, 31}}) {
    Donut donut(1, 2, false, 4, c.topping, counter);
    EXPECT_EQ(donut.VisitedStationsBits(), c.bits) << int(c.topping);
  }
}

// Each constructor uses the counter's value as the id and then raises it, so 10 and 11 leave it at
// 12.
TEST(DonutTest, IdsSpawnersAndTeleportCopies) {
  std::int32_t counter = 10;
  Donut first(1, 2, false, 4, StationType::Frosting, counter);
  Donut second(1, 2, true, std::vector<std::int32_t>{4, 5, 4}, counter);
  EXPECT_EQ(first.ID(), 10);
  EXPECT_EQ(second.ID(), 11);
  EXPECT_EQ(counter, 12);
  // The repeated 4 is dropped and the first order kept.
  EXPECT_EQ(second.SpawnerIds(), (std::vector<std::int32_t>{4, 5}));
  EXPECT_TRUE(second.IsTestDonut());
  EXPECT_EQ(first.DonutAdditionAnimation, DonutAdditionType::StandardOven);
  EXPECT_EQ(first.PreviousX(), 1);
  EXPECT_EQ(first.PreviousY(), 2);

  // A teleport copy is a new donut with its own id that keeps the toppings and spawners of its
  // source and adds the spawner given, here 9 after 4. Adding one it already has, as the next copy
  // does with 4, changes nothing.
  Donut copy(7, 8, false, first, 9, counter);
  EXPECT_EQ(copy.ID(), 12);
  EXPECT_EQ(copy.VisitedStationsBits(), 3);
  EXPECT_EQ(copy.SpawnerIds(), (std::vector<std::int32_t>{4, 9}));
  EXPECT_EQ(copy.DonutAdditionAnimation, DonutAdditionType::TeleportExit);
  Donut again(7, 8, false, copy, 4, counter);
  EXPECT_EQ(again.SpawnerIds(), (std::vector<std::int32_t>{4, 9}));
}

TEST(DonutTest, ToppingQueries) {
  std::int32_t counter = 0;
  // The most recent topping is the highest bit set, gaps or not: 11 is 8 + 2 + 1, so WhippedCream,
  // though Sprinkles is missing.
  EXPECT_EQ(WithBits(11, counter).GetMostRecentStationType(), StationType::WhippedCream);
  EXPECT_EQ(WithBits(1, counter).GetMostRecentStationType(), StationType::Plain);
  EXPECT_EQ(WithBits(17, counter).GetMostRecentStationType(), StationType::Cherries);

  // Plain counts as contained only while there is no other topping. The others need just their own
  // bit: 7 contains Frosting, but 5, which is 4 + 1, does not.
  EXPECT_FALSE(WithBits(3, counter).ContainsVisitedStationType(StationType::Plain));
  EXPECT_TRUE(WithBits(1, counter).ContainsVisitedStationType(StationType::Plain));
  EXPECT_TRUE(WithBits(3, counter).ContainsVisitedStationType(StationType::Frosting));
  EXPECT_TRUE(WithBits(7, counter).ContainsVisitedStationType(StationType::Frosting));
  EXPECT_FALSE(WithBits(5, counter).ContainsVisitedStationType(StationType::Frosting));
  EXPECT_TRUE(WithBits(1, counter).ContainsVisitedStationType(StationType::Any));

  // Equality wants the exact chain up to the type, so Sprinkles means 7 and both 3 and 15 fail.
  // Any accepts even the gapped 11.
  EXPECT_TRUE(WithBits(7, counter).EqualsVisitedStationType(StationType::Sprinkles));
  EXPECT_FALSE(WithBits(3, counter).EqualsVisitedStationType(StationType::Sprinkles));
  EXPECT_FALSE(WithBits(15, counter).EqualsVisitedStationType(StationType::Sprinkles));
  EXPECT_TRUE(WithBits(11, counter).EqualsVisitedStationType(StationType::Any));
  // Bits of 3 don't equal a type whose number is 3, so the raw numbers are not what is compared.
  EXPECT_FALSE(WithBits(3, counter).EqualsVisitedStationType(static_cast<StationType>(3)));
}

// A move stores the old position, restarts the count of idle steps and marks the donut as moved.
// The refresh before a step clears the marks of that step and the addition animation, but must
// leave a pending deletion and the removal animation in place.
TEST(DonutTest, StepRefreshAndMoves) {
  std::int32_t counter = 0;
  Donut donut(0, 0, false, 0, counter);
  donut.StepsSinceMovement = 4;
  donut.SetPosition(0, 1);
  EXPECT_EQ(donut.PreviousY(), 0);
  EXPECT_EQ(donut.Y(), 1);
  EXPECT_EQ(donut.StepsSinceMovement, 0);
  EXPECT_TRUE(donut.HasBeenMovedThisStep);
  donut.DeleteNextStep = true;
  donut.IsPartOfDenseCycleThisStep = true;
  donut.DonutRemovalAnimation = DonutRemovalType::ExitSuccess;
  donut.PreStepRefresh();
  EXPECT_FALSE(donut.HasBeenMovedThisStep);
  EXPECT_FALSE(donut.IsPartOfDenseCycleThisStep);
  EXPECT_TRUE(donut.DeleteNextStep);
  EXPECT_EQ(donut.DonutAdditionAnimation, DonutAdditionType::None);
  EXPECT_EQ(donut.DonutRemovalAnimation, DonutRemovalType::ExitSuccess);
}

TEST(DonutTest, TextForm) {
  std::int32_t counter = 0;
  EXPECT_EQ(Donut(0, 0, false, 0, counter).ToString(), "0, 0, Plain - 0 - 0");
  // Setting the counter gives the next donut id 7, the middle number of the text. The last number
  // is the steps since movement, and "-C" marks the dense cycle.
  counter = 7;
  Donut frosted(3, 4, false, 0, StationType::Frosting, counter);
  frosted.StepsSinceMovement = 2;
  frosted.IsPartOfDenseCycleThisStep = true;
  EXPECT_EQ(frosted.ToString(), "3, 4, Frosting - 7 - 2-C");
}

// A donut is correct when its bits equal those of some order and the exit accepts them. So 7 fails
// at a Frosting exit, which wants 3, and 15 fails even at its own WhippedCream exit because no
// order asks for it.
TEST(CorrectDonutTest, WinOrderAndExitType) {
  StageData stage;
  stage.winConditions = {WinCondition(1, 3), WinCondition(2, 7)};
  struct Case {
    std::uint8_t bits;
    StationType exit;
    bool correct;
  };
  std::int32_t counter = 0;
  for (Case c : {Case{7, StationType::Sprinkles, true}, Case{7, StationType::Any, true},
                 Case{7, StationType::Frosting, false}, Case{3, StationType::Frosting, true},
                 Case{15, StationType::Any, false}, Case{15, StationType::WhippedCream, false},
                 Case{11, StationType::Any, false}}) {
    EXPECT_EQ(WithBits(c.bits, counter).IsCorrectDonut(stage, c.exit), c.correct)
        << int(c.bits) << " at " << int(c.exit);
  }
  // With an order for 11 the gapped donut is correct, but only at an exit that takes anything. A
  // stage without orders accepts no donut.
  stage.winConditions.push_back(WinCondition(1, 11));
  EXPECT_TRUE(WithBits(11, counter).IsCorrectDonut(stage, StationType::Any));
  EXPECT_FALSE(WithBits(11, counter).IsCorrectDonut(stage, StationType::Cherries));
  EXPECT_FALSE(WithBits(1, counter).IsCorrectDonut(StageData{}, StationType::Any));
}

}  // namespace
