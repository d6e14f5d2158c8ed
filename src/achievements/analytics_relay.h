#pragma once
// The relay of the game's one hosted analytics event, "Game Completed". One
// relay lives for the whole process (kept across scene loads); a second one
// destroys itself. It sends only when analytics is enabled on it and a write
// key and an endpoint are configured (GLAZEWORKS_ANALYTICS_WRITE_KEY and
// GLAZEWORKS_ANALYTICS_ENDPOINT, else the record "Data/AnalyticsRelayConfig");
// otherwise it says once at start that it is off, and every track only logs.
// The key travels in a request header only: never in a URL, a log line or
// the file of unsent events. Main thread; the client's sender thread does the
// sending.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "achievements/analytics_client.h"
#include "engine/core/component.h"

enum class MetaDataKeyNames : std::int32_t { Timestamp = 2 };
enum class Actions : std::int32_t { GameCompleted = 23 };

std::string ToString(Actions action);

struct AnalyticsRelayConfig {
  std::string writeKey;
  std::string eventSource;  // carried, not read
  std::int32_t flushAt = 1;
  std::int32_t flushInterval = 10;  // seconds
  std::string endpoint;

  static constexpr const char* kResource = "Data/AnalyticsRelayConfig";
  // The record, then the environment's key and endpoint over it.
  static AnalyticsRelayConfig Load(const std::string& resource = kResource);
};

// Adds the locale, the time zone and the global context to every event. The
// locale and the time zone are read when the plugin is made (the relay's
// start): the time zone's name comes from a system file.
class ContextPlugin final : public IAnalyticsPlugin {
 public:
  ContextPlugin();
  nlohmann::ordered_json Execute(nlohmann::ordered_json event) override;

 private:
  std::string locale_;
  std::string timeZone_;
};

class AnalyticsRelay : public engine::Component {
 public:
  static AnalyticsRelay* Instance();
  // "app", "device", "os" and "screen"; built at start.
  static inline nlohmann::ordered_json globalContextData = nlohmann::ordered_json::object();

  // Scene data: the configuration record and whether analytics is on.
  std::string configResource = AnalyticsRelayConfig::kResource;
  bool analyticsEnabled = false;

  AnalyticsRelayConfig config;
  std::map<MetaDataKeyNames, std::string> metaDataKeys;
  std::map<Actions, std::string> actionKeys;
  nlohmann::ordered_json globalMetaData = nlohmann::ordered_json::object();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Track(Actions name, const std::optional<nlohmann::ordered_json>& properties = std::nullopt);
  nlohmann::ordered_json ApplyGlobalMetaData(const std::optional<nlohmann::ordered_json>& properties) const;
  static void SetGlobalContextData();

  bool hasClient() const { return client_ != nullptr; }
  // Saves unsent events and stops the sender (quit).
  void StopClient();

  // The device id sent: a keyed hash of the machine id, never the id itself.
  static std::string HashedDeviceId(const std::string& machineId);

  static void ResetForTests();

 private:
  std::unique_ptr<AnalyticsClient> client_;
  bool duplicate_ = false;
};
