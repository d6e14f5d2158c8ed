#pragma once
// The player's own bindings, kept as differences from the default maps so that
// new defaults still reach players who never remapped those actions:
//   {"version": 1, "maps": [{"controller": "Keyboard", "category": "Default",
//     "layout": "Default", "removed": [{"action": "Undo", "element": "Z"}],
//     "added": [{"action": "Undo", "element": "U"}]}]}
// A removed and an added binding of the same action are a replacement and keep
// the binding's place, so "the first binding of an action" survives a reload.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/controller_map.h"

namespace engine {

using ControllerMapSets = std::map<ControllerKind, std::vector<ControllerMap>>;

std::string SerializeUserMappingData(const ControllerMapSets& defaults, const ControllerMapSets& current,
                                     const InputActionTable& actions);

// The defaults with the stored differences applied. Bad data (malformed JSON,
// another version, unknown controllers, maps, actions or elements) is dropped
// with a warning; what is valid is kept.
ControllerMapSets ParseUserMappingData(std::string_view text, const ControllerMapSets& defaults,
                                       const InputActionTable& actions);

}  // namespace engine
