#pragma once
// EventChannel<T>: one record type's subscribers, delivered synchronously in
// the order they joined. Runs on the main thread only.
//
// While a channel delivers (or is held by lockSubscriptions), new
// subscriptions wait in a queue and join at the tail when the outermost
// delivery ends; removals take effect at once; a reset is carried out when the
// delivery ends. Each delivery keeps its own cursor on the stack and the lock
// is a depth counter, so a send of T from inside a delivery of T runs to its
// end without cutting the outer one short. A handler that throws leaves the
// channel unlocked; the exception reaches the sender.
//
// A subscriber whose target object was destroyed without unsubscribing is
// unlinked and pooled by the next walk that reaches it, uncalled, with a
// warning.

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/log.h"
#include "events/callback.h"
#include "events/callback_node.h"
#include "events/event_channel_base.h"
#include "events/type_name.h"

namespace EventBus {
template <typename T>
class SubscriptionHandle;
}

namespace EventBusInternal {

inline constexpr const char* kLogTag = "EventBus";

template <typename T>
class EventChannel final : public EventChannelBase, public std::enable_shared_from_this<EventChannel<T>> {
  struct Passkey {};

 public:
  using Node = CallbackNode<T>;
  static constexpr int INITIAL_NODE_POPULATION = NodePool<T>::INITIAL_NODE_POPULATION;

  // A subscription whose addition was deferred because the channel was locked.
  struct Subscription {
    Node* node;
  };

  explicit EventChannel(Passkey) {}
  ~EventChannel() override;
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  // A new channel, joined to the reset-all broadcast.
  static std::shared_ptr<EventChannel> Create();
  // The process-wide channel of T, made on first use and never replaced.
  static EventChannel& global() { return *globalShared(); }
  static const std::shared_ptr<EventChannel>& globalShared();

  // Outside lock: set around a queued batch by the local event system.
  bool lockSubscriptions = false;
  bool locked() const { return lockSubscriptions || _deliveryDepth > 0; }
  bool debug() const { return _debug; }
  void SetDebug(bool debug) { _debug = debug; }

  // True when a consuming callback consumed the record.
  bool SendEvent(const T& ev);
  void Reset() override;

  // An empty callback is refused with a warning: it could never be removed.
  void Subscribe(const EventBus::Callback<T>& callback) { Subscribed(Unheld(callback)); }
  void Subscribe(const EventBus::TerminableCallback<T>& terminateCallback) {
    Subscribed(Unheld(terminateCallback));
  }
  NodeRef SubscribeGetNode(const EventBus::Callback<T>& callback) { return Subscribed(GetNode(callback)); }
  NodeRef SubscribeGetNode(const EventBus::TerminableCallback<T>& terminableCallback) {
    return Subscribed(GetNode(terminableCallback));
  }
  EventBus::SubscriptionHandle<T> GetSubscriptionHandle(const EventBus::Callback<T>& callback);
  EventBus::SubscriptionHandle<T> GetSubscriptionHandle(const EventBus::TerminableCallback<T>& terminableCallback);

  // Removes the newest equal subscription: a queued one first, then the list
  // from its tail. Nothing equal: nothing happens.
  void Unsubscribe(const EventBus::Callback<T>& callback) { UnsubscribeMatching(callback, &EventCallback<T>::callback); }
  void Unsubscribe(const EventBus::TerminableCallback<T>& terminableCallback) {
    UnsubscribeMatching(terminableCallback, &EventCallback<T>::terminableCallback);
  }
  void UnsubscribeWithNode(NodeRef node);
  // Every plain subscription bound to target; consuming ones stay.
  void UnsubscribeTarget(const void* target) override;

  // Appends an inactive node at once, locked or not.
  NodeRef RegisterCallback(const EventBus::Callback<T>& callback) { return Registered(GetNode(callback)); }
  NodeRef RegisterCallback(const EventBus::TerminableCallback<T>& terminableCallback) {
    return Registered(GetNode(terminableCallback));
  }

  void AddSubscription(NodeRef node, bool isActive) override;
  // Takes the node out without pooling it, so its holder can add it again.
  void RemoveSubscription(NodeRef node) override;
  void SubscribeSoft(NodeRef node) override;
  void UnsubscribeSoft(NodeRef node) override;

  bool HasSubscribers() const;
  void CleanUp() override { LeaveResets(this); }

