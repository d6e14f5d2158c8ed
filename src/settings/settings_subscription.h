#pragma once
// A display's one subscription to EvSettingsUpdated, held from enable to
// disable. The bus has no duplicate check, so subscribing twice is refused here.

#include "events/event_manager.h"

template <auto Handler>
class SettingsSubscription {
 public:
  template <typename C>
  void Subscribe(C* target) {
    if (subscribed_) return;
    EventBus::EventManager::Subscribe<Handler>(target);
    subscribed_ = true;
  }
  template <typename C>
  void Unsubscribe(C* target) {
    if (!subscribed_) return;
    EventBus::EventManager::Unsubscribe<Handler>(target);
    subscribed_ = false;
  }
  bool subscribed() const { return subscribed_; }

 private:
  bool subscribed_ = false;
};
