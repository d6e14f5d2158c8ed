/*
 * Binds the marked handlers listed by an object's behaviours to event channels, then mutes, moves
 * and discards those bindings as the object changes. Registration passes each behaviour a
 * MarkedHandlers whose Bind calls fill _subscriptions. Ancestor bindings also enter
 * _parentSubscriptions, sharing the same subscription record, so enabling, disabling and
 * destruction need only walk the first list.
 */
#include "events/event_attribute_handler.h"

#include "engine/core/transform.h"

namespace EventBus {
namespace {

engine::GameObject* ParentObject(engine::GameObject& go) {
  engine::Transform* parent = go.transform().parent();
  return parent ? &parent->gameObject() : nullptr;
}

}  // namespace

void EventAttributeHandler::RegisterEvents() {
  if (_initialized) return;
  _initialized = true;
  _eventSystem = &EventManager::GetLocalSystem(gameObject());
  // A behaviour disabled now is never bound later.
  std::vector<engine::Ref<engine::Component>> behaviours;
  // Listing handlers runs behaviour code that could change the component list, so the loop below
  // walks this copy and skips references that have gone empty.
  for (const auto& c : gameObject().components()) behaviours.emplace_back(c.get());
  for (const engine::Ref<engine::Component>& c : behaviours) {
    if (!c || !c->enabled()) continue;
    if (auto* listeners = dynamic_cast<IEventListeners*>(c.get())) RegisterBehaviour(*listeners);
  }
}

void EventAttributeHandler::RegisterBehaviour(IEventListeners& behaviour) {
  MarkedHandlers handlers(this);
  behaviour.ListEventHandlers(handlers);
  // Bind only records an ancestor binding; this call gives it a channel. Ancestor bindings of
  // behaviours registered earlier are resolved again too, and rejoin at the tail.
  UpdateParentSubscriptions();
}

void EventAttributeHandler::OnEnable() {
  for (const auto& sub : _subscriptions) {
    if (sub->system) sub->system->SubscribeSoft(sub->node);
  }
}

void EventAttributeHandler::OnDisable() {
  for (const auto& sub : _subscriptions) {
    if (sub->system) sub->system->UnsubscribeSoft(sub->node);
  }
}

void EventAttributeHandler::LateUpdate() {
  if (_curParent.get() != ParentObject(gameObject())) UpdateParentSubscriptions();
}

void EventAttributeHandler::OnDestroy() {
  for (const auto& sub : _subscriptions) {
    // Works without a system as well, so an ancestor binding that found no match still gives its
    // node back.
    sub->discard(sub->node);
    sub->system = nullptr;
  }
  for (const auto& listener : _parentSubscriptions) listener->isSubscribed = false;
}

engine::Component* EventAttributeHandler::GetComponentInParentInactive(const ParentCompEventListener& mark,
                                                                       bool skipSelf) {
  ++parentSearches_;
  engine::GameObject* go = skipSelf ? ParentObject(gameObject()) : &gameObject();
  for (; go; go = ParentObject(*go)) {
    if (engine::Component* found = mark.find(*go)) return found;
  }
  return nullptr;
}

void EventAttributeHandler::UpdateParentSubscriptions() {
  // Remembers only the last successful search. Bindings to A, A, B cost two searches; A, B, A cost
  // three if B is found, since B replaces A.
  struct Cache {
    const void* type = nullptr;
    bool skipSelf = false;
    LocalEventSystem* system = nullptr;
  } cache;
  for (const auto& listener : _parentSubscriptions) {
    AttributeSubscription& sub = *listener->attributeSubscription;
    if (listener->isSubscribed) {
      listener->isSubscribed = false;
      // Must precede UpdateSystem, which overwrites the system the node is linked through. The
      // node is not pooled, so it can be added again below.
      if (sub.system) sub.system->RemoveSubscription(sub.node);
    }
    if (cache.system && cache.type == listener->parentType.compToLookFor && cache.skipSelf == listener->skipSelf) {
      listener->UpdateSystem(cache.system);
    } else if (engine::Component* found = GetComponentInParentInactive(listener->parentType, listener->skipSelf)) {
      cache = Cache{listener->parentType.compToLookFor, listener->skipSelf,
                    &EventManager::GetLocalSystem(found->gameObject())};
      listener->UpdateSystem(cache.system);
    } else {
      listener->UpdateSystem(nullptr);
    }
    if (sub.system) {
      // A disabled handler keeps its bindings silent until it is enabled.
      sub.system->AddSubscription(sub.node, enabled() && gameObject().activeSelf());
      listener->isSubscribed = true;
    }
  }
  // Stored even when nothing was found, so LateUpdate does not repeat a failed search every frame.
  _curParent = ParentObject(gameObject());
}

void EventAttributeHandler::CheckAddHandler(engine::GameObject& objToCheck) {
  if (objToCheck.GetComponent<EventAttributeHandler>()) return;
  for (const auto& c : objToCheck.components()) {
    auto* listeners = dynamic_cast<IEventListeners*>(c.get());
    if (!listeners) continue;
    // With a null handler, Add counts the marks but binds nothing.
    MarkedHandlers counter(nullptr);
    listeners->ListEventHandlers(counter);
    if (counter.count() > 0) {
      objToCheck.AddComponent<EventAttributeHandler>();
      return;
    }
  }
}

}  // namespace EventBus