  static NodeRef GetBlankNode() { return Held(NodePool<T>::Get()->ref()); }
  // A blank node with the callback stored, in no list.
  static NodeRef GetNode(const EventBus::Callback<T>& callback) {
    return Held(Stored(&EventCallback<T>::callback, callback));
  }
  static NodeRef GetNode(const EventBus::TerminableCallback<T>& terminableCallback) {
    return Held(Stored(&EventCallback<T>::terminableCallback, terminableCallback));
  }
  // Takes a node out of whichever channel holds it and pools it.
  static void DiscardNode(NodeRef node);

  static std::size_t PooledNodeCount() { return NodePool<T>::Count(); }
  static bool NodePoolCreated() { return NodePool<T>::Created(); }
  std::size_t ListedCount() const;
  std::size_t QueuedCount() const { return _queuedSubscriptions.size(); }

 private:
  struct DeliveryFrame {
    Node* next;
    DeliveryFrame* outer;
  };

  static Node* Resolve(NodeRef ref);
  template <typename Cb>
  static NodeRef Stored(Cb EventCallback<T>::*field, const Cb& cb) {
    Node* node = NodePool<T>::Get();
    node->record.*field = cb;
    return node->ref();
  }
  static NodeRef Held(NodeRef ref) {
    ref.node->held = true;
    return ref;
  }
  template <typename Cb>
  static NodeRef Unheld(const Cb& cb) {
    if constexpr (std::is_same_v<Cb, EventBus::Callback<T>>) {
      return Stored(&EventCallback<T>::callback, cb);
    } else {
      return Stored(&EventCallback<T>::terminableCallback, cb);
    }
  }
  // The node goes back to the pool when its callback is empty.
  NodeRef Subscribed(NodeRef ref) {
    Node* node = Resolve(ref);
    if (RefusedEmpty(node, "subscribe")) return {};
    SubscribeNode(node);
    return ref;
  }
  NodeRef Registered(NodeRef ref) {
    Node* node = Resolve(ref);
    if (RefusedEmpty(node, "register")) return {};
    RegisterNode(node);
    return ref;
  }
  static bool RefusedEmpty(Node* node, const char* what) {
    if (!node || node->record.callback || node->record.terminableCallback) return false;
    engine::Log::Warning(kLogTag, std::string("Refused to ") + what + " an empty callback on " + std::string(TypeName<T>()));
    NodePool<T>::Return(node);
    return true;
  }
  // Unlinked nodes nobody holds go back to the pool; held ones stay out.
  static void Dropped(Node* node) {
    node->state = NodeState::Out;
    node->channel = nullptr;
    if (!node->held) NodePool<T>::Return(node);
  }
  bool SendSingleEvent(const T& ev, DeliveryFrame& frame);
  void HandlePostEvent();
  void SubscribeNode(Node* node);
  void AddToSubscribeList(Node* node);
  void RegisterNode(Node* node);
  void Append(Node* node);
  void Unlink(Node* node);
  void Detach(Node* node);
  void RemoveFromCallbacks(Node* node, bool addBackToPool);
  template <typename Cb>
  void UnsubscribeMatching(const Cb& cb, Cb EventCallback<T>::*field);
  void DebugLine(const char* text, const std::string& target, const std::string& second) const;

