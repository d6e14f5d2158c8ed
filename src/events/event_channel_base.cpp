/*
 * Keeps three process-wide lists of weakly held channels and runs broadcasts over them. Channels
 * enter through JoinResetAll and JoinGlobal; a broadcast locks each entry, calls the channel if it
 * is still alive, and prunes dead entries after the walk.
 */
#include "events/event_channel_base.h"

#include <algorithm>

namespace EventBusInternal {

// Intentionally immortal, like the global channels they list.
EventChannelBase::MemberList& EventChannelBase::onGlobalReset() {
  static MemberList* list = new MemberList;
  return *list;
}
EventChannelBase::MemberList& EventChannelBase::onResetAll() {
  static MemberList* list = new MemberList;
  return *list;
}
EventChannelBase::MemberList& EventChannelBase::onUnsubscribeTarget() {
  static MemberList* list = new MemberList;
  return *list;
}

template <typename F>
void EventChannelBase::Raise(MemberList& list, F&& call) {
  // A member may create channels while it runs, so walk by index.
  bool expired = false;
  // The size is read again on each pass, so a channel that joins during a call is reached by the
  // same broadcast.
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The locked pointer keeps the channel alive until its call returns.
    if (std::shared_ptr<EventChannelBase> channel = list[i].channel.lock()) {
      call(*channel);
    } else {
      expired = true;
    }
  }
  if (expired) std::erase_if(list, [](const Member& m) { return m.channel.expired(); });
}

void EventChannelBase::RaiseGlobalReset() {
  Raise(onGlobalReset(), [](EventChannelBase& c) { c.Reset(); });
}
void EventChannelBase::RaiseResetAll() {
  Raise(onResetAll(), [](EventChannelBase& c) { c.Reset(); });
}
void EventChannelBase::RaiseUnsubscribeTarget(const void* target) {
  Raise(onUnsubscribeTarget(), [target](EventChannelBase& c) { c.UnsubscribeTarget(target); });
}
// Expired entries count too, until a broadcast or LeaveResets removes them.
bool EventChannelBase::AnyGlobalChannel() { return !onGlobalReset().empty(); }
bool EventChannelBase::AnyChannel() { return !onResetAll().empty(); }

void EventChannelBase::JoinResetAll(const std::shared_ptr<EventChannelBase>& channel) {
  onResetAll().push_back({channel.get(), channel});
}

void EventChannelBase::JoinGlobal(const std::shared_ptr<EventChannelBase>& channel) {
  onGlobalReset().push_back({channel.get(), channel});
  onUnsubscribeTarget().push_back({channel.get(), channel});
}

// Matches by stored address, which is compared but not dereferenced, so an entry is found even
// after its weak pointer has expired. The onUnsubscribeTarget entry stays.
void EventChannelBase::LeaveResets(const EventChannelBase* channel) {
  auto same = [channel](const Member& m) { return m.id == channel; };
  std::erase_if(onResetAll(), same);
  std::erase_if(onGlobalReset(), same);
}

}  // namespace EventBusInternal
