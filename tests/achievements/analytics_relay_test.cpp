#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <locale>

#include "achievements/analytics_http_sender.h"
#include "achievements/analytics_time_text.h"
#include "analytics_fixture.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "local_server.h"
#include "tests/support/temp_dir.h"

namespace {

using analytics_testing::AnalyticsTest;
using LocalServer = analytics_testing::LocalServer<>;
using analytics_testing::RecordingHttpSender;
using nlohmann::ordered_json;

constexpr const char* kKey = "test-write-key-5f3a";

class RelayTest : public AnalyticsTest {
 protected:
  void SetUp() override {
    AnalyticsTest::SetUp();
    previousData_ = engine::Files::PersistentDataPath();
    engine::Files::SetPersistentDataPath(data_ / "data");
    engine::Application::SetInfo({"Glazeworks", "1.2.3", "glazeworks"});
  }
  void TearDown() override {
    AnalyticsTest::TearDown();
    engine::Files::SetPersistentDataPath(previousData_);
    engine::Application::SetInfo({});
  }

  // A relay as a boot scene places it, started on the next frame.
  AnalyticsRelay& PlaceRelay(bool enabled, std::string key, std::string endpoint, int flushInterval = 10) {
    engine::GameObject& object = scene_.CreateGameObject("AnalyticsRelay");
    AnalyticsRelay& relay = object.AddComponent<AnalyticsRelay>();
    relay.analyticsEnabled = enabled;
    relay.config.writeKey = std::move(key);
    relay.config.endpoint = std::move(endpoint);
    relay.config.flushInterval = flushInterval;
    engine_.StepFrame();
    return relay;
  }

  std::filesystem::path UnsentFile() const { return data_ / "data" / "analytics-unsent-events.json"; }

  // Every file under the test's folders that holds the text.
  std::vector<std::filesystem::path> FilesHolding(const std::string& text) const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data_.path())) {
      if (!entry.is_regular_file()) continue;
      if (engine::Files::ReadAll(entry.path())->find(text) != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }

  testing_support::TempDir data_;
  std::filesystem::path previousData_;
  engine::Engine engine_;
  engine::Scene& scene_ = engine::SceneManager::CreateScene("Boot");
};

TEST_F(RelayTest, GameCompletedCarriesOnlyTheTimestamp) {
  auto sender = std::make_shared<RecordingHttpSender>();
  AnalyticsServices::SetHttpSender(sender);
  AnalyticsRelay& relay = PlaceRelay(true, kKey, "https://analytics.example/v1/batch");
  ASSERT_TRUE(relay.hasClient());
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::GameCompleted);
  ASSERT_TRUE(analytics_testing::WaitUntil([&] { return !sender->calls().empty(); }));
  relay.StopClient();
  ASSERT_EQ(sender->calls().size(), 1u);
  ordered_json batch = ordered_json::parse(sender->calls()[0].body);
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0]["event"], "Game Completed");
  ASSERT_EQ(batch[0]["properties"].size(), 1u);
  EXPECT_EQ(batch[0]["properties"]["timestamp"], FormatLocalTimestamp(facts->fixed.ticks));
}

TEST_F(RelayTest, GlobalsFollowTheGivenPropertiesAndTheTimestampComesLast) {
  AnalyticsRelay& relay = PlaceRelay(false, "", "");
  relay.globalMetaData = {{"a", 9}, {"c", 3}};
  ordered_json p = relay.ApplyGlobalMetaData(ordered_json{{"b", 1}, {"a", 2}});
  std::vector<std::string> names;
  for (const auto& [name, value] : p.items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "c", "timestamp"}));
  EXPECT_EQ(p["a"], 2);
}

TEST_F(RelayTest, DisabledOnlyLogsOffAtStartAndEachTrack) {
  engine::LogCapture log;
  AnalyticsRelay& relay = PlaceRelay(false, kKey, "https://analytics.example/v1/batch");
  relay.Track(Actions::GameCompleted);
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_NE(log.entries()[0].message.find("The analytics relay is off"), std::string::npos);
  EXPECT_EQ(log.entries()[1].message,
            "Analytics disabled - Attempted to fire AnalyticsRelay.Track() with name: GameCompleted and properties: "
            "{\"timestamp\":\"" + FormatLocalTimestamp(facts->fixed.ticks) + "\"}");
}

TEST_F(RelayTest, WithoutAKeyTheRelayIsOffAndSaysSoOnce) {
  engine::LogCapture log;
  AnalyticsRelay& relay = PlaceRelay(true, "", "https://analytics.example/v1/batch");
  engine_.StepFrames(3);
  EXPECT_FALSE(relay.hasClient());
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "The analytics relay is off: no write key"));
}

