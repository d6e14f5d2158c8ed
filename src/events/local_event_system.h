#pragma once
// LocalEventSystem: a component that gives its scene object channels of its
// own, one per record type, and hosts queued delivery. A record sent with
// OnNextPhysicsStep waits for the component's next physics step, one sent with
// OnLateFrame for its next late update; each queue is then delivered as one
// batch. The event manager also hosts its queued global sends on one.
//
// Channels are shared-owned: handles and queued records keep a channel alive
// after the component has forgotten it or gone. A batch is swapped out of the
// component before it is delivered, so a handler may disable, reset or even
// destroy the component mid-batch: the batch is still delivered, every channel
// it locked is unlocked and every record goes back to its pool once.

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "events/attribute_subscription.h"
#include "events/event_channel.h"
#include "events/send_mode.h"
#include "events/subscription_handle.h"
#include "events/type_name.h"

namespace EventBusInternal {

class LocalEventSystem final : public engine::Component {
 public:
  // A queued copy of one record and the channel to deliver it on.
  class QueuedEventBase {
   public:
    virtual ~QueuedEventBase() = default;
    virtual void Send() = 0;
    virtual void LockSystem() = 0;
    virtual void UnlockSystem() = 0;
    // Back to its type's pool, holding no record and no channel.
    virtual void Release() = 0;

    std::shared_ptr<EventChannelBase> eventSystem;
  };

  template <typename T>
  class QueuedEvent final : public QueuedEventBase {
   public:
    static constexpr int INITIAL_STARTING_COUNT = 10;

    T eventToSend{};

    static QueuedEvent* Get();
    static std::size_t PoolCount() { return pool().stack.size(); }

    void Send() override { channel().SendEvent(eventToSend); }
    void LockSystem() override { channel().lockSubscriptions = true; }
    void UnlockSystem() override { channel().lockSubscriptions = false; }
    void Release() override;

   private:
    EventChannel<T>& channel() { return static_cast<EventChannel<T>&>(*eventSystem); }
    struct Pool {
      bool created = false;
      std::vector<QueuedEvent*> stack;
      std::deque<QueuedEvent> storage;
    };
    // Intentionally immortal, shared by every component.
    static Pool& pool() {
      static Pool* p = new Pool;
      return *p;
    }
    bool pooled_ = false;
  };

  // A late update repeats its batches while handlers keep queueing; it gives
  // up after this many in one frame and leaves the rest for the next.
  static constexpr int kMaxLateFrameBatches = 16;

  ~LocalEventSystem() override;

  // Plain (R = void) or consuming (R = bool) callbacks alike.
  template <typename R, typename T>
  void Subscribe(const EventBus::Delegate<R, T>& callback) {
    GetSystem<T>()->Subscribe(callback);
  }
  template <typename R, typename T>
  void Unsubscribe(const EventBus::Delegate<R, T>& callback) {
    GetSystem<T>()->Unsubscribe(callback);
  }
  template <typename T>
  void TurnOnDebug() {
    GetSystem<T>()->SetDebug(true);
  }
  template <typename T>
  bool HasSubscribers() {
    return GetSystem<T>()->HasSubscribers();
  }
  template <typename T>
  EventBus::EventHandle<T> GetEventHandle() {
    return EventBus::EventHandle<T>(GetSystem<T>());
  }
  template <typename R, typename T>
  EventBus::SubscriptionHandle<T> GetSubscriptionHandle(const EventBus::Delegate<R, T>& callback) {
    return GetSystem<T>()->GetSubscriptionHandle(callback);
  }

  // True only when an immediate delivery was consumed.
  template <typename T>
  bool SendEvent(const T& ev, EventBus::EventSendMode mode = EventBus::EventSendMode::Default) {
    return SendEventWithSystem(ev, GetSystem<T>(), mode);
  }
  template <typename T>
  bool SendEventWithSystem(const T& ev, const std::shared_ptr<EventChannel<T>>& channel, EventBus::EventSendMode mode);

