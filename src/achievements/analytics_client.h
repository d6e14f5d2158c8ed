#pragma once
// Our small client for the hosted analytics service. Track runs the plugins
// and queues the event on the calling (main) thread and returns; one sender
// thread does all file and network work: it sends the queue as one JSON array
// per request when `flushAt` events are waiting or every `flushInterval`
// seconds, and keeps unsent events in a file (written atomically) so they are
// sent on a later flush or a later run. An event that fails to send stays
// queued; after a failure the sender waits for the next interval.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "achievements/analytics_services.h"

// Runs on every event before it is queued (main thread).
class IAnalyticsPlugin {
 public:
  virtual ~IAnalyticsPlugin() = default;
  virtual nlohmann::ordered_json Execute(nlohmann::ordered_json event) = 0;
};

struct AnalyticsClientConfig {
  std::string writeKey;
  AnalyticsEndpoint endpoint;
  int flushAt = 1;
  int flushInterval = 10;  // seconds
  std::filesystem::path unsentEventsFile;
};

class AnalyticsClient {
 public:
  AnalyticsClient(AnalyticsClientConfig config, std::shared_ptr<IAnalyticsHttpSender> sender);
  ~AnalyticsClient();
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  void Add(std::shared_ptr<IAnalyticsPlugin> plugin);
  // Main thread; starts the sender again after Stop.
  void Track(const std::string& event, const nlohmann::ordered_json& properties);
  // Saves what is unsent and joins the sender thread.
  void Stop();

 private:
  void StartSender();
  void Run();
  void Save(const std::vector<nlohmann::ordered_json>& events);

  AnalyticsClientConfig config_;
  std::shared_ptr<IAnalyticsHttpSender> sender_;
  std::vector<std::shared_ptr<IAnalyticsPlugin>> plugins_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<nlohmann::ordered_json> queue_;  // shared: only under mutex_
  bool stop_ = false;                          // shared: only under mutex_
  std::thread thread_;
  // The sender thread's own.
  bool loaded_ = false;
  bool failureWarned_ = false;
};
