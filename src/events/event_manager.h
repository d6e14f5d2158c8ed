#pragma once
// The event bus (subsystem 3). Components announce facts as small value
// records and listen for them by record type:
//
//   EventManager::SendEvent(EvStageLoaded(stage));
//   EventManager::Subscribe<&ViewManager::OnStageLoaded>(this);    // OnEnable
//   EventManager::Unsubscribe<&ViewManager::OnStageLoaded>(this);  // OnDisable
//
// Every record type has one global channel; a send with the default mode calls
// every subscriber, in subscription order, before it returns. Scene objects
// can also carry channels of their own (LocalEventSystem), and a send can be
// queued to the next physics step or late update. Main thread only.

#include <concepts>
#include <cstddef>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "events/attribute_subscription.h"
#include "events/callback.h"
#include "events/event_channel.h"
#include "events/local_event_system.h"
#include "events/send_mode.h"
#include "events/subscription_handle.h"

namespace EventBus {

class EventAttributeHandler;

// A value type with a default constructor.
template <typename T>
concept EventRecord = std::default_initializable<T> && std::copy_constructible<T>;

class EventManager {
 public:
  static constexpr const char* HELPER_NAME = "[EventManager Helper]";

  template <typename T>
  using Channel = EventBusInternal::EventChannel<T>;
  using LocalEventSystem = EventBusInternal::LocalEventSystem;

  // The mode that Default stands for; Immediate from the start.
  static EventSendMode defaultSendMode();
  // Default has no meaning here: logged and ignored.
  static void SetDefaultSendMode(EventSendMode value);

  // Global channel operations.

  // True only when an immediate delivery was consumed.
  template <EventRecord T>
  static bool SendEvent(const T& ev, EventSendMode mode = EventSendMode::Default);

  template <EventRecord T>
  static void Subscribe(const Callback<T>& callback) {
    Channel<T>::global().Subscribe(callback);
  }
  template <EventRecord T>
  static void SubscribeTerminable(const TerminableCallback<T>& terminableCallback) {
    Channel<T>::global().Subscribe(terminableCallback);
  }
  template <EventRecord T>
  static void Unsubscribe(const Callback<T>& callback) {
    Channel<T>::global().Unsubscribe(callback);
  }
  template <EventRecord T>
  static void UnsubscribeTerminable(const TerminableCallback<T>& terminableCallback) {
    Channel<T>::global().Unsubscribe(terminableCallback);
  }
  // A member function bound to its object, record type and kind deduced.
  template <auto M, typename C>
  static void Subscribe(C* target) {
    Channel<RecordOf<M>>::global().Subscribe(MakeCallback<M>(target));
  }
  template <auto M, typename C>
  static void Unsubscribe(C* target) {
    Channel<RecordOf<M>>::global().Unsubscribe(MakeCallback<M>(target));
  }

  template <EventRecord T>
  static void Reset() {
    Channel<T>::global().Reset();
  }
  template <EventRecord T>
  static bool HasSubscribers() {
    return Channel<T>::global().HasSubscribers();
  }
  template <EventRecord T>
  static SubscriptionHandle<T> GetSubscriptionHandle(const Callback<T>& callback) {
    return Channel<T>::global().GetSubscriptionHandle(callback);
  }
  template <EventRecord T>
  static SubscriptionHandle<T> GetSubscriptionHandleTerminable(const TerminableCallback<T>& terminableCallback) {
    return Channel<T>::global().GetSubscriptionHandle(terminableCallback);
  }

  // Every plain subscription bound to target, on every global channel.
  template <typename C>
  static void UnsubscribeTarget(const C* target) {
    EventBusInternal::EventChannelBase::RaiseUnsubscribeTarget(EventBusInternal::TargetIdentity(target));
  }
  static void ResetGlobal() { EventBusInternal::EventChannelBase::RaiseGlobalReset(); }
  static void ResetAll() { EventBusInternal::EventChannelBase::RaiseResetAll(); }

  // Per-object operations. Each adds a LocalEventSystem to an object that has
  // none, queries and removals included.

  static LocalEventSystem& GetLocalSystem(engine::GameObject& obj);
  static void InitializeEventSystem(engine::GameObject& obj) { GetLocalSystem(obj); }
  static void ResetEventSystem(engine::GameObject& obj) { GetLocalSystem(obj).Reset(); }
  template <typename C>
  static void UnsubscribeTarget(engine::GameObject& obj, const C* target) {
    GetLocalSystem(obj).UnsubscribeTarget(EventBusInternal::TargetIdentity(target));
  }

