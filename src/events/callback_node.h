#pragma once
// Callback nodes: the pooled list nodes that hold one subscription each, and
// the per-record-type pool they come from.
//
// Every node has an explicit state and every transition checks it, so a node
// is never pooled twice, nor pooled while a list or a queue still links it.
// Holders outside the channel (subscription handles, attribute bindings) keep a
// NodeRef: the node plus the generation it had when handed out. Each trip
// through the pool bumps the generation, so a stale NodeRef can never reach a
// node that now belongs to someone else.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "events/callback.h"
#include "events/type_name.h"

namespace EventBusInternal {

enum class NodeState : std::uint8_t {
  Pooled,  // blank, in the pool
  Out,     // held by a caller, in no list or queue
  Queued,  // waiting in a channel's queue of deferred subscriptions
  Listed,  // in a channel's list of subscribers
};

struct CallbackNodeBase {
  NodeState state = NodeState::Out;
  std::uint32_t generation = 0;
  const void* recordType = nullptr;
  // Handed to a caller that may give it back later; an unheld node goes back
  // to the pool when a reset drops it.
  bool held = false;
};

// An untyped grip on a node, valid while the node keeps its generation.
struct NodeRef {
  CallbackNodeBase* node = nullptr;
  std::uint32_t generation = 0;

  explicit operator bool() const { return node != nullptr; }
  bool stale() const { return !node || node->generation != generation || node->state == NodeState::Pooled; }
  friend bool operator==(const NodeRef&, const NodeRef&) = default;
};

// The subscription record a node holds for its whole life. A subscription in
// use has exactly one of the two callbacks set; a blank one has neither and is
// inactive.
template <typename T>
class EventCallback {
 public:
  EventBus::Callback<T> callback;
  EventBus::TerminableCallback<T> terminableCallback;
  bool isActive = false;

  bool targetDestroyed() const { return callback ? callback.targetDestroyed() : terminableCallback.targetDestroyed(); }
  std::string TargetText() const { return callback ? callback.TargetText() : terminableCallback.TargetText(); }
  std::string CallbackText() const { return callback ? callback.ToString() : terminableCallback.ToString(); }
  void Clear() {
    callback = {};
    terminableCallback = {};
    isActive = false;
  }
};

template <typename T>
class EventChannel;

template <typename T>
struct CallbackNode : CallbackNodeBase {
  EventCallback<T> record;
  EventChannel<T>* channel = nullptr;  // whose list or queue links it
  CallbackNode* prev = nullptr;
  CallbackNode* next = nullptr;

  NodeRef ref() { return NodeRef{this, generation}; }
};

// Blank nodes of one record type, shared by every channel of that type. Made
// 100 at first need, reused last in first out, never shrunk. The pool owns
// every node it ever made and lives for the whole process, so a node address
// stays valid however long a holder keeps it. A reset pools the nodes nobody
// holds and leaves the held ones out for their holders.
template <typename T>
class NodePool {
 public:
  static constexpr int INITIAL_NODE_POPULATION = 100;

  static CallbackNode<T>* Get() {
    State& s = state();
    if (!s.created) {
      s.created = true;
      s.stack.reserve(INITIAL_NODE_POPULATION);
      for (int i = 0; i < INITIAL_NODE_POPULATION; ++i) {
        CallbackNode<T>* fresh = s.Make();
        fresh->state = NodeState::Pooled;
        s.stack.push_back(fresh);
      }
    }
    CallbackNode<T>* node;
    if (!s.stack.empty()) {
      node = s.stack.back();
      s.stack.pop_back();
    } else {
      node = s.Make();  // counted once it is first given back
    }
    node->state = NodeState::Out;
    node->held = false;
    ++node->generation;
    return node;
  }

  // Only nodes that no list or queue links may come back.
  static void Return(CallbackNode<T>* node) {
    if (node->state != NodeState::Out) return;
    node->record.Clear();
    node->channel = nullptr;
    node->prev = node->next = nullptr;
    node->state = NodeState::Pooled;
    state().stack.push_back(node);
  }

  static std::size_t Count() { return state().stack.size(); }
  static bool Created() { return state().created; }

 private:
  struct State {
    bool created = false;
    std::vector<CallbackNode<T>*> stack;
    std::deque<CallbackNode<T>> storage;
    CallbackNode<T>* Make() {
      CallbackNode<T>& node = storage.emplace_back();
      node.recordType = RecordTag<T>();
      return &node;
    }
  };
  // Intentionally immortal: destructors that run at exit may still unsubscribe.
  static State& state() {
    static State* s = new State;
    return *s;
  }
};

}  // namespace EventBusInternal
