/*
 * Checks that analytics events reach a JSON-lines file in the order they were sent, written by a
 * thread other than the caller's. Events are queued first, so a test calls Analytics::Flush, or
 * lets an Engine be destroyed, before it reads the file. The fixture points the persistent data
 * path at a temporary directory and puts the old path back afterwards.
 */
#include "engine/core/online_services.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

class AnalyticsEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Files::PersistentDataPath();
    Files::SetPersistentDataPath(dir_.path());
  }
  void TearDown() override {
    // Flushing comes first, so late events are written while the temporary directory is still the
    // data path.
    Analytics::Flush();
    Analytics::SetAppendForTests(nullptr);
    Files::SetPersistentDataPath(previous_);
  }
  testing_support::TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(AnalyticsEvents, AreAppendedInOrderOffTheCallingThread) {
  std::mutex mutex;
  std::vector<std::thread::id> threads;
  Analytics::SetAppendForTests([&](const std::filesystem::path& file, std::string_view text) {
    {
      // The hook runs on the writer's thread, while the vector belongs to the test.
      std::lock_guard lock(mutex);
      threads.push_back(std::this_thread::get_id());
    }
    return Files::AppendText(file, text);
  });
  for (int level = 1; level <= 3; ++level) Analytics::CustomEvent("LevelCompleted", {{"LevelNumber", level}});
  Analytics::Flush();
  EXPECT_EQ(*Files::ReadAll(dir_ / "analytics-events.jsonl"),
            "{\"event\":\"LevelCompleted\",\"parameters\":{\"LevelNumber\":1}}\n"
            "{\"event\":\"LevelCompleted\",\"parameters\":{\"LevelNumber\":2}}\n"
            "{\"event\":\"LevelCompleted\",\"parameters\":{\"LevelNumber\":3}}\n");
  ASSERT_FALSE(threads.empty());
  for (std::thread::id thread : threads) EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(AnalyticsEvents, TheEnginesShutdownWritesWhatIsQueued) {
  {
    // The inner scope ends the engine before the file is read. No Flush is called, so the shutdown
    // alone has to write the event.
    Engine engine;
    Analytics::CustomEvent("ShowHint", {{"LevelNumber", 7}});
  }
  EXPECT_EQ(*Files::ReadAll(dir_ / "analytics-events.jsonl"),
            "{\"event\":\"ShowHint\",\"parameters\":{\"LevelNumber\":7}}\n");
  // A later event starts the writer again.
  Analytics::CustomEvent("ShowHint", {{"LevelNumber", 8}});
  Analytics::Flush();
  EXPECT_NE(Files::ReadAll(dir_ / "analytics-events.jsonl")->find("\"LevelNumber\":8"), std::string::npos);
}

}  // namespace
}  // namespace engine
