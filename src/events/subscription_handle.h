#pragma once
// Grips on one channel: SubscriptionHandle<T> subscribes one callback and later
// removes exactly that subscription by its node; EventHandle<T> sends on the
// channel without looking it up again. Both are plain values; they share
// ownership of a per-object channel, so a channel outlives the handles to it.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "events/event_channel.h"

namespace EventBus {

template <typename T>
class SubscriptionHandle {
 public:
  using Channel = EventBusInternal::EventChannel<T>;

  SubscriptionHandle(std::shared_ptr<Channel> system, Callback<T> callback)
      : _system(std::move(system)), _callback(std::move(callback)) {}
  SubscriptionHandle(std::shared_ptr<Channel> system, TerminableCallback<T> terminableCallback)
      : _system(std::move(system)), _terminableCallback(std::move(terminableCallback)) {}

  // Each call adds a subscription (deferred while the channel is locked); the
  // handle remembers only the newest.
  void Subscribe() {
    if (!_system) return;
    if (_callback) {
      _node = _system->SubscribeGetNode(_callback);
    } else if (_terminableCallback) {
      _node = _system->SubscribeGetNode(_terminableCallback);
    }
  }

  // Removes the remembered subscription, listed or still queued. Twice, or
  // after the node went back to the pool, it does nothing.
  void Unsubscribe() {
    if (_system && _node) _system->UnsubscribeWithNode(_node);
  }

  EventBusInternal::NodeRef node() const { return _node; }

 private:
  std::shared_ptr<Channel> _system;
  Callback<T> _callback;
  TerminableCallback<T> _terminableCallback;
  EventBusInternal::NodeRef _node;
};

template <typename T>
class EventHandle {
 public:
  using Channel = EventBusInternal::EventChannel<T>;

  EventHandle() = default;
  explicit EventHandle(std::shared_ptr<Channel> eventSystem) : _eventSystem(std::move(eventSystem)) {}

  // Immediate, whatever the default send mode.
  void SendEvent(const T& ev) const {
    if (_eventSystem) _eventSystem->SendEvent(ev);
  }

  bool Equals(const EventHandle& other) const { return _eventSystem == other._eventSystem; }
  template <typename U>
  bool Equals(const EventHandle<U>&) const {
    return false;  // another record type: another channel
  }
  std::size_t GetHashCode() const { return _eventSystem ? std::hash<const void*>{}(_eventSystem.get()) : 0; }

  friend bool operator==(const EventHandle& a, const EventHandle& b) { return a.Equals(b); }

 private:
  std::shared_ptr<Channel> _eventSystem;
};

}  // namespace EventBus

namespace EventBusInternal {

template <typename T>
EventBus::SubscriptionHandle<T> EventChannel<T>::GetSubscriptionHandle(const EventBus::Callback<T>& callback) {
  return EventBus::SubscriptionHandle<T>(this->shared_from_this(), callback);
}

template <typename T>
EventBus::SubscriptionHandle<T> EventChannel<T>::GetSubscriptionHandle(const EventBus::TerminableCallback<T>& terminableCallback) {
  return EventBus::SubscriptionHandle<T>(this->shared_from_this(), terminableCallback);
}

}  // namespace EventBusInternal
