// The main thread never touches files or the network: every file and HTTP
// call of a posted entry and of a relay track happens on another thread.
#include <gtest/gtest.h>

#include <set>

#include "analytics_fixture.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "tests/support/temp_dir.h"

namespace {

using analytics_testing::AnalyticsTest;
using analytics_testing::RecordingHttpSender;

class ThreadRecorder {
 public:
  void Note() {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::thread::id> threads_;
};

TEST_F(AnalyticsTest, NoFileOrNetworkCallHappensOnTheCallingThread) {
  const std::thread::id main = std::this_thread::get_id();
  testing_support::TempDir dir;
  std::filesystem::path previousData = engine::Files::PersistentDataPath();
  engine::Files::SetPersistentDataPath(dir.path());

  ThreadRecorder engineAppends;
  AnalyticsServices::SetEngineEventSink(nullptr);  // the engine's own analytics call
  engine::Analytics::SetAppendForTests([&](const std::filesystem::path&, std::string_view) {
    engineAppends.Note();
    return true;
  });
  ThreadRecorder unsentFileWrites;
  engine::Files::SetFaultHookForTests([&](engine::WriteStep step) {
    if (step == engine::WriteStep::Open) unsentFileWrites.Note();
    return false;
  });
  auto http = std::make_shared<RecordingHttpSender>();
  AnalyticsServices::SetHttpSender(http);

  {
    engine::Engine engine;
    engine::Scene& scene = engine::SceneManager::CreateScene("Boot");
    AnalyticsRelay& relay = scene.CreateGameObject("AnalyticsRelay").AddComponent<AnalyticsRelay>();
    relay.analyticsEnabled = true;
    relay.config.writeKey = "key";
    relay.config.endpoint = "https://analytics.example/v1/batch";
    engine.StepFrame();
    ASSERT_TRUE(relay.hasClient());

    SetStage("Stage 1-1");
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);     // engine event
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ShowHint);        // engine event
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::GameCompleted);   // relay
    SetKiosk(true, true);
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);  // kiosk file
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::LevelCompleted);   // kiosk file
    ASSERT_TRUE(analytics_testing::WaitUntil([&] { return !http->calls().empty(); }));
    DunmoorAnalytics::Stop();
  }
  engine::Files::SetFaultHookForTests(nullptr);
  engine::Files::SetPersistentDataPath(previousData);

  std::vector<std::thread::id> calls = files->threads();
  EXPECT_EQ(files->appends().size(), 2u);
  std::vector<std::thread::id> engineCalls = engineAppends.threads();
  EXPECT_FALSE(engineCalls.empty());
  calls.insert(calls.end(), engineCalls.begin(), engineCalls.end());
  std::vector<std::thread::id> fileWrites = unsentFileWrites.threads();
  EXPECT_FALSE(fileWrites.empty());
  calls.insert(calls.end(), fileWrites.begin(), fileWrites.end());
  for (const analytics_testing::HttpCall& call : http->calls()) calls.push_back(call.thread);
  for (std::thread::id thread : calls) EXPECT_NE(thread, main);
}

}  // namespace
