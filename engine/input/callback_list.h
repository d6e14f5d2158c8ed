#pragma once
// Ordered callbacks with removal by id. Invoking works on a copy, so a callback
// may add or remove callbacks (itself included); a callback removed during an
// invocation is not called afterwards, one added is called from the next one.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using CallbackId = int;

// Ids are unique across every list, so one Remove call serves an owner of several lists.
inline CallbackId NextCallbackId() {
  static CallbackId next = 1;
  return next++;
}

template <typename... Args>
class CallbackList {
 public:
  using Function = std::function<void(Args...)>;

  CallbackId Add(Function f) {
    CallbackId id = NextCallbackId();
    entries_.push_back({id, std::move(f)});
    return id;
  }

  bool Remove(CallbackId id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }

  void Invoke(Args... args) {
    std::vector<Entry> copy = entries_;
    for (const Entry& e : copy) {
      bool stillThere = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == e.id; });
      if (stillThere) e.function(args...);
    }
  }

  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    CallbackId id;
    Function function;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