TEST_F(RelayTest, TheShippedRecordLeavesTheRelayOff) {
  AnalyticsRelayConfig config = AnalyticsRelayConfig::Load();
  EXPECT_EQ(config.writeKey, "");
  EXPECT_EQ(config.endpoint, "");
  EXPECT_EQ(config.flushAt, 1);
  EXPECT_EQ(config.flushInterval, 10);
}

TEST_F(RelayTest, TheEnvironmentSetsKeyAndEndpoint) {
  setenv("GLAZEWORKS_ANALYTICS_WRITE_KEY", kKey, 1);
  setenv("GLAZEWORKS_ANALYTICS_ENDPOINT", "https://analytics.example/v1/batch", 1);
  AnalyticsRelayConfig config = AnalyticsRelayConfig::Load();
  unsetenv("GLAZEWORKS_ANALYTICS_WRITE_KEY");
  unsetenv("GLAZEWORKS_ANALYTICS_ENDPOINT");
  EXPECT_EQ(config.writeKey, kKey);
  EXPECT_EQ(config.endpoint, "https://analytics.example/v1/batch");
}

TEST_F(RelayTest, ALoopbackServerGetsTheEventArrayWithContextAndTheKeyInAHeaderOnly) {
  LocalServer server;
  server.Listen();
  engine::LogCapture log;
  AnalyticsRelay& relay = PlaceRelay(true, kKey, server.Endpoint());
  ASSERT_TRUE(relay.hasClient());
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::GameCompleted);
  auto received = server.WaitFor(1);
  relay.StopClient();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].path, "/v1/batch");
  EXPECT_EQ(received[0].authorization, std::string("Bearer ") + kKey);
  EXPECT_EQ(received[0].body.find(kKey), std::string::npos);
  ordered_json batch = ordered_json::parse(received[0].body);
  ASSERT_TRUE(batch.is_array());
  ASSERT_EQ(batch.size(), 1u);
  const ordered_json& context = batch[0]["context"];
  EXPECT_EQ(context["locale"], "C");
  EXPECT_EQ(context["timezone"], "UTC");
  EXPECT_EQ(context["app"], (ordered_json{{"name", "Glazeworks"}, {"namespace", "glazeworks"}, {"version", "1.2.3"}}));
  EXPECT_EQ(context["device"]["id"], AnalyticsRelay::HashedDeviceId("machine-1234"));
  EXPECT_EQ(context["device"]["name"], "model");
  EXPECT_EQ(context["device"]["type"], "android");
  EXPECT_EQ(context["os"]["name"], "Linux 6");
  EXPECT_TRUE(context["screen"]["width"].is_number_integer());
  EXPECT_TRUE(context["screen"]["density"].is_number_float());
  for (const engine::LogEntry& entry : log.entries()) EXPECT_EQ(entry.message.find(kKey), std::string::npos);
  EXPECT_TRUE(FilesHolding(kKey).empty());
}

TEST_F(RelayTest, AnEventSentWhileTheServerIsDownArrivesWhenItIsBack) {
  LocalServer server;  // bound, not yet answering
  engine::LogCapture log;
  AnalyticsRelay& relay = PlaceRelay(true, kKey, server.Endpoint(), 1);
  relay.Track(Actions::GameCompleted);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server.Listen();
  auto received = server.WaitFor(1);
  relay.StopClient();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(ordered_json::parse(received[0].body)[0]["event"], "Game Completed");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "stay queued"));
  EXPECT_FALSE(std::filesystem::exists(UnsentFile()));
}

TEST_F(RelayTest, AnUnsentEventIsSentByTheNextRunOfTheClient) {
  LocalServer server;
  AnalyticsClientConfig config;
  config.writeKey = kKey;
  config.endpoint = *AnalyticsEndpoint::Parse(server.Endpoint());
  config.unsentEventsFile = UnsentFile();
  {
    AnalyticsClient first(config, std::make_shared<HttplibSender>());
    first.Track("Game Completed", {{"timestamp", "then"}});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_TRUE(std::filesystem::exists(UnsentFile()));
  EXPECT_TRUE(FilesHolding(kKey).empty());
  server.Listen();
  AnalyticsClient second(config, std::make_shared<HttplibSender>());
  auto received = server.WaitFor(1);
  second.Stop();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(ordered_json::parse(received[0].body)[0]["properties"]["timestamp"], "then");
  EXPECT_FALSE(std::filesystem::exists(UnsentFile()));
}

// The real sender, counting its attempts.
class CountingSender final : public IAnalyticsHttpSender {
 public:
  bool Post(const AnalyticsEndpoint& endpoint, const std::string& writeKey, const std::string& body,
            std::string& error) override {
    bool sent = real_.Post(endpoint, writeKey, body, error);
    ++attempts;
    return sent;
  }
  std::atomic<int> attempts = 0;

 private:
  HttplibSender real_;
};

TEST_F(RelayTest, AnHttpsServerWithAnUntrustedCertificateGetsNothing) {
  analytics_testing::SelfSignedCertificate certificate;
  analytics_testing::LocalServer<httplib::SSLServer> server(certificate.cert, certificate.key);
  server.Listen();
  auto sender = std::make_shared<CountingSender>();
  AnalyticsServices::SetHttpSender(sender);
  engine::LogCapture log;
  AnalyticsRelay& relay = PlaceRelay(true, kKey, server.Endpoint("https"));
  ASSERT_TRUE(relay.hasClient());
  relay.Track(Actions::GameCompleted);
  ASSERT_TRUE(analytics_testing::WaitUntil([&] { return sender->attempts > 0; }));
  relay.StopClient();
  EXPECT_TRUE(server.WaitFor(1, std::chrono::milliseconds(0)).empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "they stay queued: SSLServerVerification"));
  EXPECT_TRUE(std::filesystem::exists(UnsentFile()));
}

