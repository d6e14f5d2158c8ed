// The achievements over the real save manager and platform facade: the
// simulation's reporter, the pending-unlock push of the quit step and a
// shipped stage won and saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <numeric>

#include "achievement_fixture.h"
#include "achievements/game_simulation_reporter.h"
#include "board/game_data_manager.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "platform/kwb_data.h"
#include "tests/save/save_fixture.h"
#include "tests/simulation/simulation_fixture.h"
#include "tools/save_report.h"

namespace achievement_test {
namespace {

using KWB::SaveTest;

// The progress record in the save file, read with the save tool's reader; null when there is no file.
nlohmann::ordered_json ProgressInFile(const std::optional<KWB::Bytes>& file) {
  if (!file) return nullptr;
  // The file has to be read with the slot layout it was written with: the active configuration's
  // if there is one, else the default.
  const KWB::BaseRuntimeConfig* config = KWB::BaseRuntimeConfig::Get();
  return save_tool::Dump(*file, config ? config->SaveSlots : KWB::BaseRuntimeConfig::BuildDefault().SaveSlots)["progress"];
}

// Passes every report on to the real reporter and counts the deliveries.
class CountingReporter final : public ISimulationReporter {
 public:
  std::int32_t IncrementNumberOfDonutsDelivered() override { return real.IncrementNumberOfDonutsDelivered(); }
  void OnDonutDelivered(const StageSimulation& s, const StageData& d, const Donut& donut, std::int32_t total) override {
    // Counts the deliveries reported by the simulation, whether or not the real reporter adds them
    // to the saved total. That keeps the loops below independent of the code they check.
    ++deliveries;
    real.OnDonutDelivered(s, d, donut, total);
  }
  void UnlockAchievement(std::int32_t a) override { real.UnlockAchievement(a); }

  GameSimulationReporter real;
  int deliveries = 0;
};

class AchievementSaveTest : public SaveTest {
 protected:
  // Installs no recording services, so the rules act on the real save manager and platform. A test
  // that does install its own is undone by the destructor.
  AchievementSaveTest() { AchievementManager::ResetForTests(); }
  ~AchievementSaveTest() override {
    AchievementManager::ResetForTests();
    AchievementManager::SetServices(nullptr);
  }

  nlohmann::ordered_json Stored() { return ProgressInFile(ReadSaveFile()); }

