// A short scripted run as the game makes it: boot places the relay, the view
// manager ticks the log every frame, a stage is played and won, the game quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "analytics_fixture.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "tests/support/temp_dir.h"

namespace {

using analytics_testing::AnalyticsTest;
using analytics_testing::Fields;

class AnalyticsScenario : public AnalyticsTest {
 protected:
  void SetUp() override {
    AnalyticsTest::SetUp();
    AnalyticsServices::SetKioskFileSink(nullptr);
    AnalyticsServices::SetEngineEventSink(nullptr);
    previousDirectory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    previousData_ = engine::Files::PersistentDataPath();
    engine::Files::SetPersistentDataPath(dir_ / "data");
  }
  void TearDown() override {
    AnalyticsTest::TearDown();
    std::filesystem::current_path(previousDirectory_);
    engine::Files::SetPersistentDataPath(previousData_);
  }

  void Frames(engine::Engine& engine, int count) {
    for (int i = 0; i < count; ++i) {
      engine.StepFrame();
      DunmoorAnalytics::Update();
    }
  }

  // Boot, one stage laid and won, quit.
  void PlayAndQuit() {
    engine::Engine engine;
    engine::Scene& boot = engine::SceneManager::CreateScene("Boot");
    boot.CreateGameObject("AnalyticsRelay").AddComponent<AnalyticsRelay>().analyticsEnabled = true;
    Frames(engine, 1);
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ApplicationStarted);
    SetStage("Stage 1-3", 1, 3);
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);
    Frames(engine, 10);
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "2,0,Up");
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddTrailingConveyorBelt, "2,1,Right");
    Frames(engine, 5);
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::RotateConveyorBelt, "2,1,Up");
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
    Frames(engine, 20);
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::LevelCompleted);
    Frames(engine, 3);
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ApplicationClosed);
    DunmoorAnalytics::Stop();
  }

  testing_support::TempDir dir_;
  std::filesystem::path previousDirectory_;
  std::filesystem::path previousData_;
};

TEST_F(AnalyticsScenario, TheKioskRunLeavesOneFilePerPostedEntryInOrder) {
  SetKiosk(true, true);
  engine::LogCapture log;
  PlayAndQuit();

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "Analytics")) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  const std::vector<std::string> reasons = {"ApplicationStarted", "CreateStage", "StartSimulation", "LevelCompleted",
                                            "ApplicationClosed"};
  ASSERT_EQ(files.size(), reasons.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_TRUE(std::regex_match(files[i].filename().string(), std::regex("[0-9]+\\.txt")));
    std::string line = *engine::Files::ReadAll(files[i]);
    std::vector<std::string> fields = Fields(line);
    ASSERT_EQ(fields.size(), 6u) << line;
    EXPECT_EQ(fields[0], "3");
    EXPECT_EQ(fields[1], "host/player");
    EXPECT_EQ(fields[3], reasons[i]);
    EXPECT_EQ(fields[5] + ".txt", files[i].filename().string());
  }
  EXPECT_EQ(Fields(*engine::Files::ReadAll(files[2]))[4], "C,2,0,U,10;T,2,1,R,11;R,2,1,U,16");
  EXPECT_EQ(Fields(*engine::Files::ReadAll(files[4]))[4], "00:00:00");
  EXPECT_FALSE(engine::Files::Exists(dir_ / "data" / "analytics-events.jsonl"));
  EXPECT_EQ(std::count_if(log.entries().begin(), log.entries().end(),
                          [](const engine::LogEntry& e) { return e.message.find("relay is off") != std::string::npos; }),
            1);
}

TEST_F(AnalyticsScenario, OutsideTheKioskOnlyEngineEventsAreWritten) {
  PlayAndQuit();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Analytics"));
  std::optional<std::string> events = engine::Files::ReadAll(dir_ / "data" / "analytics-events.jsonl");
  ASSERT_TRUE(events.has_value());
  EXPECT_EQ(*events,
            "{\"event\":\"CreateStage\",\"parameters\":{\"LevelNumber\":3}}\n"
            "{\"event\":\"LevelCompleted\",\"parameters\":{\"LevelNumber\":3}}\n");
}

}  // namespace
