#pragma once
// Controller maps: for one controller kind, a named map (category and layout)
// binding device elements to action ids. Maps come from content as JSON records
// and are validated against the action table where they enter.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input_action.h"
#include "engine/input/input_element.h"
#include "engine/input/input_types.h"

namespace engine {

// One binding. Its id names it within its map, so a caller can name the binding
// it wants replaced.
struct ActionElementMap {
  int id = 0;
  int actionId = 0;
  InputElement element;
};

class ControllerMap {
 public:
  ControllerMap(ControllerKind kind, std::string categoryName, std::string layoutName);

  ControllerKind controllerKind() const { return kind_; }
  const std::string& categoryName() const { return categoryName_; }
  const std::string& layoutName() const { return layoutName_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  const std::vector<ActionElementMap>& bindings() const { return bindings_; }
  const ActionElementMap* GetFirstElementMapWithAction(int actionId) const;
  const ActionElementMap* FindElementMap(int bindingId) const;
  bool ContainsElement(InputElement element) const;

  // Appends (or inserts at a position) a binding and returns its new id.
  int Add(int actionId, InputElement element);
  int Insert(std::size_t position, int actionId, InputElement element);
  bool Remove(int bindingId);
  // Binds another element in place, so the binding keeps its position and id.
  bool ReplaceElement(int bindingId, InputElement element);

 private:
  ControllerKind kind_;
  std::string categoryName_;
  std::string layoutName_;
  bool enabled_ = true;
  std::vector<ActionElementMap> bindings_;
};

// Reads a map record:
//   {"maps": [{"category": "Default", "layout": "Default", "enabled": true,
//              "bindings": [{"action": "Up", "element": "W"}, ...]}]}
// Unknown actions, elements of another kind and malformed entries are dropped
// with a warning naming the source; a malformed record yields no maps.
std::vector<ControllerMap> ParseControllerMaps(const nlohmann::json& record, ControllerKind kind,
                                               const InputActionTable& actions, std::string_view source);

}  // namespace engine
