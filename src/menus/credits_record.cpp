/*
 * Turns the credits JSON into node records for the roll. Load fetches the document and hands it to
 * Parse, which checks the outer shape and passes each entry to ParseNode; an entry that fails
 * there costs one log line, and the rest keep their order. Nothing is kept between calls.
 */
#include "menus/credits_record.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace CreditsRecord {
namespace {

constexpr const char* kTag = "Credits";

// The index counts from 0: index 2 named "Developers" gives "Credits node 2 (Developers)", and an
// empty name drops the brackets.
std::string NodeLabel(std::size_t index, const std::string& name) {
  return "Credits node " + std::to_string(index) + (name.empty() ? std::string() : " (" + name + ")");
}

// The node, or nullopt with the reason logged.
std::optional<CreditNodeRecord> ParseNode(std::size_t index, const nlohmann::json& node) {
  CreditNodeRecord out;
  if (!node.is_object()) {
    engine::Log::Error(kTag, NodeLabel(index, "") + " is not an object; skipped");
    return std::nullopt;
  }
  if (auto it = node.find("name"); it != node.end() && it->is_string()) out.name = it->get<std::string>();
  const std::string label = NodeLabel(index, out.name);
  if (auto it = node.find("position"); it != node.end()) {
    // The length is tested before the elements are indexed, and their types before the
    // conversions, which throw on a string or null.
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number()) {
      engine::Log::Error(kTag, label + ": \"position\" must be three numbers; skipped");
      return std::nullopt;
    }
    out.position = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  }
  if (auto it = node.find("speed"); it != node.end()) {
    if (!it->is_number()) {
      engine::Log::Error(kTag, label + ": \"speed\" is not a number; skipped");
      return std::nullopt;
    }
    out.speed = it->get<float>();
    // Negated so that NaN, which fails every ordered comparison, is refused too; zero passes.
    if (!(out.speed >= 0.0f)) {
      engine::Log::Error(kTag, label + ": negative speed " + it->dump() + "; skipped");
      return std::nullopt;
    }
  }
  if (auto it = node.find("achievement"); it != node.end() && !it->is_null()) {
    std::optional<KWB::AchievementType> type = it->is_string() ? AchievementNamed(it->get<std::string>()) : std::nullopt;
    if (!type) {
      engine::Log::Error(kTag, label + ": unknown achievement " + it->dump() + "; skipped");
      return std::nullopt;
    }
    out.achievement = *type;
  }
  // A value that is no array leaves the list empty, and non-string elements are dropped without a
  // log.
  if (auto it = node.find("lines"); it != node.end() && it->is_array()) {
    for (const nlohmann::json& line : *it) {
      if (line.is_string()) out.lines.push_back(line.get<std::string>());
    }
  }
  return out;
}

}  // namespace

// The index in the name table is cast straight to the enum, so both must keep the same order.
std::optional<KWB::AchievementType> AchievementNamed(std::string_view name) {
  for (std::size_t i = 0; i < KWB::AchievementTypeNames.size(); ++i) {
    if (KWB::AchievementTypeNames[i] == name) return static_cast<KWB::AchievementType>(i);
  }
  return std::nullopt;
}

std::vector<CreditNodeRecord> Parse(const nlohmann::json& record) {
  std::vector<CreditNodeRecord> out;
  const auto nodes = record.is_object() ? record.find("nodes") : record.end();
  if (!record.is_object() || nodes == record.end() || !nodes->is_array()) {
    engine::Log::Error(kTag, "The credits record has no \"nodes\" list; the roll has no nodes");
    return out;
  }
  for (std::size_t i = 0; i < nodes->size(); ++i) {
    // The index counts skipped entries too, so logged numbers match the JSON. With entry 1 of 0 to
    // 2 invalid, the result holds entries 0 and 2 at places 0 and 1.
    if (std::optional<CreditNodeRecord> node = ParseNode(i, (*nodes)[i])) out.push_back(std::move(*node));
  }
  return out;
}

std::vector<CreditNodeRecord> Load() {
  std::optional<nlohmann::json> record = engine::Resources::LoadJson(PATH);
  if (!record) {
    engine::Log::Error(kTag, std::string("The credits record ") + std::string(PATH) + " is missing or malformed");
    return {};
  }
  return Parse(*record);
}

}  // namespace CreditsRecord
