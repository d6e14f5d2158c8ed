#pragma once
// EventAttributeHandler: binds handler methods of its object's behaviours to
// channels by marks, in place of explicit Subscribe and Unsubscribe calls. A
// behaviour lists its marked handlers in a compile-time table:
//
//   class DoorView : public engine::Component, public EventBus::IEventListeners {
//     void ListEventHandlers(EventBus::MarkedHandlers& h) override {
//       h.Add<&DoorView::OnStageReset>(this, EventBus::GlobalEventListener{});
//       h.Add<&DoorView::OnOpen>(this, EventBus::ParentCompEventListener::Of<Room>());
//     }
//   };
//
// Bindings are made once, at the first of the wake and the pool's OnCreate;
// they are active while the handler is enabled, and ancestor bindings follow
// the object to a new parent at the next late update. A handler returning bool
// consumes the record when it returns true.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "events/attribute_subscription.h"
#include "events/callback.h"
#include "events/event_manager.h"
#include "events/local_event_system.h"
#include "events/type_name.h"

namespace EventBus {

// Binds to the global channel of the handler's record type.
struct GlobalEventListener {};
// Binds to the channel of the own object's local event system.
struct LocalEventListener {};
// Binds to the local event system of the first object, from the own object
// (or its parent, with skipSelf) upwards, that holds a component of a type.
struct ParentCompEventListener {
  template <typename Comp>
  static ParentCompEventListener Of(bool skipSelf = false) {
    static_assert(std::is_base_of_v<engine::Component, Comp>, "the type to look for must be a component");
    return ParentCompEventListener{EventBusInternal::RecordTag<Comp>(),
                                   [](engine::GameObject& go) -> engine::Component* { return go.GetComponent<Comp>(); },
                                   skipSelf};
  }

  const void* compToLookFor;
  engine::Component* (*find)(engine::GameObject& go);
  bool skipSelf;
};

class EventAttributeHandler;

// What a behaviour's table writes into.
class MarkedHandlers {
 public:
  template <auto M, typename C, typename Mark>
  void Add(C* behaviour, const Mark& mark) {
    ++count_;
    if (handler_) Bind(MakeCallback<M>(behaviour), mark);
  }
  // A static handler: bound without a target, it stays bound.
  template <auto F, typename Mark>
  void AddStatic(const Mark& mark) {
    ++count_;
    if (handler_) Bind(MakeCallback<F>(), mark);
  }

  int count() const { return count_; }

 private:
  friend class EventAttributeHandler;
  explicit MarkedHandlers(EventAttributeHandler* handler) : handler_(handler) {}
  template <typename R, typename P, typename Mark>
  void Bind(const Delegate<R, P>& callback, const Mark& mark);

  EventAttributeHandler* handler_;
  int count_ = 0;
};

// A behaviour with marked handlers.
class IEventListeners {
 public:
  virtual ~IEventListeners() = default;
  virtual void ListEventHandlers(MarkedHandlers& handlers) = 0;
};

class EventAttributeHandler final : public engine::Component {
 public:
  void Awake() override { RegisterEvents(); }
  // The instance pool's creation message.
  void OnCreate() { RegisterEvents(); }
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  // Withdraws every binding and gives its node back to the pool.
  void OnDestroy() override;

  // Resolves every ancestor binding again.
  void UpdateParentSubscriptions();
  // Adds a handler to an object whose behaviours have marked handlers.
  static void CheckAddHandler(engine::GameObject& objToCheck);

  std::size_t subscriptionCount() const { return _subscriptions.size(); }
  int parentSearchCount() const { return parentSearches_; }

 private:
  friend class MarkedHandlers;
  using AttributeSubscription = EventBusInternal::AttributeSubscription;
  using LocalEventSystem = EventBusInternal::LocalEventSystem;

  class ParentListenerBase {
   public:
    virtual ~ParentListenerBase() = default;
    virtual void UpdateSystem(LocalEventSystem* system) = 0;

    std::shared_ptr<AttributeSubscription> attributeSubscription;
    ParentCompEventListener parentType{};
    bool isSubscribed = false;
    bool skipSelf = false;
  };

  template <typename P>
  class ParentListener final : public ParentListenerBase {
   public:
    template <typename R>
    explicit ParentListener(const Delegate<R, P>& callback) {
      attributeSubscription = std::make_shared<AttributeSubscription>(AttributeSubscription{
          nullptr, EventBusInternal::EventChannel<P>::GetNode(callback), &EventBusInternal::EventChannel<P>::DiscardNode});
    }
    void UpdateSystem(LocalEventSystem* system) override {
      if (system) {
        system->UpdateAttributeSubscription<P>(*attributeSubscription);
      } else {
        attributeSubscription->system = nullptr;
      }
    }
  };

  void RegisterEvents();
  void RegisterBehaviour(IEventListeners& behaviour);
  template <typename R, typename P>
  void Bind(const Delegate<R, P>& callback, GlobalEventListener) {
    _subscriptions.push_back(std::make_shared<AttributeSubscription>(EventManager::RegisterCallback(callback)));
  }
  template <typename R, typename P>
  void Bind(const Delegate<R, P>& callback, LocalEventListener) {
    _subscriptions.push_back(std::make_shared<AttributeSubscription>(_eventSystem->RegisterCallback(callback)));
  }
  template <typename R, typename P>
  void Bind(const Delegate<R, P>& callback, const ParentCompEventListener& mark) {
    auto listener = std::make_unique<ParentListener<P>>(callback);
    listener->parentType = mark;
    listener->skipSelf = mark.skipSelf;
    _subscriptions.push_back(listener->attributeSubscription);
    _parentSubscriptions.push_back(std::move(listener));
  }
  engine::Component* GetComponentInParentInactive(const ParentCompEventListener& mark, bool skipSelf);

  bool _initialized = false;
  engine::Ref<LocalEventSystem> _eventSystem;
  std::vector<std::shared_ptr<AttributeSubscription>> _subscriptions;
  std::vector<std::unique_ptr<ParentListenerBase>> _parentSubscriptions;
  engine::Ref<engine::GameObject> _curParent;
  int parentSearches_ = 0;
};

template <typename R, typename P, typename Mark>
void MarkedHandlers::Bind(const Delegate<R, P>& callback, const Mark& mark) {
  handler_->Bind(callback, mark);
}

}  // namespace EventBus
