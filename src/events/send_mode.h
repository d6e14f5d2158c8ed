#pragma once
// How a send is delivered: now, or queued until the hosting local event
// system's next physics step or late update. Default stands for
// EventManager::defaultSendMode; a stored value above 3 acts as OnLateFrame.

#include <cstdint>

namespace EventBus {

enum class EventSendMode : std::int32_t {
  Default = 0,
  Immediate = 1,
  OnNextPhysicsStep = 2,
  OnLateFrame = 3,
};

}  // namespace EventBus

namespace EventBusInternal {

// Default replaced by the manager's default mode; never returns Default.
EventBus::EventSendMode ResolveSendMode(EventBus::EventSendMode mode);

}  // namespace EventBusInternal
