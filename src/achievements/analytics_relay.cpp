/*
 * Sets up analytics for the game and turns game actions into events. Awake keeps one instance
 * across scenes and loads the configuration; Start checks it, fills the shared context and creates
 * the client, and a check that fails leaves client_ empty, so Track only logs. Track merges
 * properties with the global metadata and stamps the time, then the client runs ContextPlugin,
 * which adds locale, time zone and the shared context. That context is static and read at each
 * event, so it has to be filled before the first Track.
 */
#include "achievements/analytics_relay.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "achievements/analytics_time_text.h"
#include "engine/core/application.h"
#include "engine/core/files.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/screen.h"

namespace {

constexpr std::string_view kTag = "AnalyticsRelay";
constexpr const char* kUnsentEventsFile = "analytics-unsent-events.json";
// Makes the device id this game's own: the same machine gives another id in
// any other program, and the machine id can't be read back from it.
constexpr std::string_view kDeviceIdKey = "Glazeworks analytics device id 1";

engine::Ref<AnalyticsRelay>& InstanceRef() {
  static engine::Ref<AnalyticsRelay> instance;
  return instance;
}

// An unset variable and an empty one both give an empty string, which Load treats as no override.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

template <typename T>
void Read(const nlohmann::json& record, const char* field, T& target, const std::string& resource) {
  auto it = record.find(field);
  if (it == record.end()) return;
  try {
    // The conversion finishes before the assignment, so a wrong type, such as text for flushAt,
    // leaves the default in place.
    target = it->get<T>();
  } catch (const nlohmann::json::exception&) {
    engine::Log::Warning(kTag, fmt::format("{} has a malformed {}; the default is used", resource, field));
  }
}

}  // namespace

std::string ToString(Actions action) {
  switch (action) {
    case Actions::GameCompleted: return "GameCompleted";
  }
  // Reached for a number outside the enumeration, which comes out as its digits.
  return std::to_string(static_cast<std::int32_t>(action));
}

AnalyticsRelayConfig AnalyticsRelayConfig::Load(const std::string& resource) {
  AnalyticsRelayConfig config;
  if (std::optional<nlohmann::json> record = engine::Resources::LoadJson(resource)) {
    if (record->is_object()) {
      Read(*record, "writeKey", config.writeKey, resource);
      Read(*record, "eventSource", config.eventSource, resource);
      Read(*record, "flushAt", config.flushAt, resource);
      Read(*record, "flushInterval", config.flushInterval, resource);
      Read(*record, "endpoint", config.endpoint, resource);
    } else {
      engine::Log::Warning(kTag, resource + " is not a record; the defaults are used");
    }
  }
  // The environment is read last and wins over the resource, which wins over the built-in
  // defaults; an empty variable changes nothing.
  if (std::string key = Environment("GLAZEWORKS_ANALYTICS_WRITE_KEY"); !key.empty()) config.writeKey = key;
  if (std::string endpoint = Environment("GLAZEWORKS_ANALYTICS_ENDPOINT"); !endpoint.empty()) {
    config.endpoint = endpoint;
  }
  return config;
}

ContextPlugin::ContextPlugin() {
  // Read once here, so a locale or time zone changed during the run is not picked up.
  const engine::ISystemFacts& facts = engine::Application::systemFacts();
  locale_ = facts.LocaleName();  // "en_US" -> "en-US"
  std::replace(locale_.begin(), locale_.end(), '_', '-');
  timeZone_ = facts.TimeZoneName();
}

nlohmann::ordered_json ContextPlugin::Execute(nlohmann::ordered_json event) {
  nlohmann::ordered_json& context = event["context"];
  context["locale"] = locale_;
  context["timezone"] = timeZone_;
  // Copied last, so a shared entry named locale or timezone would replace the values above.
  for (const auto& [name, value] : AnalyticsRelay::globalContextData.items()) context[name] = value;
  return event;
}

AnalyticsRelay* AnalyticsRelay::Instance() { return InstanceRef().get(); }

void AnalyticsRelay::Awake() {
  if (Instance() && Instance() != this) {
    // Start tests this flag, so a second instance creates no client even if Start still runs on
    // it.
    duplicate_ = true;
    engine::Destroy(*this);
    return;
  }
  engine::SceneManager::DontDestroyOnLoad(gameObject());
  InstanceRef() = engine::Ref<AnalyticsRelay>(this);
  config = AnalyticsRelayConfig::Load(configResource);
  metaDataKeys = {{MetaDataKeyNames::Timestamp, "timestamp"}};
  actionKeys = {{Actions::GameCompleted, "Game Completed"}};
  globalMetaData = nlohmann::ordered_json::object();
}

