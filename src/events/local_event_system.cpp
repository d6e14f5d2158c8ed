#include "events/local_event_system.h"

#include <string>
#include <utility>

#include "engine/core/log.h"

namespace EventBusInternal {

LocalEventSystem::~LocalEventSystem() {
  DropQueue(_queuedPhysicsStepEvents);
  DropQueue(_queuedLateFrameEvents);
  DropQueue(_secondaryQueuedEvents);
}

void LocalEventSystem::DropQueue(Queue& queue) {
  // Dropped records are never delivered; they go back to their pools.
  for (QueuedEventBase* record : queue) record->Release();
  queue.clear();
}

void LocalEventSystem::SendQueuedEvents(Queue& queue) {
  // The batch is exactly what was queued when the flush began, and it lives
  // on this stack frame, not in the component.
  Queue batch = std::exchange(queue, std::move(_spareQueue));
  _spareQueue = Queue{};
  _sendingQueuedEvents = true;

  struct Finish {
    LocalEventSystem& system;
    Queue& queue;
    Queue& batch;
    std::shared_ptr<const bool> alive;
    ~Finish() {
      // No channel is unlocked before the whole batch was delivered.
      for (QueuedEventBase* record : batch) {
        record->UnlockSystem();
        record->Release();
      }
      if (!*alive) return;  // a handler destroyed the component
      batch.clear();
      system._spareQueue = std::move(batch);
      system._sendingQueuedEvents = false;
      if (system._reset) {
        system._reset = false;
        system.Reset();
        return;
      }
      for (QueuedEventBase* record : system._secondaryQueuedEvents) queue.push_back(record);
      system._secondaryQueuedEvents.clear();
      // Disabled mid-batch: what would wait for the physics step is dropped.
      if (&queue == &system._queuedPhysicsStepEvents && !system.isActiveAndEnabled()) DropQueue(queue);
    }
  } finish{*this, queue, batch, liveness()};

  for (QueuedEventBase* record : batch) record->LockSystem();
  for (QueuedEventBase* record : batch) record->Send();
}

void LocalEventSystem::FixedUpdate() {
  if (!_queuedPhysicsStepEvents.empty()) SendQueuedEvents(_queuedPhysicsStepEvents);
}

void LocalEventSystem::LateUpdate() {
  std::shared_ptr<const bool> alive = liveness();
  for (int batches = 0; !_queuedLateFrameEvents.empty(); ++batches) {
    if (batches == kMaxLateFrameBatches) {
      engine::Log::Warning(kLogTag, "Late-frame events on " + gameObject().name() + " kept queueing more; " +
                                        std::to_string(_queuedLateFrameEvents.size()) + " wait for the next frame");
      return;
    }
    SendQueuedEvents(_queuedLateFrameEvents);
    if (!*alive) return;
  }
}

void LocalEventSystem::OnDisable() { DropQueue(_queuedPhysicsStepEvents); }

void LocalEventSystem::OnDestroy() {
  for (const std::shared_ptr<EventChannelBase>& channel : _eventSystemsList) channel->CleanUp();
}

void LocalEventSystem::Reset() {
  if (_sendingQueuedEvents) {
    _reset = true;
    return;
  }
  for (const std::shared_ptr<EventChannelBase>& channel : _eventSystemsList) channel->Reset();
  DropQueue(_queuedPhysicsStepEvents);
  DropQueue(_queuedLateFrameEvents);
  DropQueue(_secondaryQueuedEvents);
  _eventSystemsDict.clear();
  _eventSystemsList.clear();
}

void LocalEventSystem::UnsubscribeTarget(const void* target) {
  for (const std::shared_ptr<EventChannelBase>& channel : _eventSystemsList) channel->UnsubscribeTarget(target);
}

}  // namespace EventBusInternal
