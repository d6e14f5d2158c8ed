// The stage tutorials of the shipped guidance record, as the game builds them:
// each is bound to a shipped stage, its indicator's cell lies on that stage's
// board, and on that stage, loaded as the player reaches it with no belt laid
// and the factory stopped, it asks to be shown.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/game_data_manager.h"
#include "board/stage_data.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "guidance/guidance_record.h"
#include "guidance/stage_tutorial_base.h"
#include "tests/support/scene_harness.h"

namespace {

using testing_support::SceneHarness;

StageTutorialBase* TutorialOf(const std::string& id) {
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    for (const auto& go : engine::SceneManager::GetSceneAt(i)->objects()) {
      if (go->name() == "Narrative " + id) return go->GetComponent<StageTutorialBase>();
    }
  }
  return nullptr;
}

TEST(ShippedStageTutorials, EachIsBoundToAShippedStageAndAsksToShowThereWithNoBeltLaid) {
  SceneHarness game;
  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); })) << game.LogLines(engine::LogType::Error);
  game.StepFrame();

  const GuidanceRecord record = GuidanceRecordLoader::Load();
  std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::pair<std::string, StageTutorialBase*>>> byStage;
  for (const GuidanceEntry& entry : record.entries) {
    StageTutorialBase* tutorial = TutorialOf(entry.id);
    if (!tutorial) continue;
    SCOPED_TRACE(entry.id);
    const std::shared_ptr<StageData> stage =
        GameDataManager::GetStageData(tutorial->worldNumber(), tutorial->stageNumber());
    ASSERT_NE(stage, nullptr) << "bound to stage " << tutorial->worldNumber() << "-" << tutorial->stageNumber()
                              << ", which is not shipped";
    if (entry.indicator && entry.indicator->cell) {
      const auto [x, y] = *entry.indicator->cell;
      EXPECT_TRUE(x >= 0 && y >= 0 && x < stage->boardWidth && y < stage->boardHeight)
          << "indicator cell (" << x << ", " << y << ") off the " << stage->boardWidth << " x " << stage->boardHeight
          << " board of " << stage->stageName;
    }
    byStage[{tutorial->worldNumber(), tutorial->stageNumber()}].emplace_back(entry.id, tutorial);
  }
  if (byStage.empty()) GTEST_SKIP() << "the guidance record holds no stage tutorials yet";

  for (const auto& [place, tutorials] : byStage) {
    SCOPED_TRACE("stage " + std::to_string(place.first) + "-" + std::to_string(place.second));
    ViewManager::instance()->GoToView(View::WorldSelect);
    game.StepSeconds(2.0);
    GameplayManager::SetCurrentWorldNumber(place.first);
    GameplayManager::SetCurrentStageNumber(place.second);
    const std::size_t loads = game.events.Count("EvStageLoaded");
    ViewManager::instance()->GoToView(View::Game);
    ASSERT_TRUE(game.StepUntil([&] { return game.events.Count("EvStageLoaded") > loads; }, 60 * 10));
    game.StepSeconds(1.0);
    ASSERT_FALSE(GameplayManager::isPlaying);
    for (const auto& [id, tutorial] : tutorials) {
      EXPECT_TRUE(tutorial->ShouldShowNarrative()) << id << " does not ask to be shown on its stage with no belt laid";
    }
  }
}

}  // namespace
