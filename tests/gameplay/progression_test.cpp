// Moving on after a stage: the next stage or world, the kiosk's end of the
// demo, and the views the controller leaves to.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "board/game_data_manager.h"
#include "gameplay/demo_mode.h"
#include "save/save_manager.h"
#include "tests/gameplay/play_fixture.h"

namespace play_test {
namespace {

// Five stages in world 1, then a world whose stages are all outside the demo,
// then a world whose first stage is outside the demo.
const std::string kDemo = "IncludedInDemo: true\n";

class Progression : public PlayTest {
 protected:
  Progression() {
    game.WriteCatalogue({{{"_a1", kDemo + kLineStage},
                          {"_a2", kLineStage},
                          {"_a3", kDemo + kLineStage},
                          {"_a4", kLineStage},
                          {"_a5", kDemo + kLineStage}},
                         {{"_b1", kLineStage}},
                         {{"_c1", kLineStage}, {"_c2", kDemo + kLineStage}}});
  }

  void SetUp() override { Boot(); }

  // Completion pattern as a string of '1' and '0' for stages 1 to 5 of world 1.
  void Complete(const std::string& pattern) {
    SaveManager::ClearSaveData();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == '1') SaveManager::SetStageCompleted(fmt::format("_a{}", i + 1));
    }
  }

  void Kiosk(DemoMode mode) {
    mode.isActive = true;
    GameplayManager::SetDemoMode(mode);
  }
};

TEST_F(Progression, TryIncrementStageTable) {
  struct Case {
    const char* completed;
    int current;
    int expected;  // 0: false, the stage unchanged
  };
  const Case cases[] = {
      {"10000", 1, 2},  // the next unsolved after
      {"11000", 1, 3},  // solved ones after are passed over
      {"01111", 5, 1},  // none after: back to the first unsolved one
      {"10101", 3, 4},  // the next unsolved after comes before an earlier one
      {"11110", 2, 5},
      {"11111", 2, 3},  // all solved: the next stage number
      {"11111", 5, 0},  // all solved, the last one: false
      {"00001", 5, 1},
  };
  for (const Case& c : cases) {
    Complete(c.completed);
    GameplayManager::SetCurrentWorldNumber(1);
    GameplayManager::SetCurrentStageNumber(c.current);
    GameplayManager::_currentHintLevel = 2;
    const bool moved = GameplayManager::TryIncrementStage();
    const std::string name = fmt::format("completed {} at {}", c.completed, c.current);
    EXPECT_EQ(moved, c.expected != 0) << name;
    EXPECT_EQ(GameplayManager::currentStageNumber(), c.expected != 0 ? c.expected : c.current) << name;
    EXPECT_EQ(GameplayManager::CurrentHintLevel(), 0) << name;
  }
}

TEST_F(Progression, AKioskThatStoresNothingNeverGoesBack) {
  // With saving blocked the demo stages are 1, 3 and 5; nothing is ever completed.
  DemoMode mode;
  mode._blockSaving = true;
  Kiosk(mode);
  EXPECT_EQ(GameplayManager::GetValidStagesForWorld(1), (std::vector<std::int32_t>{1, 3, 5}));
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(3);
  EXPECT_TRUE(GameplayManager::TryIncrementStage());
  EXPECT_EQ(GameplayManager::currentStageNumber(), 5);
  EXPECT_FALSE(GameplayManager::TryIncrementStage());
  EXPECT_EQ(GameplayManager::currentStageNumber(), 5);
}

