#pragma once
// The live components of one kind (active and enabled), for the systems that
// walk them every frame. A component joins in OnEnable and leaves in OnDisable;
// removal swaps the last entry into the hole, so order is not creation order.

#include <vector>

namespace engine {

template <typename T>
class LiveList {
 public:
  static const std::vector<T*>& All() { return Items(); }

  static void Add(T* item, int& index) {
    if (index >= 0) return;
    index = static_cast<int>(Items().size());
    Items().push_back(item);
    Indices().push_back(&index);
  }

  static void Remove(int& index) {
    if (index < 0) return;
    auto& items = Items();
    auto& indices = Indices();
    int last = static_cast<int>(items.size()) - 1;
    items[index] = items[last];
    indices[index] = indices[last];
    *indices[index] = index;
    items.pop_back();
    indices.pop_back();
    index = -1;
  }

 private:
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }
  static std::vector<int*>& Indices() {
    static std::vector<int*> indices;
    return indices;
  }
};

}  // namespace engine
