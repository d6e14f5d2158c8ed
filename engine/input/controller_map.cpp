/*
 * Stores a controller map's bindings in an ordered list and builds such maps from JSON. The order
 * matters because action lookup returns the first match, while edits find their binding by id.
 * Parsing resolves action names through the action table and element names through ParseElement,
 * then appends what passes with Add. Bad input is dropped at the smallest level that contains it:
 * one binding, one map or the whole record.
 */
#include "engine/input/controller_map.h"

#include <algorithm>
#include <atomic>

#include "engine/core/json_excerpt.h"
#include "engine/core/log.h"
#include "engine/input/json_fields.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Input";

// One counter serves all maps, so newly added bindings get different ids even across maps. Copying
// a map copies its ids too. Counting starts at 1, apart from the default id 0 in ActionElementMap.
int NextBindingId() {
  static std::atomic<int> next{1};
  return next++;
}

}  // namespace

ControllerMap::ControllerMap(ControllerKind kind, std::string categoryName, std::string layoutName)
    : kind_(kind), categoryName_(std::move(categoryName)), layoutName_(std::move(layoutName)) {}

// The result points into bindings_, so adding or removing bindings can invalidate it. Keep the id
// instead if the map may change.
const ActionElementMap* ControllerMap::GetFirstElementMapWithAction(int actionId) const {
  auto it = std::find_if(bindings_.begin(), bindings_.end(),
                         [actionId](const ActionElementMap& b) { return b.actionId == actionId; });
  return it == bindings_.end() ? nullptr : &*it;
}

const ActionElementMap* ControllerMap::FindElementMap(int bindingId) const {
  auto it = std::find_if(bindings_.begin(), bindings_.end(),
                         [bindingId](const ActionElementMap& b) { return b.id == bindingId; });
  return it == bindings_.end() ? nullptr : &*it;
}

bool ControllerMap::ContainsElement(InputElement element) const {
  return std::any_of(bindings_.begin(), bindings_.end(),
                     [element](const ActionElementMap& b) { return b.element == element; });
}

int ControllerMap::Add(int actionId, InputElement element) { return Insert(bindings_.size(), actionId, element); }

int ControllerMap::Insert(std::size_t position, int actionId, InputElement element) {
  int id = NextBindingId();
  // A position past the end appends: with 2 bindings, position 9 becomes 2.
  position = std::min(position, bindings_.size());
  bindings_.insert(bindings_.begin() + static_cast<std::ptrdiff_t>(position), {id, actionId, element});
  return id;
}

bool ControllerMap::Remove(int bindingId) {
  auto it = std::find_if(bindings_.begin(), bindings_.end(),
                         [bindingId](const ActionElementMap& b) { return b.id == bindingId; });
  if (it == bindings_.end()) return false;
  bindings_.erase(it);
  return true;
}

// Changing the element in place leaves the binding's rank intact, so GetFirstElementMapWithAction
// still picks the same binding for the action.
bool ControllerMap::ReplaceElement(int bindingId, InputElement element) {
  auto it = std::find_if(bindings_.begin(), bindings_.end(),
                         [bindingId](const ActionElementMap& b) { return b.id == bindingId; });
  if (it == bindings_.end()) return false;
  it->element = element;
  return true;
}

std::vector<ControllerMap> ParseControllerMaps(const nlohmann::json& record, ControllerKind kind,
                                               const InputActionTable& actions, std::string_view source) {
  std::vector<ControllerMap> maps;
  const std::string where(source);
  // The order of tests matters: operator[] on a const json needs an existing key, so contains()
  // has to come first.
  if (!record.is_object() || !record.contains("maps") || !record["maps"].is_array()) {
    Log::Warning(kTag, "Controller maps " + where + " have no \"maps\" list");
    return maps;
  }
  for (const nlohmann::json& entry : record["maps"]) {
    if (!entry.is_object()) {
      Log::Warning(kTag, "Controller maps " + where + ": a map is not an object");
      continue;
    }
    std::string category = input_json::StringOr(entry, "category", "Default");
    std::string layout = input_json::StringOr(entry, "layout", "Default");
    auto same = [&](const ControllerMap& m) { return m.categoryName() == category && m.layoutName() == layout; };
    // The first map with a given category and layout wins. Names are compared case-sensitively,
    // after the "Default" fallbacks are filled in, so two entries that omit both names collide.
    if (std::any_of(maps.begin(), maps.end(), same)) {
      Log::Warning(kTag, "Controller maps " + where + ": map " + category + "/" + layout + " appears twice");
      continue;
    }
    ControllerMap map(kind, category, layout);
    map.SetEnabled(input_json::BoolOr(entry, "enabled", true));
    // A named object, so that the reference below has something to bind to when the key is absent.
    // A map without bindings is therefore kept, just empty.
    const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json& bindings = entry.contains("bindings") ? entry["bindings"] : empty;
    if (!bindings.is_array()) {
      Log::Warning(kTag, "Controller maps " + where + ": bindings of " + category + "/" + layout + " are not a list");
      continue;
    }
    for (const nlohmann::json& b : bindings) {
      if (!b.is_object() || !b.contains("action") || !b["action"].is_string() || !b.contains("element") ||
          !b["element"].is_string()) {
        Log::Warning(kTag, "Controller maps " + where + ": malformed binding " + JsonExcerpt(b));
        continue;
      }
      std::string actionName = b["action"].get<std::string>();
      std::string elementName = b["element"].get<std::string>();
      // Action names must match exactly, whereas ParseElement ignores case for element names.
      const InputAction* action = actions.FindByName(actionName);
      if (!action) {
        Log::Warning(kTag, "Controller maps " + where + ": unknown action " + actionName);
        continue;
      }
      // The kind decides what a name means: "A" is a key for a keyboard but a pad button for a
      // joystick.
      std::optional<InputElement> element = ParseElement(kind, elementName);
      if (!element) {
        Log::Warning(kTag, "Controller maps " + where + ": unknown " + ControllerKindName(kind) + " element " +
                               elementName);
        continue;
      }
      map.Add(action->id, *element);
    }
    maps.push_back(std::move(map));
  }
  return maps;
}

}  // namespace engine
