#pragma once
// The action table: the named actions the game registers (ids, names and
// categories). Maps bind device elements to these ids; callbacks report them.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct InputCategory {
  int id = 0;
  std::string name;
};

struct InputAction {
  int id = 0;
  std::string name;
  int categoryId = 0;
};

class InputActionTable {
 public:
  // Misuse (a repeated id or name, an unknown category) is logged and ignored.
  void AddCategory(int id, std::string name);
  void AddAction(int id, std::string name, int categoryId);

  const InputAction* Find(int id) const;
  const InputAction* FindByName(std::string_view name) const;
  const InputCategory* FindCategory(int id) const;
  const std::vector<InputAction>& actions() const { return actions_; }
  const std::vector<InputCategory>& categories() const { return categories_; }

 private:
  std::vector<InputCategory> categories_;
  std::vector<InputAction> actions_;
};

}  // namespace engine