  // A belt between an oven and an exit: one delivery a step once the first donut arrives.
  std::unique_ptr<StageSimulation> Line(std::shared_ptr<ISimulationReporter> reporter, std::int32_t world) {
    auto simulation = simtest::Make("'I\"\n", {}, std::move(reporter));
    // The world number decides whether deliveries count, with 0 for the title, so it is set before
    // the run begins.
    simulation->stageData()->worldNumber = world;
    simulation->ResetSimulation(true);
    return simulation;
  }
};

TEST_F(AchievementSaveTest, DeliveriesOfARealRunRaiseTheSavedTotal) {
  Boot();
  auto reporter = std::make_shared<CountingReporter>();
  auto simulation = Line(reporter, 1);
  int steps = 0;
  // The limit of 20 steps ends the loop if nothing is ever delivered, and the assertion after it
  // then reports the failure.
  while (reporter->deliveries < 3 && steps < 20) {
    simulation->RunSimulationStep(0);
    ++steps;
  }
  ASSERT_EQ(reporter->deliveries, 3);
  SaveManager::PushSaveData();
  EXPECT_EQ(Stored()["totalNumberOfDonutsDelivered"], 3);

  // The same run silenced (the parade, the title's pre-warm), and on the title's world.
  for (bool silenced : {true, false}) {
    // Each pass has a single reason not to count: world 1 but silenced, then world 0 but not
    // silenced. Both run as many steps as the first run needed for three deliveries, so a counted
    // delivery would raise the total above 3.
    auto quiet = Line(std::make_shared<GameSimulationReporter>(), silenced ? 1 : 0);
    quiet->SetReportingSilenced(silenced);
    for (int i = 0; i < steps; ++i) quiet->RunSimulationStep(0);
  }
  SaveManager::PushSaveData();
  EXPECT_EQ(Stored()["totalNumberOfDonutsDelivered"], 3);
}

TEST_F(AchievementSaveTest, TheReporterPassesTheNewTotalToTheRules) {
  Boot();
  auto services = std::make_shared<RecordingServices>();
  AchievementManager::SetServices(services);
  // 47 in advance plus 3 real deliveries make 50, the first total that reports milestones. Totals
  // 48 and 49 stay silent, so there are 5 progress calls, the first at 50 / 10 = 5%.
  for (int i = 0; i < 47; ++i) SaveManager::IncrementNumberOfDonutsDelivered();
  auto reporter = std::make_shared<CountingReporter>();
  auto simulation = Line(reporter, 1);
  for (int steps = 0; reporter->deliveries < 3 && steps < 20; ++steps) simulation->RunSimulationStep(0);
  ASSERT_EQ(services->Count("progress"), 5u);
  EXPECT_EQ(services->calls[0].achievement, AchievementType::TheOfficeFavorite);
  EXPECT_FLOAT_EQ(services->calls[0].percentage, 5.0f);
}

TEST_F(AchievementSaveTest, TheSimulationsOwnUnlocksReachTheRecord) {
  Boot();
  engine::LogCapture log;
  GameSimulationReporter reporter;
  reporter.UnlockAchievement(SimulationAchievements::Clockwork);
  // 78 is one past the last valid number: it logs the single warning and leaves no entry in the
  // saved list, while Clockwork is stored as 77.
  reporter.UnlockAchievement(78);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
  EXPECT_TRUE(KWB::ConsoleHelper::achievementUnlockCache[77]);
  SaveManager::PushSaveData();
  EXPECT_EQ(Stored()["completedAchievements"], nlohmann::ordered_json::array({77}));
}

TEST_F(AchievementSaveTest, TheQuitStepWritesAPendingUnlock) {
  Boot();
  // Starting up has written no file, so the one read below must come from the pushes in this test.
  ASSERT_FALSE(ReadSaveFile());
  AchievementManager::UnlockAchievement(AchievementType::Lonely);
  AchievementManager::UnlockAchievement(AchievementType::Lonely);
  EXPECT_TRUE(KWB::ConsoleHelper::achievementUnlockCache[66]);
  // Two unlocks of the same achievement leave one entry in the file.
  SaveManager::PushIfUnlockPending();
  EXPECT_EQ(Stored()["completedAchievements"], nlohmann::ordered_json::array({66}));

  // Nothing pending: no write, not even for a repeated unlock or one an ordinary save wrote.
  std::filesystem::remove(SaveFile());
  SaveManager::PushIfUnlockPending();
  AchievementManager::UnlockAchievement(AchievementType::Lonely);
  SaveManager::PushIfUnlockPending();
  EXPECT_FALSE(ReadSaveFile());
  AchievementManager::UnlockAchievement(AchievementType::Zoooom);
  // An ordinary save writes the new unlock too and clears the pending mark, so the quit step after
  // it has nothing to do.
  SaveManager::PushSaveData();
  std::filesystem::remove(SaveFile());
  SaveManager::PushIfUnlockPending();
  EXPECT_FALSE(ReadSaveFile());
}

TEST_F(AchievementSaveTest, TheKioskBlockWinsOverAPendingUnlock) {
  Boot();
  bool blocked = true;
  // The query holds blocked by reference, so changing the variable later changes the answer
  // without setting a new query.
  SaveServices::SetBlockSavingQuery([&] { return blocked; });
  AchievementManager::UnlockAchievement(AchievementType::MaybeLater);
  // Neither kind of push may write while saving is blocked, and neither may clear the pending
  // mark. If one did, the unlock would be missing from the push made after the block is lifted.
  SaveManager::PushIfUnlockPending();
  SaveManager::PushSaveData();
  EXPECT_FALSE(ReadSaveFile());
  // Still pending once saving is allowed again.
  blocked = false;
  SaveManager::PushIfUnlockPending();
  EXPECT_EQ(Stored()["completedAchievements"], nlohmann::ordered_json::array({63}));
}

TEST_F(AchievementSaveTest, TheDefaultClockIsTheEnginesRealTime) {
  // 8 frames of 0.25 seconds make 2 seconds of real time. The check against 1.9 keeps the
  // comparison from passing with both clocks at zero.
  engine.StepFrames(8, 0.25);
  AchievementManager::OnUpdate();
  EXPECT_DOUBLE_EQ(AchievementManager::state().unpausedRealtime, engine::Time::realtimeSinceStartup());
  EXPECT_GT(AchievementManager::state().unpausedRealtime, 1.9);
}

TEST_F(AchievementSaveTest, ACatalogueOfAnotherShapeLogsOneErrorAndTheRulesRunOn) {
  Boot();
  auto simulation = Line(nullptr, 1);
  engine::LogCapture log;
  AchievementManager::OnCompletedStage(*simulation, *simulation->stageData(), 1, 1, 1, 1, false);
  // The second completion meets the same mismatch but logs nothing new, and the stage's
  // achievement, number 0, is still saved, once.
  AchievementManager::OnCompletedStage(*simulation, *simulation->stageData(), 1, 1, 1, 1, false);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "2 worlds"));
  SaveManager::PushSaveData();
  EXPECT_EQ(Stored()["completedAchievements"], nlohmann::ordered_json::array({0}));
}

