#pragma once
// Shared set-up of the analytics tests: fixed machine facts, recording sinks
// that note the thread of every call, and a reset of every static between tests.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "achievements/analytics_relay.h"
#include "achievements/analytics_services.h"
#include "achievements/dunmoor_analytics.h"
#include "engine/core/application.h"
#include "engine/core/online_services.h"
#include "tests/support/fixed_system_facts.h"

namespace analytics_testing {

// FixedSystemFacts with names and a run clock a test may set.
class TestFacts final : public engine::ISystemFacts {
 public:
  testing_support::FixedSystemFacts fixed;
  std::string hostName = "host";
  std::string userName = "player";
  std::string machineId = "machine-1234";
  std::string deviceModel = "model";
  double monotonic = 0;

  std::int64_t UtcNowTicks() const override { return fixed.UtcNowTicks(); }
  double MonotonicSeconds() const override { return monotonic; }
  std::string TimeZoneName() const override { return fixed.TimeZoneName(); }
  std::string LocaleName() const override { return fixed.LocaleName(); }
  std::string HostName() const override { return hostName; }
  std::string UserName() const override { return userName; }
  std::string MachineId() const override { return machineId; }
  std::string DeviceModel() const override { return deviceModel; }
  std::string SystemName() const override { return fixed.SystemName(); }
  std::string SystemRelease() const override { return fixed.SystemRelease(); }
  float ScreenDpi() const override { return fixed.ScreenDpi(); }
};

struct FileCall {
  std::filesystem::path path;
  std::string text;
  std::thread::id thread;
};

// Kiosk files kept in memory; can be told to fail.
class RecordingFileSink final : public IKioskFileSink {
 public:
  std::atomic<bool> failFolder = false;
  std::atomic<bool> failFiles = false;

  bool CreateDirectory(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
    folders_.push_back(path);
    return !failFolder;
  }
  bool Append(const std::filesystem::path& path, std::string_view text) override {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
    if (failFiles) return false;
    appends_.push_back({path, std::string(text), std::this_thread::get_id()});
    return true;
  }
  std::vector<FileCall> appends() const {
    std::lock_guard lock(mutex_);
    return appends_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<FileCall> appends_;
  std::vector<std::filesystem::path> folders_;
  std::vector<std::thread::id> threads_;
};

struct HttpCall {
  std::string origin;
  std::string path;
  std::string writeKey;
  std::string body;
  std::thread::id thread;
};

// The relay's HTTP sender in memory; answers `accept`.
class RecordingHttpSender final : public IAnalyticsHttpSender {
 public:
  std::atomic<bool> accept = true;

  bool Post(const AnalyticsEndpoint& endpoint, const std::string& writeKey, const std::string& body,
            std::string& error) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({endpoint.Origin(), endpoint.path, writeKey, body, std::this_thread::get_id()});
    if (!accept) error = "refused by the test";
    return accept;
  }
  std::vector<HttpCall> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<HttpCall> calls_;
};

struct EngineEvent {
  std::string name;
  nlohmann::json parameters;
};

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DunmoorAnalytics::ResetForTests();
    AnalyticsRelay::ResetForTests();
    engine::Application::SetSystemFacts(facts);
    AnalyticsServices::SetEngineEventSink(
        [this](const std::string& name, const nlohmann::json& parameters) { events.push_back({name, parameters}); });
    AnalyticsServices::SetKioskFileSink(files);
  }
  void TearDown() override {
    DunmoorAnalytics::ResetForTests();
    AnalyticsRelay::ResetForTests();
    engine::Analytics::SetAppendForTests(nullptr);
    engine::Application::SetSystemFacts(nullptr);
  }

  void SetKiosk(bool isActive, bool recordAnalytics) {
    AnalyticsServices::SetKioskQuery([=] { return AnalyticsServices::KioskFlags{isActive, recordAnalytics}; });
  }
  void SetStage(std::optional<std::string> name, int world = 1, int stage = 1) {
    AnalyticsServices::SetCurrentStageQuery([=] { return AnalyticsServices::CurrentStage{name, world, stage}; });
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) DunmoorAnalytics::Update();
  }
  // The kiosk lines written so far, after the writer has stopped.
  std::vector<std::string> KioskLines() {
    DunmoorAnalytics::Stop();
    std::vector<std::string> lines;
    for (const FileCall& call : files->appends()) lines.push_back(call.text);
    return lines;
  }

  std::shared_ptr<TestFacts> facts = std::make_shared<TestFacts>();
  std::shared_ptr<RecordingFileSink> files = std::make_shared<RecordingFileSink>();
  std::vector<EngineEvent> events;
};

// Polls until the condition holds or a few seconds have passed.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Fields of a kiosk line.
inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = line.find("=+=", start);
    fields.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return fields;
    start = at + 3;
  }
}

}  // namespace analytics_testing
