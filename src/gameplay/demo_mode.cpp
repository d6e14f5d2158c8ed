/*
 * Turns the "demoMode" object of a JSON asset into a DemoSettings value, and also builds a fixed
 * flag set in code. Load fetches the JSON, and ParseFlags checks each key against one table of
 * names and member pointers. The first problem found ends the parse and is logged with the path,
 * so a caller gets a fully checked value or nullopt.
 */
#include "gameplay/demo_mode.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace {

constexpr const char* kTag = "Demo";

using Field = bool DemoMode::*;
// Keys are compared exactly, leading underscores included. A new flag needs a row here and a
// larger array size, or its key is refused as unknown.
const std::array<std::pair<const char*, Field>, 9>& Fields() {
  static const std::array<std::pair<const char*, Field>, 9> fields{{
      {"isActive", &DemoMode::isActive},
      {"_skipWorldSelect", &DemoMode::_skipWorldSelect},
      {"_useDemoWorlds", &DemoMode::_useDemoWorlds},
      {"_blockSaving", &DemoMode::_blockSaving},
      {"_demoRestartCountdown", &DemoMode::_demoRestartCountdown},
      {"_showSteamPageOnQuit", &DemoMode::_showSteamPageOnQuit},
      {"_disallowQuit", &DemoMode::_disallowQuit},
      {"_recordAnalytics", &DemoMode::_recordAnalytics},
      {"_showOnlyPressAButtonOnMainMenu", &DemoMode::_showOnlyPressAButtonOnMainMenu},
  }};
  return fields;
}

// Flags written before a failure stay in mode, so the caller must drop it on false, as Load does.
// Flags absent from the object keep their value; an empty object passes.
bool ParseFlags(const nlohmann::json& json, DemoMode& mode, std::string& problem) {
  if (!json.is_object()) {
    problem = "\"demoMode\" is not an object";
    return false;
  }
  for (const auto& [key, value] : json.items()) {
    const auto& fields = Fields();
    auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return key == f.first; });
    if (it == fields.end()) {
      problem = "unknown flag \"" + key + "\"";
      return false;
    }
    if (!value.is_boolean()) {
      problem = "flag \"" + key + "\" is not true or false";
      return false;
    }
    mode.*(it->second) = value.get<bool>();
  }
  return true;
}

}  // namespace

DemoMode DemoMode::CreateDefault() {
  DemoMode mode;
  // _blockSaving keeps its false default, so this mode still saves.
  mode.isActive = true;
  mode._skipWorldSelect = true;
  return mode;
}

std::optional<DemoSettings> DemoSettings::Load(std::string_view path) {
  std::optional<nlohmann::json> json = engine::Resources::LoadJson(path);
  if (!json) {
    engine::Log::Error(kTag, "Kiosk settings " + std::string(path) + " are missing or not JSON");
    return std::nullopt;
  }
  std::string problem;
  DemoSettings settings;
  // operator[] with a key throws on an array and would add a null entry for an absent key, so both
  // cases are settled first.
  if (!json->is_object() || !json->contains("demoMode")) {
    problem = "no \"demoMode\" record";
  } else if (ParseFlags((*json)["demoMode"], settings.demoMode, problem)) {
    return settings;
  }
  engine::Log::Error(kTag, "Kiosk settings " + std::string(path) + " are malformed: " + problem);
  return std::nullopt;
}
