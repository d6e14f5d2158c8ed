/*
 * Writes the gap between the default and the current controller maps as compact JSON, and lays
 * such JSON back over a copy of the defaults. Writing pairs each current map with the default map
 * of the same controller kind, category and layout, then lists the bindings that vanished or
 * appeared. Reading finds its map by the same three keys, resolves action names and element text,
 * and edits that map in place. Both directions pass through lists of Pair, so the ids that maps
 * give their bindings stay out of the text.
 */
#include "engine/input/user_mapping_data.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/json_excerpt.h"
#include "engine/core/log.h"
#include "engine/input/json_fields.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Input";
constexpr int kVersion = 1;

// A binding reduced to what is compared: two bindings are equal here when action and element
// match, whatever id the map gave them.
struct Pair {
  int actionId;
  InputElement element;
};

// The result points into `maps`, so it must not outlive that vector or a change to its size.
const ControllerMap* FindMap(const std::vector<ControllerMap>& maps, std::string_view category,
                             std::string_view layout) {
  auto it = std::find_if(maps.begin(), maps.end(), [&](const ControllerMap& m) {
    return m.categoryName() == category && m.layoutName() == layout;
  });
  return it == maps.end() ? nullptr : &*it;
}

// Inverts ControllerKindName by trying the listed kinds. A kind missing from this list would be
// written by the serializer but refused here as unknown.
std::optional<ControllerKind> KindFromName(std::string_view name) {
  for (ControllerKind kind : {ControllerKind::Keyboard, ControllerKind::Mouse, ControllerKind::Joystick})
    if (name == ControllerKindName(kind)) return kind;
  return std::nullopt;
}

nlohmann::json PairsToJson(const std::vector<Pair>& pairs, const InputActionTable& actions) {
  nlohmann::json list = nlohmann::json::array();
  for (const Pair& p : pairs) {
    const InputAction* action = actions.Find(p.actionId);
    // An id the table does not know has no name to store, so its binding is left out.
    if (!action) continue;
    list.push_back({{"action", action->name}, {"element", ElementIdentifier(p.element)}});
  }
  return list;
}

std::vector<Pair> PairsFromJson(const nlohmann::json& entry, const char* field, ControllerKind kind,
                                const InputActionTable& actions) {
  std::vector<Pair> pairs;
  // A missing list counts as empty and draws no warning, so an entry may carry just one of the
  // two.
  if (!entry.contains(field)) return pairs;
  if (!entry[field].is_array()) {
    Log::Warning(kTag, std::string("User mapping data: \"") + field + "\" is not a list");
    return pairs;
  }
  for (const nlohmann::json& b : entry[field]) {
    // The order of these tests matters: indexing a const JSON object by a missing key is
    // undefined, so contains() has to come before each lookup.
    if (!b.is_object() || !b.contains("action") || !b["action"].is_string() || !b.contains("element") ||
        !b["element"].is_string()) {
      Log::Warning(kTag, "User mapping data: malformed binding " + JsonExcerpt(b));
      continue;
    }
    const InputAction* action = actions.FindByName(b["action"].get<std::string>());
    if (!action) {
      Log::Warning(kTag, "User mapping data: unknown action " + b["action"].get<std::string>());
      continue;
    }
    std::optional<InputElement> element = ParseElement(kind, b["element"].get<std::string>());
    if (!element) {
      Log::Warning(kTag, "User mapping data: unknown " + std::string(ControllerKindName(kind)) + " element " +
                             b["element"].get<std::string>());
      continue;
    }
    pairs.push_back({action->id, *element});
  }
  return pairs;
}

// Pairs off removals and additions of the same action. With Jump on A and B, removing both and
// adding Jump on C turns A into C in place; the second removal finds no addition left and deletes
// B. `added` is taken by value because it is used up on the way.
void ApplyDifferences(ControllerMap& map, std::vector<Pair> removed, std::vector<Pair> added) {
  for (const Pair& r : removed) {
    const ActionElementMap* target = nullptr;
    for (const ActionElementMap& b : map.bindings())
      if (b.actionId == r.actionId && b.element == r.element) {
        target = &b;
        break;
      }
    if (!target) {
      Log::Warning(kTag, "User mapping data removes a binding the defaults do not have: " +
                             ElementIdentifier(r.element));
      continue;
    }
    // Copied out before the edit, because `target` points into the map's own binding list, which
    // the calls below change.
    int id = target->id;
    auto replacement = std::find_if(added.begin(), added.end(), [&](const Pair& a) { return a.actionId == r.actionId; });
    if (replacement != added.end()) {
      map.ReplaceElement(id, replacement->element);
      // Taking the pair out stops it from replacing a second binding or being added again by the
      // last loop.
      added.erase(replacement);
    } else {
      map.Remove(id);
    }
  }
  // What is left had no removed partner, so it becomes new bindings.
  for (const Pair& a : added) map.Add(a.actionId, a.element);
}

}  // namespace