  template <EventRecord T>
  static void Subscribe(engine::GameObject& obj, const Callback<T>& callback) {
    GetLocalSystem(obj).Subscribe(callback);
  }
  template <EventRecord T>
  static void SubscribeTerminable(engine::GameObject& obj, const TerminableCallback<T>& terminableCallback) {
    GetLocalSystem(obj).Subscribe(terminableCallback);
  }
  template <EventRecord T>
  static void Unsubscribe(engine::GameObject& obj, const Callback<T>& callback) {
    GetLocalSystem(obj).Unsubscribe(callback);
  }
  template <EventRecord T>
  static void UnsubscribeTerminable(engine::GameObject& obj, const TerminableCallback<T>& terminableCallback) {
    GetLocalSystem(obj).Unsubscribe(terminableCallback);
  }
  template <EventRecord T>
  static bool SendEvent(engine::GameObject& obj, const T& ev, EventSendMode mode = EventSendMode::Default) {
    return GetLocalSystem(obj).SendEvent(ev, mode);
  }
  // The object first, then its children depth first; stops at the first
  // object whose delivery was consumed.
  template <EventRecord T>
  static bool SendEventDeep(engine::GameObject& obj, const T& ev, EventSendMode mode = EventSendMode::Default);
  template <EventRecord T>
  static EventHandle<T> GetEventHandle(engine::GameObject& obj) {
    return GetLocalSystem(obj).GetEventHandle<T>();
  }
  template <EventRecord T>
  static SubscriptionHandle<T> GetSubscriptionHandle(engine::GameObject& obj, const Callback<T>& callback) {
    return GetLocalSystem(obj).GetSubscriptionHandle(callback);
  }
  template <EventRecord T>
  static SubscriptionHandle<T> GetSubscriptionHandleTerminable(engine::GameObject& obj,
                                                               const TerminableCallback<T>& terminableCallback) {
    return GetLocalSystem(obj).GetSubscriptionHandle(terminableCallback);
  }
  template <EventRecord T>
  static bool HasSubscribers(engine::GameObject& obj) {
    return GetLocalSystem(obj).HasSubscribers<T>();
  }

  // The helper that hosts queued global sends, if one stands now.
  static LocalEventSystem* currentHelper() { return _mHelper.get(); }

 private:
  friend class EventAttributeHandler;

  template <auto M>
  using RecordOf = typename EventBusInternal::MemberTraits<decltype(M)>::Record;

  // Attribute-bound listeners: a node in the global channel, inactive.
  template <typename P, typename R>
  static EventBusInternal::AttributeSubscription RegisterCallback(const Delegate<R, P>& callback) {
    const std::shared_ptr<Channel<P>>& channel = Channel<P>::globalShared();
    return EventBusInternal::AttributeSubscription{channel, channel->RegisterCallback(callback),
                                                   &Channel<P>::DiscardNode};
  }

  // Made on demand in the active scene; gone with that scene.
  static LocalEventSystem* _helper();

  static inline engine::Ref<LocalEventSystem> _mHelper;
};

template <EventRecord T>
bool EventManager::SendEvent(const T& ev, EventSendMode mode) {
  mode = EventBusInternal::ResolveSendMode(mode);
  if (mode == EventSendMode::Immediate) return Channel<T>::global().SendEvent(ev);
  if (LocalEventSystem* helper = _helper()) {
    helper->SendEventWithSystem(ev, Channel<T>::globalShared(), mode);
    return false;
  }
  // No frame loop to queue on: deliver now rather than lose the record.
  engine::Log::Warning(EventBusInternal::kLogTag,
                       "No scene to queue " + std::string(EventBusInternal::TypeName<T>()) + " on; delivered at once");
  Channel<T>::global().SendEvent(ev);
  return false;
}

template <EventRecord T>
bool EventManager::SendEventDeep(engine::GameObject& obj, const T& ev, EventSendMode mode) {
  if (SendEvent(obj, ev, mode)) return true;
  engine::Ref<engine::GameObject> self(obj);
  for (std::size_t i = 0; self && i < obj.transform().childCount(); ++i) {
    if (SendEventDeep(obj.transform().GetChild(i)->gameObject(), ev, mode)) return true;
  }
  return false;
}

}  // namespace EventBus
