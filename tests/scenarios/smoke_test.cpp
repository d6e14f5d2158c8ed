// The scenario content boots into the game scene and its title, with no error.
#include <gtest/gtest.h>

#include "board/game_data_manager.h"
#include "menus/start_manager.h"
#include "tests/scenarios/scenario_game.h"

namespace scenarios {
namespace {

TEST(ScenarioSmoke, TheFirstStageContentBootsToTheTitle) {
  ScenarioGame s("first_stage");
  s.game.LoadScene("BootNoVideo");
  ASSERT_TRUE(s.StepUntil([&] { return s.game.ActiveSceneIs("MobileScene"); }));
  s.Step(2);
  ASSERT_NE(StartManager::instance(), nullptr);
  EXPECT_EQ(GameDataManager::GetNormalWorldCount(), 1);
  EXPECT_EQ(GameDataManager::GetStageCountForWorld(1), 2);
  EXPECT_EQ(GameDataManager::GetStageName(1, 1), "Corridor");
  EXPECT_EQ(s.game.log.Count(engine::LogType::Error), 0u) << s.game.LogLines(engine::LogType::Error);
}

}  // namespace
}  // namespace scenarios