void AnalyticsRelay::Start() {
  if (duplicate_) return;
  if (!analyticsEnabled) {
    engine::Log::Info(kTag, "The analytics relay is off: analytics is not enabled here");
    return;
  }
  if (config.writeKey.empty() || config.endpoint.empty()) {
    engine::Log::Info(kTag,
                      "The analytics relay is off: no write key or endpoint is configured "
                      "(GLAZEWORKS_ANALYTICS_WRITE_KEY, GLAZEWORKS_ANALYTICS_ENDPOINT or " +
                          configResource + ")");
    return;
  }
  std::optional<AnalyticsEndpoint> endpoint = AnalyticsEndpoint::Parse(config.endpoint);
  if (!endpoint) {
    engine::Log::Warning(kTag,
                         "The analytics relay is off: its endpoint must be an https address, or http to a "
                         "loopback address");
    return;
  }
  AnalyticsClientConfig clientConfig;
  clientConfig.writeKey = config.writeKey;
  clientConfig.endpoint = *endpoint;
  clientConfig.flushAt = config.flushAt;
  clientConfig.flushInterval = config.flushInterval;
  clientConfig.unsentEventsFile = engine::Files::PersistentDataPath() / kUnsentEventsFile;
  // Done before the client exists, so no event can go out without the app and device context.
  SetGlobalContextData();
  client_ = std::make_unique<AnalyticsClient>(std::move(clientConfig), AnalyticsServices::HttpSender());
  client_->Add(std::make_shared<ContextPlugin>());
}

void AnalyticsRelay::OnDestroy() {
  StopClient();
  // A duplicate being destroyed must not clear the reference to the instance in use.
  if (Instance() == this) InstanceRef() = nullptr;
}

void AnalyticsRelay::StopClient() {
  // The client object is kept, so a Track after this starts its sender again.
  if (client_) client_->Stop();
}

void AnalyticsRelay::Track(Actions name, const std::optional<nlohmann::ordered_json>& properties) {
  // Merged even when there is no client, so the log line shows the full properties.
  nlohmann::ordered_json p = ApplyGlobalMetaData(properties);
  if (client_) {
    // An action without an entry in actionKeys is sent under its ToString name.
    auto key = actionKeys.find(name);
    client_->Track(key != actionKeys.end() ? key->second : ToString(name), p);
    engine::Log::Info(kTag, fmt::format("Fired AnalyticsRelay.Track() with name: {0} and properties: {1}",
                                        ToString(name), p.dump()));
  } else {
    engine::Log::Info(kTag, fmt::format("Analytics disabled - Attempted to fire AnalyticsRelay.Track() with name: "
                                        "{0} and properties: {1}",
                                        ToString(name), p.dump()));
  }
}

nlohmann::ordered_json AnalyticsRelay::ApplyGlobalMetaData(
    const std::optional<nlohmann::ordered_json>& properties) const {
  nlohmann::ordered_json result = nlohmann::ordered_json::object();
  if (properties && properties->is_object()) {
    for (const auto& [name, value] : properties->items()) result[name] = value;
  }
  for (const auto& [name, value] : globalMetaData.items()) {
    // The caller's value wins: properties with a = 1 and global metadata with a = 2 and b = 3 give
    // a = 1 and b = 3.
    if (!result.contains(name)) result[name] = value;
  }
  auto key = metaDataKeys.find(MetaDataKeyNames::Timestamp);
  // Written last, so it replaces a timestamp given by the caller or the global metadata.
  result[key != metaDataKeys.end() ? key->second : "timestamp"] =
      FormatLocalTimestamp(engine::Application::systemFacts().UtcNowTicks());
  return result;
}

void AnalyticsRelay::SetGlobalContextData() {
  const engine::ISystemFacts& facts = engine::Application::systemFacts();
  const engine::ApplicationInfo& info = engine::Application::info();
  std::string model = facts.DeviceModel();
  std::string system = facts.SystemName();
  if (std::string release = facts.SystemRelease(); !release.empty()) system += " " + release;
  globalContextData = nlohmann::ordered_json::object();
  globalContextData["app"] = {{"name", info.productName}, {"namespace", info.identifier}, {"version", info.version}};
  // The device's name would be the host name, which often holds the owner's
  // name: the model stands in for it.
  globalContextData["device"] = {
      {"id", HashedDeviceId(facts.MachineId())}, {"model", model}, {"name", model}, {"type", "android"}};
  globalContextData["os"] = {{"name", system}};
  globalContextData["screen"] = {
      {"width", engine::Screen::width()}, {"height", engine::Screen::height()}, {"density", engine::Screen::dpi()}};
}

std::string AnalyticsRelay::HashedDeviceId(const std::string& machineId) {
  // No machine id gives no device id, rather than one hash shared by all such machines.
  if (machineId.empty()) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // HMAC-SHA-256 gives 32 bytes, so the id is 64 hex digits. A changed key would give each machine
  // a new id.
  if (!HMAC(EVP_sha256(), kDeviceIdKey.data(), static_cast<int>(kDeviceIdKey.size()),
            reinterpret_cast<const unsigned char*>(machineId.data()), machineId.size(), digest, &length)) {
    return {};
  }
  std::string hex;
  // Two digits per byte keep the length fixed: 10 becomes 0a.
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

void AnalyticsRelay::ResetForTests() {
  // Stopped before the reference is dropped, as the client can no longer be reached through
  // Instance afterwards.
  if (AnalyticsRelay* relay = Instance()) relay->StopClient();
  InstanceRef() = nullptr;
  globalContextData = nlohmann::ordered_json::object();
}
