// The stage tutorials of the guidance record, as the game builds them: each
// is bound to a shipped stage, its indicator's cell lies on that stage's
// board, and on that stage, loaded as the player reaches it with no belt laid
// and the factory stopped, it asks to be shown. Run over the shipped record,
// and over a tiny one whose faults it must find.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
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
#include "guidance/guidance_services.h"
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

struct TutorialStages {
  int tutorials = 0;
  std::string faults;  // a line each
};

// Boots the game, then visits the stage of every stage tutorial in the record.
TutorialStages CheckStageTutorials(SceneHarness& game) {
  TutorialStages report;
  game.LoadScene("BootNoVideo");
  if (!game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); })) {
    report.faults = "the game scene did not load\n";
    return report;
  }
  game.StepFrame();
  const GuidanceRecord record = GuidanceRecordLoader::Load();
  std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::pair<std::string, StageTutorialBase*>>> byStage;
  for (const GuidanceEntry& entry : record.entries) {
    StageTutorialBase* tutorial = TutorialOf(entry.id);
    if (!tutorial) continue;
    ++report.tutorials;
    const std::int32_t world = tutorial->worldNumber();
    const std::int32_t stageNumber = tutorial->stageNumber();
    const std::shared_ptr<StageData> stage = GameDataManager::GetStageData(world, stageNumber);
    if (!stage) {
      report.faults += entry.id + ": bound to stage " + std::to_string(world) + "-" + std::to_string(stageNumber) +
                       ", which is not shipped\n";
      continue;
    }
    if (entry.indicator && entry.indicator->cell) {
      const auto [x, y] = *entry.indicator->cell;
      if (x < 0 || y < 0 || x >= stage->boardWidth || y >= stage->boardHeight) {
        report.faults += entry.id + ": indicator cell (" + std::to_string(x) + ", " + std::to_string(y) + ") off the " +
                         std::to_string(stage->boardWidth) + " x " + std::to_string(stage->boardHeight) + " board of " +
                         stage->stageName + "\n";
      }
    }
    // Reminders wait for the player to do something first; only tutorials must show on an empty board.
    if (entry.className.find("Reminder") != std::string::npos) continue;
    byStage[{world, stageNumber}].emplace_back(entry.id, tutorial);
  }
  for (const auto& [place, tutorials] : byStage) {
    const std::string name = std::to_string(place.first) + "-" + std::to_string(place.second);
    ViewManager::instance()->GoToView(View::WorldSelect);
    game.StepSeconds(2.0);
    GameplayManager::SetCurrentWorldNumber(place.first);
    GameplayManager::SetCurrentStageNumber(place.second);
    const std::size_t loads = game.events.Count("EvStageLoaded");
    ViewManager::instance()->GoToView(View::Game);
    if (!game.StepUntil([&] { return game.events.Count("EvStageLoaded") > loads; }, 60 * 10)) {
      report.faults += "stage " + name + " did not load\n";
      continue;
    }
    game.StepSeconds(1.0);
    for (const auto& [id, tutorial] : tutorials) {
      if (!tutorial->ShouldShowNarrative()) {
        report.faults += id + ": does not ask to be shown on stage " + name + " with no belt laid\n";
      }
    }
  }
  return report;
}

TEST(ShippedStageTutorials, EachIsBoundToAShippedStageAndAsksToShowThereWithNoBeltLaid) {
  SceneHarness game;
  const TutorialStages report = CheckStageTutorials(game);
  EXPECT_TRUE(report.faults.empty()) << report.faults;
  if (report.tutorials == 0) GTEST_SKIP() << "the guidance record holds no stage tutorials yet";
}

// A stage tutorial bound where its values say, showing while they say so.
class BoundTutorial : public StageTutorialBase {
 public:
  std::int32_t world = 0;
  std::int32_t stage = 0;
  bool shows = true;
  std::int32_t worldNumber() const override { return world; }
  std::int32_t stageNumber() const override { return stage; }
  bool allowManualAdvancement() const override { return false; }

 protected:
  bool ShouldShowStageTutorial() override { return shows; }
};

constexpr const char* kRecord = R"({"narratives": [
  {"id": "sound", "class": "BoundTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "indicator": {"id": "oven", "cell": [0, 1]}, "values": {"world": 1, "stage": 2}},
  {"id": "unbound", "class": "BoundTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "values": {"world": 1, "stage": 7}},
  {"id": "off-board", "class": "BoundTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "indicator": {"id": "far", "cell": [4, 1]}, "values": {"world": 1, "stage": 2}},
  {"id": "quiet", "class": "BoundTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "values": {"world": 1, "stage": 1, "shows": false}}
]})";

TEST(StageTutorialsCheck, FindsATutorialUnboundOffTheBoardOrSilentOnItsStage) {
  NarrativeRegistry::ClassInfo info;
  info.isTutorial = true;
  info.create = [](engine::GameObject& object, const GuidanceEntry& entry, std::string&) -> NarrativeBase* {
    auto& t = object.AddComponent<BoundTutorial>();
    t.world = entry.values.value("world", 0);
    t.stage = entry.values.value("stage", 0);
    t.shows = entry.values.value("shows", true);
    return &t;
  };
  NarrativeRegistry::Register("BoundTutorial", info);
  TutorialStages report;
  {
    SceneHarness game;
    game.UseTestContent();
    const std::string stage = "WinOrder: 1; Plain\n'---\n----\nL---\n";
    game.WriteCatalogue({{{"A1", stage}, {"A2", stage}}});
    game.WriteContent("Data/Guidance.json", kRecord);
    report = CheckStageTutorials(game);
  }
  GuidanceServices::ResetForTests();
  NarrativeRegistry::Unregister("BoundTutorial");

  EXPECT_EQ(report.tutorials, 4);
  EXPECT_NE(report.faults.find("unbound: bound to stage 1-7, which is not shipped"), std::string::npos) << report.faults;
  EXPECT_NE(report.faults.find("off-board: indicator cell (4, 1) off the 3 x 4 board of A2"), std::string::npos) << report.faults;
  EXPECT_NE(report.faults.find("quiet: does not ask to be shown on stage 1-1"), std::string::npos) << report.faults;
  EXPECT_EQ(report.faults.find("sound"), std::string::npos) << report.faults;
}

}  // namespace
