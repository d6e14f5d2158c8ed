// Lonely belts and symmetric layouts on tiny boards, and when the symmetry
// rule asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "achievement_fixture.h"
#include "achievements/belt_layout_rules.h"
#include "board/donut.h"
#include "tests/simulation/simulation_fixture.h"

namespace achievement_test {
namespace {

// A board where 'I' marks the player's belts: the stage is the text without
// them, the layout the belts alone.
std::unique_ptr<StageSimulation> WithPlayerBelts(const std::string& board) {
  // Both texts keep the board's shape, so a belt sits at the same cell in the layout as its mark
  // does in the board. Newlines survive in both, since turning them into '-' would join the rows.
  std::string stage = board;
  std::replace(stage.begin(), stage.end(), 'I', '-');
  std::string layout = board;
  std::transform(layout.begin(), layout.end(), layout.begin(), [](char c) { return c == 'I' || c == '\n' ? c : '-'; });
  auto simulation = simtest::Make(stage, layout);
  simulation->ResetSimulation(false);
  return simulation;
}

// Lonely needs all eight cells around a belt, diagonals included, to be on the board and empty.
// The corner and edge rows fail because some neighbours lie off the board.
TEST(BeltLayoutRules, ALonelyBeltHasEightEmptyNeighboursOnTheBoard) {
  struct Case {
    std::string name;
    std::string board;
    bool lonely;
  };
  // The wall, oven and splitter rows put the obstacle diagonally to the belt: in "beside a wall"
  // the belt is at column 3 and the wall one row on at column 4. In the last row the belts stand
  // at columns 1 and 5, so neither is among the other's neighbours.
  const Case cases[] = {
      {"corner", "'-----\"\n-------\n-------\n-------\nI------\n", false},
      {"edge", "'-----\"\n-------\n-------\n-------\n---I---\n", false},
      {"centre", "'-----\"\n-------\n---I---\n-------\n-------\n", true},
      {"beside a wall", "'-----\"\n-------\n---I---\n----1--\n-------\n", false},
      {"beside an oven", "'-----\"\n--p----\n---I---\n-------\n-------\n", false},
      {"beside an exit", "'-----\"\n-------\n---IP--\n-------\n-------\n", false},
      {"beside a station", "'-----\"\n-------\n--eI---\n-------\n-------\n", false},
      {"beside a pusher", "'-----\"\n-------\n---I---\n---#---\n-------\n", false},
      {"beside a splitter", "'-----\"\n-------\n---I---\n--i----\n-------\n", false},
      {"beside a turntable", "'-----\"\n-------\n---I+--\n-------\n-------\n", false},
      {"beside another belt", "'-----\"\n-------\n---II--\n-------\n-------\n", false},
      {"one of two apart", "'-----\"\n-------\n-I---I-\n-------\n-------\n", true},
  };
  for (const Case& c : cases) {
    auto simulation = WithPlayerBelts(c.board);
    EXPECT_EQ(BeltLayoutRules::HasLonelyBelt(*simulation, *simulation->stageData()), c.lonely) << c.name;
  }
}

// The board is 3 wide and 2 high, and arguments are x then y. So 2, 1 is its last cell, while x =
// 3, x = -1 and y = 2 each step just past one side.
TEST(BeltLayoutRules, ACellOffTheBoardIsNotEmpty) {
  auto simulation = simtest::Make("---\n---\n");
  const StageData& stage = *simulation->stageData();
  EXPECT_TRUE(BeltLayoutRules::IsEmptyCell(*simulation, stage, 2, 1));
  EXPECT_FALSE(BeltLayoutRules::IsEmptyCell(*simulation, stage, 3, 1));
  EXPECT_FALSE(BeltLayoutRules::IsEmptyCell(*simulation, stage, -1, 0));
  EXPECT_FALSE(BeltLayoutRules::IsEmptyCell(*simulation, stage, 0, 2));
}

// Horizontal symmetry mirrors columns, vertical symmetry mirrors rows. The middle column or row of
// an odd size mirrors onto itself, so whatever it holds can't break the symmetry.
TEST(BeltLayoutRules, SymmetryComparesBeltPresenceAboutTheMiddle) {
  struct Case {
    std::string name;
    std::string board;
    bool horizontal, vertical;
  };
  // In "off by one" the belt at column 3 of the second row would need a partner at column 1.
  // "I--U" passes because both ends hold a belt, whichever way they point.
  const Case cases[] = {
      {"even width", "I--I\n-II-\n----\n", true, false},
      {"odd width", "I-I-I\n--I--\n-I-I-\n", true, false},
      {"odd width, off by one", "I-I-I\n---I-\n-----\n", false, false},
      {"even height", "I-\n--\n--\nI-\n", false, true},
      {"odd height, middle row free", "I--\n-I-\nIII\n-I-\nI--\n", false, true},
      {"directions are not compared", "I--U\n----\n", true, false},
      {"both", "I-I\n---\nI-I\n", true, true},
  };
  for (const Case& c : cases) {
    auto simulation = simtest::Make(c.board);
    const StageData& stage = *simulation->stageData();
    EXPECT_EQ(BeltLayoutRules::AreBeltsHorizontallySymmetric(*simulation, stage), c.horizontal) << c.name;
    EXPECT_EQ(BeltLayoutRules::AreBeltsVerticallySymmetric(*simulation, stage), c.vertical) << c.name;
    // One axis is enough for the combined answer.
    EXPECT_EQ(BeltLayoutRules::AreBeltsSymmetric(*simulation, stage), c.horizontal || c.vertical) << c.name;
  }
}

class SymmetryRuleTest : public AchievementTest {
 protected:
  void Deliver(StageSimulation& simulation, StationType toppings) {
    std::int32_t counter = 0;
    const Donut donut(0, 0, false, 0, toppings, counter);
    AchievementManager::OnDonutDelivered(simulation, *simulation.stageData(), donut, 7);
  }

  // The belt at column 0 has no partner at column 2 or in the second row, so this board fails on
  // both axes.
  std::unique_ptr<StageSimulation> lopsided = simtest::Make("I--\n---\n");
  std::unique_ptr<StageSimulation> symmetric = simtest::Make("I-I\n---\n");
};

// A WhippedCream donut carries bits 15 and lacks the Cherries bit, so the rule is skipped and its
// flag stays set for a later delivery. Any gives all five bits, 31, and the layout is then tested.
TEST_F(SymmetryRuleTest, OnlyADonutWithEveryToppingTestsTheLayout) {
  Deliver(*symmetric, StationType::WhippedCream);
  EXPECT_TRUE(services->calls.empty());
  EXPECT_TRUE(AchievementManager::state().needsSymmetryIsBeautifulCheck);
  Deliver(*symmetric, StationType::Any);
  EXPECT_TRUE(services->Recorded(AchievementType::SymmetryisBeautiful));
}

// A failed test clears the flag, so the symmetric board delivered next is not even looked at. Only
// the belt change sets the flag again, which lets the same delivery record the achievement.
TEST_F(SymmetryRuleTest, AFailedTestWaitsForTheNextEdit) {
  Deliver(*lopsided, StationType::Any);
  EXPECT_FALSE(AchievementManager::state().needsSymmetryIsBeautifulCheck);
  Deliver(*symmetric, StationType::Any);
  EXPECT_TRUE(services->calls.empty());
  AchievementManager::OnConveyorsChanged(Kind::Redo);
  Deliver(*symmetric, StationType::Any);
  EXPECT_TRUE(services->Recorded(AchievementType::SymmetryisBeautiful));
}

}  // namespace
}  // namespace achievement_test