// The shipped catalogue and content, over a temporary data folder.
class ShippedStage : public KWB::PlatformTest {
 protected:
  ShippedStage() {
    // The facts are replaced before anything is cleaned and given back after the last cleaning, so
    // both cleanings run with the test's own in place.
    engine::Application::SetSystemFacts(std::make_shared<testing_support::FixedSystemFacts>());
    Clean();
  }
  ~ShippedStage() override {
    Clean();
    engine::Application::SetSystemFacts(nullptr);
  }
  // These are statics shared by the whole test program. Clearing them before and after the test
  // keeps other tests' state out of it and its own state out of theirs.
  void Clean() {
    KWB::PlayerPrefsWrapper::ResetForTests();
    SaveManager::ResetForTests();
    SaveServices::SetBlockSavingQuery({});
    SaveServices::SetAnalyticsWriter({});
    GameDataManager::ResetForTests();
    AchievementManager::ResetForTests();
    AchievementManager::SetServices(nullptr);
  }
  void Boot() {
    // The cleaning has dropped earlier set-up, so slot, save hook and saving flag are set again
    // before the game start is announced.
    KWB::PlayerPrefsWrapper::saveSlot = KWB::BaseGameOperations::PLAYER_PREFS_SLOT_REF;
    SaveManager::InstallPlatformHook();
    KWB::ConsoleHelper::AllowSavingGame = false;
    KWB::ConsoleHelper::OnGameStart(std::make_shared<KWB::GameOperations>());
  }
};

TEST_F(ShippedStage, TheFirstStageWonWithItsSolutionIsSavedWithItsAchievement) {
  const char* keep = std::getenv("GLAZE_SCENARIO_SAVE_DIR");
  // Removes the copy of an earlier run first, so that a run failing halfway leaves no old file for
  // the next step to read.
  if (keep && *keep) std::filesystem::remove(std::filesystem::path(keep) / "Dunmoor_Local_Save");
  Boot();
  std::shared_ptr<StageData> stage = GameDataManager::GetStageData(1, 1);
  ASSERT_TRUE(stage);
  ASSERT_EQ(stage->stageName, "Stage_1_1");
  const std::string solution = engine::Resources::LoadText("Data/StageSolutions/Stage_1_1");
  ASSERT_FALSE(solution.empty());

  StageSimulation simulation(stage, std::make_shared<GameSimulationReporter>());
  AchievementManager::OnConveyorsChanged(Kind::CreateStage);
  simtest::LayBelts(simulation, solution);
  simulation.ResetSimulation(true);
  // A negative return means no result was reached. The belts have to be laid and the simulation
  // reset before this run.
  ASSERT_GE(simtest::RunUntilResult(simulation), 0);
  ASSERT_EQ(simulation.activeSimulationResult(), SimulationResult::Won);
  const int delivered = std::accumulate(stage->startPoints.begin(), stage->startPoints.end(), 0,
                                        [](int n, const auto& oven) { return n + oven->NumberOfDeliveredDonuts; });
  // Without this, a run that delivered nothing would match a saved total of 0 and prove nothing.
  ASSERT_GT(delivered, 0);

  // The gameplay controller's completion.
  SaveManager::SetStageCompleted(*stage, simulation);
  AchievementManager::OnCompletedStage(simulation, *stage, 1, 1, SaveManager::NumberOfStagesCompletedInWorld(1),
                                       SaveManager::NumberOfStagesCompletedInGame(),
                                       SaveManager::IsEveryStageInGameCompleted());
  SaveManager::PushSaveData();

  const nlohmann::ordered_json progress = ProgressInFile(ReadSaveFile());
  ASSERT_FALSE(progress.is_null());
  const auto& achievements = progress["completedAchievements"];
  // Looks for 0 among the achievements instead of comparing the whole list, since winning may earn
  // others as well, such as those for step count.
  EXPECT_NE(std::find(achievements.begin(), achievements.end(), 0), achievements.end()) << achievements.dump();
  EXPECT_EQ(progress["totalNumberOfDonutsDelivered"], delivered);
  EXPECT_EQ(progress["completedLevels"], nlohmann::ordered_json::array({"Stage_1_1"}));

  // For the save tool's own run over the file (a CTest step after this one).
  if (keep && *keep) {
    // copy_file does not create missing folders, so the target folder is made first.
    std::filesystem::create_directories(keep);
    std::filesystem::copy_file(SaveFile(), std::filesystem::path(keep) / "Dunmoor_Local_Save",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace achievement_test
