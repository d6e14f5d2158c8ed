/*
 * Loads two JSON records on first use, the second from the path that the first one names, and
 * keeps both in one function-local state. Each Get triggers its own load, so callers need no
 * set-up call. A record that is missing or rejected is logged and replaced by a built-in one, and
 * it isn't tried again until ResetForTests.
 */
#include "platform/kwb_data.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "platform/utilities.h"

namespace KWB {
namespace {

constexpr std::string_view kTag = "KWB";
// A slot with more blobs than this is taken for a broken record.
constexpr std::int32_t kMaxBlobsPerSlot = 64;

// The flags are kept apart from the records so that an attempt is remembered even before a record
// is stored.
struct Loaded {
  bool attempted = false;
  std::optional<KWBData> data;
  bool configAttempted = false;
  std::optional<BaseRuntimeConfig> config;
};

Loaded& State() {
  static Loaded state;
  return state;
}

KWBData BuildDefaultData() {
  KWBData data;
  // Only the configuration path is filled in. Links stays empty, so Link answers with an empty
  // string for any name.
  data.RuntimeConfig = "KWB/AndroidRuntimeConfig";
  return data;
}

std::optional<KWBData> ParseData(const nlohmann::json& j, std::string& problem) {
  try {
    KWBData data;
    data.BuildName = j.value("BuildName", std::string());
    // This is the one required field: at() throws when it is absent, while value() supplies a
    // default. A field of the wrong type throws too, and the whole record is then rejected.
    data.RuntimeConfig = j.at("RuntimeConfig").get<std::string>();
    data.PlatformOverride = static_cast<Platform>(j.value("PlatformOverride", 0u));
    if (j.contains("Links")) {
      for (const auto& [name, url] : j.at("Links").items()) data.Links.emplace_back(name, url.get<std::string>());
    }
    return data;
  } catch (const nlohmann::json::exception& e) {
    problem = e.what();
    return std::nullopt;
  }
}

// The result is all or nothing. One bad slot or field discards the whole record, and `problem`
// carries the reason to the log.
std::optional<BaseRuntimeConfig> ParseConfig(const nlohmann::json& j, std::string& problem) {
  try {
    BaseRuntimeConfig c;
    c.EnableCustomSaveSystem = j.value("EnableCustomSaveSystem", false);
    for (const auto& slot : j.value("SaveSlots", nlohmann::json::array())) {
      SaveSlot s;
      s.BlobCount = slot.value("BlobCount", 1);
      s.IgnoreCloudReads = slot.value("IgnoreCloudReads", false);
      if (s.BlobCount < 0 || s.BlobCount > kMaxBlobsPerSlot) {
        problem = "BlobCount " + std::to_string(s.BlobCount) + " is out of range";
        return std::nullopt;
      }
      c.SaveSlots.push_back(s);
    }
    // A missing SaveSlots reads as an empty list. That is accepted while the custom save system is
    // off and rejected when it is on.
    if (c.EnableCustomSaveSystem && (c.SaveSlots.empty() || c.SaveSlots[0].BlobCount < 2)) {
      problem = "slot 0 needs at least two blobs";
      return std::nullopt;
    }
    c.UseGarbageCollectionManager = j.value("UseGarbageCollectionManager", false);
    c.GarbageCollectionManagerInterval = j.value("GarbageCollectionManagerInterval", 60.0f);
    c.GarbageCollectionManagerIntervalFirstStart = j.value("GarbageCollectionManagerIntervalFirstStart", 60.0f);
    c.MaxLeaderboardCacheAge = j.value("MaxLeaderboardCacheAge", 120);
    c.SaveName = j.value("SaveName", std::string());
    // An explicit null counts as absent, which leaves IsLeaderboardEnabled false.
    if (j.contains("LeaderboardConfig") && !j.at("LeaderboardConfig").is_null()) {
      c.LeaderboardConfig = j.at("LeaderboardConfig").get<std::string>();
    }
    // An interval of 0 would make GarbageCollectionManager collect on every Update. The negated
    // form would turn away NaN as well.
    if (!(c.GarbageCollectionManagerInterval > 0.0f)) {
      problem = "GarbageCollectionManagerInterval must be above 0";
      return std::nullopt;
    }
    return c;
  } catch (const nlohmann::json::exception& e) {
    problem = e.what();
    return std::nullopt;
  }
}

}  // namespace

bool KWBData::IsLoaded = false;
bool BaseRuntimeConfig::IsLoaded = false;

BaseRuntimeConfig BaseRuntimeConfig::BuildDefault() {
  BaseRuntimeConfig c;
  c.EnableCustomSaveSystem = true;
  // Two blobs in slot 0 meet the same rule that ParseConfig applies to loaded records.
  c.SaveSlots = {SaveSlot{2, false}};
  return c;
}

void KWBData::TryLoadAsset() {
  Loaded& s = State();
  if (s.attempted) return;
  // Set before loading, so that a failure is logged once and not on every Get.
  s.attempted = true;
  const std::string path = Utilities::CombinePaths({"KWB", "KWBData"});
  std::optional<nlohmann::json> json = engine::Resources::LoadJson(path);
  // This text holds only if LoadJson returns nothing; ParseData overwrites it when it rejects the
  // record.
  std::string problem = "the resource is missing";
  if (json) s.data = ParseData(*json, problem);
  if (!s.data) {
    engine::Log::Error(kTag, "Studio data " + path + " could not be loaded (" + problem + "); using the built-in copy");
    s.data = BuildDefaultData();
  }
  IsLoaded = true;
}

const KWBData* KWBData::Get() {
  TryLoadAsset();
  return State().data ? &*State().data : nullptr;
}

std::string KWBData::Link(const std::string& name) const {
  // The first entry with the name wins. An unknown name gives an empty string, which the link
  // buttons treat as not set.
  for (const auto& [key, url] : Links) {
    if (key == name) return url;
  }
  return {};
}

void BaseRuntimeConfig::TryLoadAsset() {
  Loaded& s = State();
  if (s.configAttempted) return;
  // The studio data must come first, because it supplies the path loaded below. KWBData::Get loads
  // it if that hasn't happened yet.
  const KWBData* data = KWBData::Get();
  if (!data) return;
  s.configAttempted = true;
  std::optional<nlohmann::json> json = engine::Resources::LoadJson(data->RuntimeConfig);
  std::string problem = "the resource is missing";
  if (json) s.config = ParseConfig(*json, problem);
  if (!s.config) {
    engine::Log::Error(kTag, "Runtime configuration " + data->RuntimeConfig + " could not be loaded (" + problem +
                                 "); using the built-in configuration");
    s.config = BuildDefault();
  }
  IsLoaded = true;
}

const BaseRuntimeConfig* BaseRuntimeConfig::Get() {
  TryLoadAsset();
  return State().config ? &*State().config : nullptr;
}

void KWBData::ResetForTests() {
  // This destroys both records and clears both flags, so pointers obtained earlier from either Get
  // must no longer be used.
  State() = Loaded{};
  KWBData::IsLoaded = false;
  BaseRuntimeConfig::IsLoaded = false;
}

}  // namespace KWB
