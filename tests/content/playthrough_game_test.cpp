// The whole catalogue played as a player with fast mode on plays it: on each
// stage from 1-1 to 12-12 the developer-solution key lays the solution, the
// start key runs the factory to its win, and the controller moves on (through
// world select after each world's last stage). The save container then holds
// 144 completed stages and ForeverGrateful.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "board/game_data_manager.h"
#include "engine/core/files.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "input/input_manager.h"
#include "input/world_select_input_manager.h"
#include "platform/achievement_type.h"
#include "platform/kwb_data.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"
#include "tests/support/scene_harness.h"
#include "tools/save_report.h"

namespace {

using testing_support::SceneHarness;

void Tap(SceneHarness& game, engine::Key key) {
  game.input.PressKey(key);
  game.StepFrame();
  game.input.ReleaseKey(key);
  game.StepFrame();
}

// The current stage once built and loaded, if it is `name`, and the camera's
// move onto it over (it holds input while it runs).
bool StageReady(const std::string& name) {
  StageManager* stage = GameplayManager::currentStage.get();
  return stage && !stage->stageLoading() && stage->stageData() && stage->stageData()->stageName == name &&
         ViewManager::currentView() == View::Game && !GameInput::InputManager::instance().ControlLocked();
}

TEST(Playthrough, EveryStageFromFirstToLastIsWonWithItsSolutionAndSaved) {
  SceneHarness game;
  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); })) << game.LogLines(engine::LogType::Error);
  game.StepSeconds(1.0);
  KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_FAST_MODE, 1);
  ASSERT_TRUE(SettingsManager::GetFastMode());
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(1);
  ViewManager::instance()->GoToView(View::Game);

  const std::int32_t worlds = GameDataManager::GetNormalWorldCount();
  ASSERT_EQ(worlds, 12);
  int won = 0;
  for (std::int32_t world = 1; world <= worlds; ++world) {
    const std::int32_t stages = GameDataManager::GetStageCountForWorld(world);
    for (std::int32_t number = 1; number <= stages; ++number) {
      const std::string name = GameDataManager::GetStageName(world, number);
      SCOPED_TRACE(name);
      ASSERT_TRUE(game.StepUntil([&] { return StageReady(name); }, 60 * 20))
          << "on " << (GameplayManager::currentStage ? GameplayManager::currentStage->stageData()->stageName : "no stage")
          << "\n" << game.LogLines(engine::LogType::Error);
      game.StepFrames(2);
      Tap(game, engine::Key::K);
      ASSERT_TRUE(GameplayManager::currentStage->HasPlayerPlacedConveyorBeltOnStage())
          << "the developer-solution key laid nothing";
      const std::size_t completed = game.events.Count("EvStageCompleted");
      game.StepFrames(2);
      Tap(game, engine::Key::Return);
      ASSERT_TRUE(GameplayManager::isPlaying) << "the start key started nothing\n" << game.LogLines(engine::LogType::Warning);
      Tap(game, engine::Key::F);  // fast-forward the last steps fast mode leaves
      ASSERT_TRUE(game.StepUntil([&] { return game.events.Count("EvStageCompleted") > completed; }, 60 * 60))
          << "no win; result " << static_cast<int>(GameplayManager::currentStage->activeSimulationResult());
      EXPECT_TRUE(SaveManager::GetStageCompleted(name));
      ++won;
      if (world == worlds && number == stages) break;
      GameplayManager::instance()->LoadNextLevel();
      if (number == stages) {
        // World select opens on the next world's first stage; its confirm starts it.
        auto* worldSelect = dynamic_cast<WorldSelectionManager*>(ViewManager::instance()->Controller(View::WorldSelect));
        ASSERT_NE(worldSelect, nullptr);
        ASSERT_TRUE(game.StepUntil([&] {
          return ViewManager::currentView() == View::WorldSelect && !worldSelect->viewTransitioning() &&
                 !worldSelect->loadingWorld() && DMInput::WorldSelectInputManager::hasControl;
        }, 60 * 20));
        ASSERT_EQ(GameplayManager::currentWorldNumber(), world + 1);
        ASSERT_EQ(GameplayManager::currentStageNumber(), 1);
        Tap(game, engine::Key::Return);
      }
    }
  }
  EXPECT_EQ(won, 144);
  EXPECT_TRUE(SaveManager::IsEveryStageInGameCompleted());

  // What the save tool shows of the container on disk.
  SaveManager::PushSaveData();
  game.StepFrame();
  const std::optional<std::string> file = engine::Files::ReadAll(game.dataPath() / "Dunmoor_Local_Save");
  ASSERT_TRUE(file);
  const KWB::BaseRuntimeConfig* config = KWB::BaseRuntimeConfig::Get();
  const KWB::Bytes bytes(file->begin(), file->end());
  const nlohmann::ordered_json progress =
      save_tool::Dump(bytes, config ? config->SaveSlots : KWB::BaseRuntimeConfig::BuildDefault().SaveSlots)["progress"];
  EXPECT_EQ(progress["completedLevels"].size(), 144u);
  const auto& achievements = progress["completedAchievements"];
  EXPECT_NE(std::find(achievements.begin(), achievements.end(), static_cast<int>(KWB::AchievementType::ForeverGrateful)),
            achievements.end())
      << achievements.dump();
}

}  // namespace
