/*
 * Registers categories and actions and looks them up by linear search in registration order. The
 * add methods use the same lookups to reject entries, so a category has to be added before the
 * actions that name it. For a repeated id the first registration stands.
 */
#include "engine/input/input_action.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

void InputActionTable::AddCategory(int id, std::string name) {
  if (FindCategory(id)) {
    Log::Warning("Input", "Input category " + std::to_string(id) + " is already registered");
    return;
  }
  categories_.push_back({id, std::move(name)});
}

void InputActionTable::AddAction(int id, std::string name, int categoryId) {
  // Both keys must be unused, since either one alone is used to look an action up.
  if (Find(id) || FindByName(name)) {
    Log::Warning("Input", "Input action " + std::to_string(id) + " (" + name + ") is already registered");
    return;
  }
  if (!FindCategory(categoryId)) {
    Log::Warning("Input", "Input action " + name + " names unknown category " + std::to_string(categoryId));
    return;
  }
  actions_.push_back({id, std::move(name), categoryId});
}

// Returns null when nothing matches. The pointer refers into actions_, so a later AddAction may
// invalidate it.
const InputAction* InputActionTable::Find(int id) const {
  auto it = std::find_if(actions_.begin(), actions_.end(), [id](const InputAction& a) { return a.id == id; });
  return it == actions_.end() ? nullptr : &*it;
}

const InputAction* InputActionTable::FindByName(std::string_view name) const {
  auto it = std::find_if(actions_.begin(), actions_.end(), [name](const InputAction& a) { return a.name == name; });
  return it == actions_.end() ? nullptr : &*it;
}

const InputCategory* InputActionTable::FindCategory(int id) const {
  auto it = std::find_if(categories_.begin(), categories_.end(), [id](const InputCategory& c) { return c.id == id; });
  return it == categories_.end() ? nullptr : &*it;
}

}  // namespace engine
