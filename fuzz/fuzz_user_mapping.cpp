// The player's mapping data (kept in the preference store) over the shipped
// default maps, and the same text read as a controller map record; the
// mapping that results serialises and reads back to the same bindings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/json_excerpt.h"
#include "engine/core/log.h"
#include "engine/input/controller_map.h"
#include "engine/input/user_mapping_data.h"

namespace {

using engine::ControllerKind;

struct Defaults {
  engine::InputActionTable actions;
  engine::ControllerMapSets maps;
};

nlohmann::json ShippedMaps(ControllerKind kind) {
  std::ifstream in(std::string(GLAZEWORKS_CONTENT_DIR) + "/Input/" + engine::ControllerKindName(kind) + ".json");
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

// Every action the shipped maps name, in one category.
const Defaults& Shipped() {
  static const Defaults defaults = [] {
    Defaults d;
    d.actions.AddCategory(0, "Default");
    std::set<std::string> names;
    const ControllerKind kinds[] = {ControllerKind::Keyboard, ControllerKind::Mouse, ControllerKind::Joystick};
    for (ControllerKind kind : kinds) {
      const nlohmann::json record = ShippedMaps(kind);
      if (!record.is_object() || !record.contains("maps")) continue;
      for (const auto& map : record["maps"]) {
        for (const auto& binding : map.value("bindings", nlohmann::json::array())) {
          if (binding.contains("action") && binding["action"].is_string()) names.insert(binding["action"]);
        }
      }
    }
    int id = 0;
    for (const std::string& name : names) d.actions.AddAction(id++, name, 0);
    for (ControllerKind kind : kinds) d.maps[kind] = engine::ParseControllerMaps(ShippedMaps(kind), kind, d.actions, "shipped");
    return d;
  }();
  return defaults;
}

std::vector<std::pair<int, std::string>> Bindings(const engine::ControllerMapSets& sets) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& [kind, maps] : sets) {
    for (const engine::ControllerMap& map : maps) {
      for (const engine::ActionElementMap& b : map.bindings()) out.emplace_back(b.actionId, engine::ElementIdentifier(b.element));
    }
  }
  std::sort(out.begin(), out.end());  // a replacement may move a binding, never lose or invent one
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink([](const engine::LogEntry&) {});
  Shipped();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Defaults& d = Shipped();
  const engine::ControllerMapSets mapped = engine::ParseUserMappingData(text, d.maps, d.actions);
  const std::string stored = engine::SerializeUserMappingData(d.maps, mapped, d.actions);
  if (Bindings(engine::ParseUserMappingData(stored, d.maps, d.actions)) != Bindings(mapped)) __builtin_trap();

  // Controller map records come from content, which --content-dir can point anywhere.
  if (engine::JsonNestingWithin(text, 64)) {
    const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
    if (!record.is_discarded()) engine::ParseControllerMaps(record, ControllerKind::Joystick, d.actions, "fuzz");
  }
  return 0;
}