TEST_F(Progression, TheValidStageCacheFollowsTheKioskFlags) {
  EXPECT_EQ(GameplayManager::GetValidStagesForWorld(1), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  Kiosk({});
  EXPECT_EQ(GameplayManager::GetValidStagesForWorld(1), (std::vector<std::int32_t>{1, 3, 5}));
  EXPECT_TRUE(GameplayManager::GetValidStagesForWorld(2).empty());
}

TEST_F(Progression, TryIncrementWorld) {
  // At the last world: false, nothing changes.
  GameplayManager::SetCurrentWorldNumber(3);
  GameplayManager::SetCurrentStageNumber(2);
  game.events.Clear();
  EXPECT_FALSE(GameplayManager::TryIncrementWorld());
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 3);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 2);
  EXPECT_EQ(game.events.Count("EvCurrentWorldSet"), 0u);

  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(5);
  EXPECT_TRUE(GameplayManager::TryIncrementWorld());
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 2);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);

  // The kiosk: world 2 has no demo stage and is passed over; world 3 begins at its first demo stage.
  Kiosk({});
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(5);
  game.events.Clear();
  EXPECT_TRUE(GameplayManager::TryIncrementWorld());
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 3);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 2);
  EXPECT_EQ(game.events.Count("EvCurrentWorldSet"), 2u);

  // Passing over worlds with no valid stage to the last one: false, the last world current.
  GameplayManager::SetCurrentWorldNumber(2);
  GameplayManager::SetCurrentStageNumber(1);
  Kiosk({});
  GameplayManager::_validStages[3] = {};
  EXPECT_FALSE(GameplayManager::TryIncrementWorld());
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 3);
}

TEST_F(Progression, LoadNextLevelSlidesTheNextUnsolvedStageIn) {
  Complete("11000");
  Enter(1, 2);
  game.events.Clear();
  instanceOfController().LoadNextLevel();
  EXPECT_EQ(GameplayManager::currentStageNumber(), 3);
  ASSERT_TRUE(GameplayManager::currentStage);
  EXPECT_EQ(stage().stageData()->stageName, "_a3");
  EXPECT_TRUE(stage().stageLoading());  // it slides in
  EXPECT_EQ(ViewManager::currentView(), View::Game);
}

TEST_F(Progression, TheLastStageOfAWorldLeadsToWorldSelect) {
  Complete("11111");
  Enter(1, 5);
  instanceOfController().LoadNextLevel();
  EXPECT_EQ(ViewManager::currentView(), View::WorldSelect);
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 2);
}

TEST_F(Progression, AKioskWithoutWorldSelectGoesStraightOnAndEndsTheDemo) {
  DemoMode mode;
  mode._skipWorldSelect = true;
  mode._blockSaving = true;
  Kiosk(mode);
  Enter(1, 5);
  game.events.Clear();
  instanceOfController().LoadNextLevel();
  EXPECT_EQ(ViewManager::currentView(), View::Game);
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 3);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 2);
  EXPECT_EQ(game.events.Count("EvWorldColorsSet"), 1u);
  ASSERT_TRUE(GameplayManager::currentStage);
  EXPECT_EQ(stage().stageData()->stageName, "_c2");

  game.StepSeconds(2.0);
  game.events.Clear();
  instanceOfController().LoadNextLevel();
  EXPECT_EQ(game.events.Count("EvEndOfDemo"), 1u);
  EXPECT_EQ(ViewManager::currentView(), View::Game);
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 3);
}

TEST_F(Progression, TheDemoCompletePopupIsRequestedOnce) {
  Kiosk({});
  Complete("10100");
  Enter(1, 3);
  EXPECT_FALSE(instanceOfController().ShouldShowDemoCompletePopup());
  SaveManager::SetStageCompleted("_a5");
  SaveManager::SetStageCompleted("_c2");
  EXPECT_TRUE(instanceOfController().AllDemoStagesUnlocked());
  game.events.Clear();
  instanceOfController().LoadNextLevel();
  EXPECT_EQ(game.events.Count("EvDemoComplete"), 1u);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 3);  // it stops there
  instanceOfController().LoadNextLevel();
  EXPECT_EQ(game.events.Count("EvDemoComplete"), 1u);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 5);
}

TEST_F(Progression, RestartDemoGoesToTheTitleAtWorldOneStageOne) {
  Enter(3, 2);
  instanceOfController().RestartDemo();
  // The title's controller is registered once the title screen exists.
  if (ViewManager::instance()->Controller(View::StartScreen)) {
    EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
  } else {
    EXPECT_TRUE(game.log.Contains(engine::LogType::Error, "No view controller is registered for"));
  }
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
}

}  // namespace
}  // namespace play_test