  std::vector<Subscription> _queuedSubscriptions;
  Node* _head = nullptr;
  Node* _tail = nullptr;
  bool _reset = false;
  int _deliveryDepth = 0;
  DeliveryFrame* _deliveries = nullptr;  // innermost first
  bool _debug = false;
};

template <typename T>
std::shared_ptr<EventChannel<T>> EventChannel<T>::Create() {
  auto channel = std::make_shared<EventChannel>(Passkey{});
  JoinResetAll(channel);
  return channel;
}

template <typename T>
const std::shared_ptr<EventChannel<T>>& EventChannel<T>::globalShared() {
  // Intentionally immortal, so destructors at exit can still unsubscribe.
  static std::shared_ptr<EventChannel>* global = [] {
    auto* made = new std::shared_ptr<EventChannel>(Create());
    JoinGlobal(*made);
    return made;
  }();
  return *global;
}

template <typename T>
EventChannel<T>::~EventChannel() {
  // Nobody can reach this channel's subscriptions any more.
  while (_head) RemoveFromCallbacks(_head, true);
  while (!_queuedSubscriptions.empty()) RemoveFromCallbacks(_queuedSubscriptions.back().node, true);
}

template <typename T>
bool EventChannel<T>::SendEvent(const T& ev) {
  // A handler may drop the last owner of a per-object channel mid-delivery.
  std::shared_ptr<EventChannel> keepAlive = this->weak_from_this().lock();
  DeliveryFrame frame{nullptr, _deliveries};
  _deliveries = &frame;
  ++_deliveryDepth;
  struct Unwind {
    EventChannel& channel;
    DeliveryFrame& frame;
    ~Unwind() {
      channel._deliveries = frame.outer;
      if (--channel._deliveryDepth == 0) channel.HandlePostEvent();
    }
  } unwind{*this, frame};
  return SendSingleEvent(ev, frame);
}

template <typename T>
bool EventChannel<T>::SendSingleEvent(const T& ev, DeliveryFrame& frame) {
  bool consumed = false;
  for (Node* node = _head; node; node = frame.next) {
    frame.next = node->next;
    EventCallback<T>& record = node->record;
    if (record.targetDestroyed()) {
      engine::Log::Warning(kLogTag, "Dropped a subscription to " + std::string(TypeName<T>()) + " whose target was destroyed without unsubscribing: " + record.CallbackText());
      RemoveFromCallbacks(node, true);
      continue;
    }
    if (consumed || !record.isActive) continue;
    if (record.callback) {
      if (_debug) DebugLine("Sending event: ", record.callback.TargetText(), std::string(TypeName<EventCallback<T>>()));
      record.callback(ev);
    } else if (record.terminableCallback) {
      if (_debug) DebugLine("Sending Terminatable event: ", record.terminableCallback.TargetText(), std::string(TypeName<EventCallback<T>>()));
      consumed = record.terminableCallback(ev);
    }
  }
  return consumed;
}

template <typename T>
void EventChannel<T>::HandlePostEvent() {
  if (_reset) {
    _reset = false;
    Reset();
    return;
  }
  for (const Subscription& s : _queuedSubscriptions) {
    if (_debug) DebugLine("Handling Queued Subscribe: ", s.node->record.TargetText(), std::string(TypeName<EventCallback<T>>()));
    // Keeps the node's active flag: a node queued inactive stays inactive.
    s.node->state = NodeState::Out;
    s.node->channel = nullptr;
    Append(s.node);
  }
  _queuedSubscriptions.clear();
}

template <typename T>
void EventChannel<T>::Reset() {
  if (locked()) {
    _reset = true;
    return;
  }
  // Holders may still keep their nodes, so those are left out, not pooled.
  while (_head) {
    Node* node = _head;
    Detach(node);
    Dropped(node);
  }
  std::vector<Subscription> queued;
  queued.swap(_queuedSubscriptions);
  for (const Subscription& s : queued) Dropped(s.node);
}

template <typename T>
void EventChannel<T>::SubscribeNode(Node* node) {
  if (!node || node->state != NodeState::Out) return;
  // A blank node added by its holder (AddSubscription) has nothing to call.
  if (!node->record.callback && !node->record.terminableCallback) {
    engine::Log::Warning(kLogTag, "Refused to subscribe a node without a callback on " + std::string(TypeName<T>()));
    return;
  }
  if (!locked()) {
    if (_debug) DebugLine("Subscribe: ", node->record.TargetText(), std::string(TypeName<EventCallback<T>>()));
    AddToSubscribeList(node);
    return;
  }
  if (_debug) DebugLine("Queued Subscribe: ", node->record.TargetText(), std::string(TypeName<EventCallback<T>>()));
  node->record.isActive = true;
  node->state = NodeState::Queued;
  node->channel = this;
  _queuedSubscriptions.push_back(Subscription{node});
}

template <typename T>
void EventChannel<T>::AddToSubscribeList(Node* node) {
  if (node->state != NodeState::Out) return;
  node->record.isActive = true;
  Append(node);
}

template <typename T>
void EventChannel<T>::RegisterNode(Node* node) {
  if (!node || node->state != NodeState::Out) return;
  node->record.isActive = false;
  Append(node);
}

template <typename T>
void EventChannel<T>::Append(Node* node) {
  node->state = NodeState::Listed;
  node->channel = this;
  node->prev = _tail;
  node->next = nullptr;
  if (_tail) {
    _tail->next = node;
  } else {
    _head = node;
  }
  _tail = node;
}

template <typename T>
void EventChannel<T>::Unlink(Node* node) {
  for (DeliveryFrame* f = _deliveries; f; f = f->outer) {
    if (f->next == node) f->next = node->next;
  }
  if (node->prev) {
    node->prev->next = node->next;
  } else {
    _head = node->next;
  }
  if (node->next) {
    node->next->prev = node->prev;
  } else {
    _tail = node->prev;
  }
  node->prev = node->next = nullptr;
}

template <typename T>
void EventChannel<T>::Detach(Node* node) {
  Unlink(node);
  node->state = NodeState::Out;
  node->channel = nullptr;
}

template <typename T>
void EventChannel<T>::RemoveFromCallbacks(Node* node, bool addBackToPool) {
  if (node->channel == this && node->state == NodeState::Listed) {
    Detach(node);
  } else if (node->channel == this && node->state == NodeState::Queued) {
    std::erase_if(_queuedSubscriptions, [node](const Subscription& s) { return s.node == node; });
    node->state = NodeState::Out;
    node->channel = nullptr;
  } else if (node->state != NodeState::Out) {
    return;  // another channel's node, or already pooled
  }
  if (addBackToPool) NodePool<T>::Return(node);
}

template <typename T>
template <typename Cb>
void EventChannel<T>::UnsubscribeMatching(const Cb& cb, Cb EventCallback<T>::*field) {
  if (!cb) return;
  Node* found = nullptr;
  for (auto it = _queuedSubscriptions.rbegin(); it != _queuedSubscriptions.rend() && !found; ++it) {
    if (it->node->record.*field == cb) found = it->node;
  }
  for (Node* n = _tail; n && !found; n = n->prev) {
    if (n->record.*field == cb) found = n;
  }
  if (!found) return;
  if (_debug) DebugLine("Unsubscribe: ", cb.TargetText(), cb.ToString());
  RemoveFromCallbacks(found, true);
}

template <typename T>
typename EventChannel<T>::Node* EventChannel<T>::Resolve(NodeRef ref) {
  if (!ref.node) return nullptr;
  if (ref.node->recordType != RecordTag<T>()) throw std::bad_cast();
  if (ref.stale()) return nullptr;
  return static_cast<Node*>(ref.node);
}

template <typename T>
void EventChannel<T>::UnsubscribeWithNode(NodeRef ref) {
  if (Node* node = Resolve(ref)) RemoveFromCallbacks(node, true);
}

template <typename T>
void EventChannel<T>::DiscardNode(NodeRef ref) {
  Node* node = Resolve(ref);
  if (!node) return;
  if (node->channel) {
    node->channel->RemoveFromCallbacks(node, true);
  } else {
    NodePool<T>::Return(node);
  }
}

template <typename T>
void EventChannel<T>::UnsubscribeTarget(const void* target) {
  if (!target) return;
  for (Node* node = _head; node;) {
    Node* next = node->next;
    if (node->record.callback && node->record.callback.target() == target) RemoveFromCallbacks(node, true);
    node = next;
  }
}

template <typename T>
void EventChannel<T>::AddSubscription(NodeRef ref, bool isActive) {
  Node* node = Resolve(ref);
  if (!node) return;
  SubscribeNode(node);
  if (node->channel == this) node->record.isActive = isActive;
}

template <typename T>
void EventChannel<T>::RemoveSubscription(NodeRef ref) {
  if (Node* node = Resolve(ref)) RemoveFromCallbacks(node, false);
}

template <typename T>
void EventChannel<T>::SubscribeSoft(NodeRef ref) {
  Node* node = Resolve(ref);
  if (!node || (node->channel && node->channel != this)) return;
  if (_debug) DebugLine("Subscribe soft: ", node->record.TargetText(), node->record.CallbackText());
  node->record.isActive = true;
}

template <typename T>
void EventChannel<T>::UnsubscribeSoft(NodeRef ref) {
  Node* node = Resolve(ref);
  if (!node || (node->channel && node->channel != this)) return;
  if (_debug) DebugLine("Unsubscribe soft: ", node->record.TargetText(), node->record.CallbackText());
  node->record.isActive = false;
}

template <typename T>
bool EventChannel<T>::HasSubscribers() const {
  // A target destroyed without unsubscribing no longer counts.
  for (const Node* node = _head; node; node = node->next) {
    if (node->record.isActive && !node->record.targetDestroyed()) return true;
  }
  return false;
}

template <typename T>
std::size_t EventChannel<T>::ListedCount() const {
  std::size_t count = 0;
  for (const Node* node = _head; node; node = node->next) ++count;
  return count;
}

template <typename T>
void EventChannel<T>::DebugLine(const char* text, const std::string& target, const std::string& second) const {
  engine::Log::Info(kLogTag, std::string(text) + target + " " + second);
}

}  // namespace EventBusInternal

#include "events/subscription_handle.h"
