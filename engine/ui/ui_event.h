#pragma once
// A list of actions bound to a control (a button's click, a menu entry's
// left and right). Listeners added at scene set-up count as bound ones.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class UiEvent {
 public:
  using ListenerId = std::uint64_t;
  ListenerId AddListener(std::function<void()> listener) {
    listeners_.push_back({next_, std::move(listener)});
    return next_++;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke() {
    auto copy = listeners_;  // a listener may change the list
    for (auto& e : copy) e.call();
  }

 private:
  struct Entry {
    ListenerId id;
    std::function<void()> call;
  };
  std::vector<Entry> listeners_;
  ListenerId next_ = 1;
};

}  // namespace engine
