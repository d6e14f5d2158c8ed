// The stage tutorials and reminders on tiny stages bound as 1-1, 1-2, 1-3 and
// 2-1, with the shipped guidance record: which of them want to show for a
// layout and a cursor cell, and which one the text box holds.
#include <gtest/gtest.h>

#include <optional>

#include "events/event_manager.h"
#include "events/event_records.h"
#include "guidance/tutorial_indicator.h"
#include "tests/guidance/stage_guidance_fixture.h"

namespace guidance_test {
namespace {

// Oven at (1, 0) facing up, exit at (1, 3).
const std::string kFirst = "WinOrder: 1; Plain\n-\"-\n---\n---\n-p-\n";
const std::string kFirstPath = "---\n-*-\n-*-\n---\n";
// Oven at (1, 5) facing down, frosting station at (2, 2) facing down (front
// (2, 1), and one right and one below it (3, 1)), exit at (1, 0).
const std::string kFrosting = "WinOrder: 1; Frosting\n-/--\n----\n----\n--s-\n----\n-?--\n";
const std::string kStraightDown = "----\n-J--\n-J--\n-J--\n-J--\n----\n";
const std::string kIntoTheStation = "----\n----\n--J-\n----\n--J-\n----\n";
const std::string kAroundTheStation = "----\n-IIJ\n---J\n---J\n-JUU\n----\n";
// Oven at (1, 5) facing down, frosting at (0, 3) facing right (front (1, 3)),
// sprinkles at (3, 1) facing left (front (2, 1)), exit at (2, 0).
const std::string kSprinkles = "WinOrder: 1; Frosting, Sprinkles\n-/--\n----\ne---\n----\n---Q\n--?-\n";
const std::string kSkipsFrosting = "----\n-IJ-\n--J-\n--J-\n--J-\n----\n";
const std::string kThroughFrosting = "----\n-J--\n-J--\n-IJ-\n--J-\n----\n";
// Ovens at (0, 1) and (0, 0) facing right, exit at (3, 3).
const std::string kTwoOvens = "WinOrder: 2; Plain\n---\"\n----\n'---\n'---\n";

struct Row {
  const char* name;
  int world, stage;
  std::string layout;
  std::vector<GridCell> cursor;  // moved there in order
  std::set<std::string> qualifying;
  std::set<std::string> notQualifying;
  std::string shown;
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

class StageTutorialTable : public StageGuidanceTest, public ::testing::WithParamInterface<Row> {};

TEST_P(StageTutorialTable, QualifyingTutorialsAndTheOneShown) {
  const Row& row = GetParam();
  Boot({{kFirst, kFrosting, kSprinkles}, {kTwoOvens}});
  Enter(row.world, row.stage);
  if (!row.layout.empty()) Lay(row.layout);
  for (GridCell cell : row.cursor) {
    ASSERT_NE(CursorManager::instance(), nullptr);
    CursorManager::instance()->SetCursorPosition(cell);
    game.StepFrames(2);
  }
  game.StepFrames(3);
  const std::set<std::string> qualifying = Qualifying();
  for (const std::string& name : row.qualifying) EXPECT_TRUE(qualifying.contains(name)) << name;
  for (const std::string& name : row.notQualifying) EXPECT_FALSE(qualifying.contains(name)) << name;
  if (row.shown != "*") {
    EXPECT_EQ(Shown(), row.shown);
  }
}

const std::set<std::string> kFirstStage{"CreationTutorial", "MovementTutorial", "MakeAPathTutorial",
                                        "StartFactoryTutorial"};

INSTANTIATE_TEST_SUITE_P(
    Stages, StageTutorialTable,
    ::testing::Values(
        // The stage puts the cursor on the cell the oven feeds; the player has moved it.
        Row{"FirstStageEmpty", 1, 1, "", {{0, 2}}, kFirstStage, {"CreationReminder"}, "CreationTutorial"},
        Row{"CursorInFrontOfTheOven", 1, 1, "", {{1, 1}},
            {"CreationTutorial", "MakeAPathTutorial", "StartFactoryTutorial"}, {"MovementTutorial"},
            "CreationTutorial"},
        Row{"CursorMovedAwayAgain", 1, 1, "", {{1, 1}, {0, 2}}, kFirstStage, {}, "CreationTutorial"},
        Row{"FirstStagePathLaid", 1, 1, kFirstPath, {{0, 3}}, {"StartFactoryTutorial"},
            {"CreationTutorial", "MovementTutorial", "MakeAPathTutorial"}, "StartFactoryTutorial"},
        Row{"OneOfTwoOvensFed", 2, 1, "----\n----\n-I--\n----\n", {}, {"MultiOvenTutorial"}, {}, "MultiOvenTutorial"},
        Row{"BothOvensFed", 2, 1, "----\n----\n-I--\n-I--\n", {}, {}, {"MultiOvenTutorial"}, ""},
        Row{"FrostingStageEmpty", 1, 2, "", {}, {"FrostingTutorial"},
            {"AroundFrostingStationReminder", "ThroughFrostingStationReminder", "CreationTutorial"}, "FrostingTutorial"},
        Row{"StraightDownFromTheOven", 1, 2, kStraightDown, {}, {"AroundFrostingStationReminder", "FrostingTutorial"},
            {"ThroughFrostingStationReminder"}, "AroundFrostingStationReminder"},
        Row{"IntoTheFrostingStation", 1, 2, kIntoTheStation, {}, {"ThroughFrostingStationReminder"},
            {"AroundFrostingStationReminder"}, "ThroughFrostingStationReminder"},
        Row{"AroundTheFrostingStation", 1, 2, kAroundTheStation, {}, {},
            {"FrostingTutorial", "AroundFrostingStationReminder", "ThroughFrostingStationReminder"}, ""},
        Row{"SprinklesFedFrostingSkipped", 1, 3, kSkipsFrosting, {}, {"FrostingReminder", "SprinklesTutorial"}, {}, "*"},
        Row{"FrostingThenSprinkles", 1, 3, kThroughFrosting, {}, {}, {"FrostingReminder", "SprinklesTutorial"}, ""}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST_F(StageGuidanceTest, AFrostingStationOnTheRightEdgeLeavesItsPathCellOffTheBoard) {
  // The station at (3, 2) faces down; one right and one below it is (4, 1), off the board.
  const std::string edge = "WinOrder: 1; Frosting\n-/--\n----\n----\n---s\n----\n-?--\n";
  Boot({{kFirst, edge}});
  Enter(1, 2);
  Lay("----\n----\n----\n--I-\n----\n----\n");  // into the station from the left
  game.StepFrames(3);
  const std::set<std::string> qualifying = Qualifying();
  EXPECT_TRUE(qualifying.contains("FrostingTutorial")) << "no path reaches a cell off the board";
  EXPECT_FALSE(qualifying.contains("ThroughFrostingStationReminder")) << "no cell right of the station";
}

TEST_F(StageGuidanceTest, TheSharedIndicatorStandsOnTheOvensFrontCell) {
  Boot({{kFirst}});
  Enter(1, 1);
  ASSERT_EQ(Shown(), "CreationTutorial");
  TutorialIndicator* indicator = Find<CreationTutorial>()->tutorialIndicator.get();
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator, Find<MovementTutorial>()->tutorialIndicator.get());
  EXPECT_EQ(indicator->usedBy(), 1);
  ASSERT_TRUE(indicator->indicator->activeSelf());
  const glm::vec3 cell = stage().gridObjectsContainer->transform().TransformPoint({1.0f, 1.0f, -TutorialIndicator::HOVER});
  EXPECT_NEAR(glm::distance(indicator->transform().position(), cell), 0.0f, 1e-4f);
  Lay(kFirstPath);
  game.StepFrames(3);
  EXPECT_EQ(Shown(), "StartFactoryTutorial");
  EXPECT_EQ(indicator->usedBy(), 0);
  game.StepSeconds(1.0);
  EXPECT_FALSE(indicator->indicator->activeSelf()) << "faded out once nobody uses it";
}

}  // namespace
}  // namespace guidance_test
