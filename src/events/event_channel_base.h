#pragma once
// The untyped base of every event channel, and the process-wide broadcast
// lists through which the event manager resets or prunes channels of any type.
// The lists hold weak references: a per-object channel that has gone away is
// skipped and dropped from the list at the next broadcast.

#include <memory>
#include <vector>

#include "events/callback_node.h"

namespace EventBusInternal {

class EventChannelBase {
 public:
  virtual ~EventChannelBase() = default;

  // Node operations take the node untyped so that holders of a base can pass
  // what they keep. A node of another record type throws std::bad_cast; an
  // empty or stale node does nothing.
  virtual void UnsubscribeTarget(const void* target) = 0;
  virtual void Reset() = 0;
  virtual void CleanUp() = 0;
  virtual void SubscribeSoft(NodeRef node) = 0;
  virtual void UnsubscribeSoft(NodeRef node) = 0;
  virtual void AddSubscription(NodeRef node, bool isActive) = 0;
  virtual void RemoveSubscription(NodeRef node) = 0;

  // Broadcasts; each calls its members in the order they joined.
  static void RaiseGlobalReset();
  static void RaiseResetAll();
  static void RaiseUnsubscribeTarget(const void* target);
  static bool AnyGlobalChannel();
  static bool AnyChannel();

 protected:
  static void JoinResetAll(const std::shared_ptr<EventChannelBase>& channel);
  // Global channels: onGlobalReset and onUnsubscribeTarget.
  static void JoinGlobal(const std::shared_ptr<EventChannelBase>& channel);
  // Leaves onResetAll and onGlobalReset.
  static void LeaveResets(const EventChannelBase* channel);

 private:
  struct Member {
    const EventChannelBase* id;
    std::weak_ptr<EventChannelBase> channel;
  };
  using MemberList = std::vector<Member>;
  static MemberList& onGlobalReset();
  static MemberList& onResetAll();
  static MemberList& onUnsubscribeTarget();
  template <typename F>
  static void Raise(MemberList& list, F&& call);
};

}  // namespace EventBusInternal