  // Attribute-bound listeners: a node in this object's channel, inactive.
  template <typename P, typename R>
  AttributeSubscription RegisterCallback(const EventBus::Delegate<R, P>& callback) {
    std::shared_ptr<EventChannel<P>> channel = GetSystem<P>();
    return AttributeSubscription{channel, channel->RegisterCallback(callback), &EventChannel<P>::DiscardNode};
  }
  template <typename P>
  void UpdateAttributeSubscription(AttributeSubscription& attSub) {
    attSub.system = GetSystem<P>();
  }

  // Drops every channel and queued record; deferred to the end of a batch.
  void Reset();
  void UnsubscribeTarget(const void* target);

  template <typename T>
  std::shared_ptr<EventChannel<T>> GetSystem();

  std::size_t channelCount() const { return _eventSystemsList.size(); }
  std::size_t queuedPhysicsStepCount() const { return _queuedPhysicsStepEvents.size(); }
  std::size_t queuedLateFrameCount() const { return _queuedLateFrameEvents.size(); }

  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  using Queue = std::vector<QueuedEventBase*>;
  void SendQueuedEvents(Queue& queue);
  static void DropQueue(Queue& queue);

  std::unordered_map<const void*, std::shared_ptr<EventChannelBase>> _eventSystemsDict;
  std::vector<std::shared_ptr<EventChannelBase>> _eventSystemsList;
  Queue _queuedPhysicsStepEvents;
  Queue _queuedLateFrameEvents;
  Queue _secondaryQueuedEvents;
  Queue _spareQueue;  // keeps a swapped-out batch's storage for reuse
  bool _sendingQueuedEvents = false;
  bool _reset = false;
};

template <typename T>
LocalEventSystem::QueuedEvent<T>* LocalEventSystem::QueuedEvent<T>::Get() {
  Pool& p = pool();
  if (!p.created) {
    p.created = true;
    for (int i = 0; i < INITIAL_STARTING_COUNT; ++i) {
      QueuedEvent& fresh = p.storage.emplace_back();
      fresh.pooled_ = true;
      p.stack.push_back(&fresh);
    }
  }
  QueuedEvent* record;
  if (!p.stack.empty()) {
    record = p.stack.back();
    p.stack.pop_back();
  } else {
    record = &p.storage.emplace_back();
  }
  record->pooled_ = false;
  return record;
}

template <typename T>
void LocalEventSystem::QueuedEvent<T>::Release() {
  if (pooled_) return;
  pooled_ = true;
  eventSystem.reset();
  eventToSend = T{};  // a pooled copy must not keep what the record refers to alive
  pool().stack.push_back(this);
}

template <typename T>
std::shared_ptr<EventChannel<T>> LocalEventSystem::GetSystem() {
  auto found = _eventSystemsDict.find(RecordTag<T>());
  if (found != _eventSystemsDict.end()) return std::static_pointer_cast<EventChannel<T>>(found->second);
  std::shared_ptr<EventChannel<T>> channel = EventChannel<T>::Create();
  _eventSystemsDict.emplace(RecordTag<T>(), channel);
  _eventSystemsList.push_back(channel);
  return channel;
}

template <typename T>
bool LocalEventSystem::SendEventWithSystem(const T& ev, const std::shared_ptr<EventChannel<T>>& channel,
                                           EventBus::EventSendMode mode) {
  mode = ResolveSendMode(mode);
  if (mode == EventBus::EventSendMode::Immediate) return channel->SendEvent(ev);
  QueuedEvent<T>* record = QueuedEvent<T>::Get();
  record->eventSystem = channel;
  record->eventToSend = ev;
  if (_sendingQueuedEvents) {
    _secondaryQueuedEvents.push_back(record);
  } else if (mode == EventBus::EventSendMode::OnNextPhysicsStep) {
    _queuedPhysicsStepEvents.push_back(record);
  } else {
    _queuedLateFrameEvents.push_back(record);
  }
  return false;
}

}  // namespace EventBusInternal