TEST_F(RelayTest, ARemotePlainHttpEndpointLeavesTheRelayOff) {
  engine::LogCapture log;
  AnalyticsRelay& relay = PlaceRelay(true, kKey, "http://analytics.example/v1/batch");
  EXPECT_FALSE(relay.hasClient());
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "The analytics relay is off"));
}

TEST(AnalyticsEndpointTest, OnlyHttpsOrLoopbackHttp) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://analytics.example/v1/batch", true},
      {"https://analytics.example:8443", true},
      {"http://127.0.0.1:8080/v1/batch", true},
      {"http://localhost/x", true},
      {"http://[::1]:9000/x", true},
      {"http://analytics.example/v1/batch", false},
      {"http://10.0.0.1/x", false},
      {"http://127.0.0.1.example/x", false},
      {"http://127.0.0.1@analytics.example/x", false},
      {"https://user:pass@analytics.example/x", false},
      {"https://analytics.example/x?key=1", false},
      {"ftp://analytics.example/x", false},
      {"https://analytics.example:99999/x", false},
      {"analytics.example", false},
      {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(AnalyticsEndpoint::Parse(text).has_value(), valid) << text;
}

TEST_F(RelayTest, ASecondRelayDestroysItselfAndTheFirstKeepsItsClient) {
  AnalyticsServices::SetHttpSender(std::make_shared<RecordingHttpSender>());
  AnalyticsRelay& first = PlaceRelay(true, kKey, "https://analytics.example/v1/batch");
  engine::GameObject& other = scene_.CreateGameObject("AnalyticsRelay (2)");
  other.AddComponent<AnalyticsRelay>().analyticsEnabled = true;
  engine_.StepFrames(2);
  EXPECT_EQ(other.GetComponent<AnalyticsRelay>(), nullptr);
  EXPECT_EQ(AnalyticsRelay::Instance(), &first);
  EXPECT_TRUE(first.hasClient());
}

TEST_F(RelayTest, TheContextPluginAddsLocaleTimeZoneAndTheGlobalContext) {
  facts->fixed.locale = "en_GB";
  AnalyticsRelay::SetGlobalContextData();
  ContextPlugin plugin;
  ordered_json event = plugin.Execute({{"event", "Game Completed"}, {"context", {{"library", "ours"}}}});
  const ordered_json& context = event["context"];
  std::vector<std::string> names;
  for (const auto& [name, value] : context.items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"library", "locale", "timezone", "app", "device", "os", "screen"}));
  EXPECT_EQ(context["locale"], "en-GB");
  EXPECT_EQ(context["device"]["model"], "model");
  EXPECT_EQ(event["event"], "Game Completed");
}

TEST(DeviceId, IsAKeyedHashOfTheMachineId) {
  std::string id = AnalyticsRelay::HashedDeviceId("machine-1234");
  EXPECT_EQ(id.size(), 64u);
  EXPECT_EQ(id.find("machine"), std::string::npos);
  EXPECT_EQ(id, AnalyticsRelay::HashedDeviceId("machine-1234"));
  EXPECT_NE(id, AnalyticsRelay::HashedDeviceId("machine-1235"));
}

TEST(LocalTimestamp, AMissingLocaleFallsBackToTheCFormAndLeavesTheProcessLocale) {
  setenv("TZ", "UTC", 1);
  tzset();
  std::string processLocale = std::setlocale(LC_ALL, nullptr);
  std::string globalLocale = std::locale().name();
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  // 2026-01-01 00:00 UTC.
  std::string text = FormatLocalTimestamp(639'028'224'000'000'000);
  unsetenv("LC_ALL");
  EXPECT_EQ(text, "01/01/26 00:00:00");
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), processLocale);
  EXPECT_EQ(std::locale().name(), globalLocale);
}

}  // namespace