std::string SerializeUserMappingData(const ControllerMapSets& defaults, const ControllerMapSets& current,
                                     const InputActionTable& actions) {
  nlohmann::json maps = nlohmann::json::array();
  for (const auto& [kind, currentMaps] : current) {
    auto defaultSet = defaults.find(kind);
    for (const ControllerMap& map : currentMaps) {
      // Without a default map to compare with, nothing gets matched and all of the map's bindings
      // count as added.
      const ControllerMap* base = defaultSet == defaults.end()
                                      ? nullptr
                                      : FindMap(defaultSet->second, map.categoryName(), map.layoutName());
      std::vector<Pair> removed, added;
      // One flag per current binding, so duplicates pair off one to one: if the defaults hold a
      // binding twice and the player once, the first copy claims the flag and the second is listed
      // as removed.
      std::vector<bool> matched(map.bindings().size(), false);
      if (base) {
        for (const ActionElementMap& d : base->bindings()) {
          bool found = false;
          for (std::size_t i = 0; i < map.bindings().size() && !found; ++i) {
            const ActionElementMap& c = map.bindings()[i];
            if (!matched[i] && c.actionId == d.actionId && c.element == d.element) matched[i] = found = true;
          }
          if (!found) removed.push_back({d.actionId, d.element});
        }
      }
      for (std::size_t i = 0; i < map.bindings().size(); ++i)
        if (!matched[i]) added.push_back({map.bindings()[i].actionId, map.bindings()[i].element});
      // Maps equal to their defaults are not written, which lets later changes to those defaults
      // through.
      if (removed.empty() && added.empty()) continue;
      maps.push_back({{"controller", ControllerKindName(kind)},
                      {"category", map.categoryName()},
                      {"layout", map.layoutName()},
                      {"removed", PairsToJson(removed, actions)},
                      {"added", PairsToJson(added, actions)}});
    }
  }
  // The ordered type keeps insertion order and puts the version first; the plain one sorts keys
  // and would start with "maps".
  nlohmann::ordered_json out;
  out["version"] = kVersion;
  out["maps"] = maps;
  return out.dump();
}

ControllerMapSets ParseUserMappingData(std::string_view text, const ControllerMapSets& defaults,
                                       const InputActionTable& actions) {
  ControllerMapSets result = defaults;
  if (text.empty()) return result;
  // The format nests five levels; far deeper text is damage.
  if (!JsonNestingWithin(text, 16)) {
    Log::Warning(kTag, "User mapping data nests deeper than 16 levels; using the default maps");
    return result;
  }
  // The last argument turns exceptions off; a syntax error comes back as a discarded value, tested
  // next.
  nlohmann::json data = nlohmann::json::parse(text, nullptr, false);
  if (data.is_discarded() || !data.is_object()) {
    Log::Warning(kTag, "User mapping data is not valid JSON; using the default maps");
    return result;
  }
  // A missing version reads as 0 and is refused like any other mismatch.
  if (input_json::IntOr(data, "version", 0) != kVersion) {
    Log::Warning(kTag, "User mapping data has an unknown version; using the default maps");
    return result;
  }
  if (!data.contains("maps") || !data["maps"].is_array()) {
    Log::Warning(kTag, "User mapping data has no \"maps\" list; using the default maps");
    return result;
  }
  for (const nlohmann::json& entry : data["maps"]) {
    if (!entry.is_object()) {
      Log::Warning(kTag, "User mapping data: a map entry is not an object");
      continue;
    }
    std::optional<ControllerKind> kind = KindFromName(input_json::StringOr(entry, "controller", ""));
    if (!kind) {
      Log::Warning(kTag, "User mapping data: unknown controller " + input_json::StringOr(entry, "controller", ""));
      continue;
    }
    std::string category = input_json::StringOr(entry, "category", "");
    std::string layout = input_json::StringOr(entry, "layout", "");
    // Indexing adds an empty list for a kind the defaults lack; the search below then fails and
    // the entry is dropped with a warning.
    std::vector<ControllerMap>& maps = result[*kind];
    auto map = std::find_if(maps.begin(), maps.end(), [&](const ControllerMap& m) {
      return m.categoryName() == category && m.layoutName() == layout;
    });
    if (map == maps.end()) {
      Log::Warning(kTag, "User mapping data: no default map " + category + "/" + layout + " for " +
                             ControllerKindName(*kind));
      continue;
    }
    ApplyDifferences(*map, PairsFromJson(entry, "removed", *kind, actions),
                     PairsFromJson(entry, "added", *kind, actions));
  }
  return result;
}

}  // namespace engine
