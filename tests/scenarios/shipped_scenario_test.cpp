// The shipped game as a new player starts it: the real catalogue, from the
// title through the intro onto stage 1-1; the stage's developer solution laid
// with the developer key K, a tap on the strip's play button, the win. The
// saved record holds MyVeryFirstDonut (0) and the donuts the run delivered,
// as many as the same stage and belts deliver in the simulation alone. The
// guidance lines met on the way are tapped on as a player taps them, and
// listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>

#include "board/stage_parser.h"
#include "board/text_resource.h"
#include "engine/core/files.h"
#include "menus/result_popups.h"
#include "platform/achievement_type.h"
#include "platform/kwb_data.h"
#include "simulation/stage_simulation.h"
#include "tests/scenarios/shipped_road.h"
#include "tools/save_report.h"

namespace scenarios {
namespace {

// What the stage and its solution deliver in the simulation alone.
int DeliveredBySolution(const std::string& stageName) {
  auto stage = StageParser::ParseLevelData(TextResource::Load("Data/Stages/" + stageName).text, stageName, 1, 1);
  auto layout = StageParser::ParseLevelData(TextResource::Load("Data/StageSolutions/" + stageName).text, stageName);
  if (!stage || !layout) return -1;
  StageSimulation simulation(stage, nullptr);
  for (const auto& belt : layout->startingConveyorBelts) {
    simulation.conveyorBeltPieces().push_back(
        std::make_shared<ConveyorBelt>(belt->orientation, belt->X(), belt->Y(), false));
  }
  simulation.ResetSimulation(true);
  for (int step = 0; step < 1000 && simulation.activeSimulationResult() == SimulationResult::None; ++step) {
    simulation.RunSimulationStep(0);
  }
  if (simulation.activeSimulationResult() != SimulationResult::Won) return -1;
  return std::accumulate(stage->startPoints.begin(), stage->startPoints.end(), 0,
                         [](int n, const auto& oven) { return n + oven->NumberOfDeliveredDonuts; });
}

TEST(ShippedScenario, StageOneOneFromTheTitleWonWithTheDeveloperKeyIsSavedWithItsAchievement) {
  ScenarioGame s;
  testing_support::SceneHarness& game = s.game;
  BootToTitle(s);
  TapTitleEntry(s, StartAreaType::Menu, "Play");
  ASSERT_TRUE(s.StepUntil(BoardTakesInput, 60 * 30)) << "the intro ends on stage 1-1";
  StageManager& stage = *GameplayManager::currentStage;
  ASSERT_EQ(stage.stageData()->stageName, "Stage_1_1");

  // The developer key reaches the board once no line holds input.
  ASSERT_TRUE(s.StepUntil(BoardHasInput, 60 * 60))
      << "the board never had input";
  s.TapKey(engine::Key::K);
  ASSERT_TRUE(stage.HasPlayerPlacedConveyorBeltOnStage()) << "the developer key laid nothing";
  ASSERT_TRUE(stage.WillResultInWin());
  s.Step(20);

  TapStripButton(s, &MouseControlsController::playButton);
  ASSERT_TRUE(GameplayManager::isPlaying);
  auto& win = *engine::SceneManager::FindFirstObjectOfType<WinPopupController>(engine::FindObjects::IncludeInactive);
  ASSERT_TRUE(s.StepUntil([&] { return win.isOpen(); }, 60 * 60))
      << "result " << static_cast<int>(stage.activeSimulationResult());
  const auto completed = game.events.Of("EvStageCompleted");
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0].fields, "finalCompletedStage=false");
  EXPECT_EQ(game.events.Count("EvStageFailed"), 0u);

  // The container on disk, read as the save tool reads it.
  const std::optional<std::string> file = s.Container();
  ASSERT_TRUE(file) << "the win wrote no container";
  const KWB::BaseRuntimeConfig* config = KWB::BaseRuntimeConfig::Get();
  const nlohmann::ordered_json progress = save_tool::Dump(
      KWB::Bytes(file->begin(), file->end()),
      config ? config->SaveSlots : KWB::BaseRuntimeConfig::BuildDefault().SaveSlots)["progress"];
  ASSERT_TRUE(progress.is_object()) << progress.dump();
  EXPECT_EQ(progress["completedLevels"], nlohmann::ordered_json::array({"Stage_1_1"}));
  const auto& achievements = progress["completedAchievements"];
  EXPECT_NE(std::find(achievements.begin(), achievements.end(),
                      static_cast<int>(KWB::AchievementType::MyVeryFirstDonut)),
            achievements.end())
      << achievements.dump();
  const int delivered = DeliveredBySolution("Stage_1_1");
  ASSERT_GT(delivered, 0);
  EXPECT_EQ(progress["totalNumberOfDonutsDelivered"], delivered) << "the title's factory and the test runs count nothing";
  EXPECT_EQ(game.LogLines(engine::LogType::Error), "");

  std::string met;
  for (const std::string& id : s.guidanceMet()) met += id + " ";
  RecordProperty("guidance", met);
  std::printf("Guidance met on 1-1: %s\n", met.c_str());
}

}  // namespace
}  // namespace scenarios
