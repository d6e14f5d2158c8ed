#pragma once
// One binding of an attribute-bound listener: the channel it sits in (none
// while an ancestor binding has found no ancestor) and the node it owns.

#include <memory>

#include "events/callback_node.h"
#include "events/event_channel_base.h"

namespace EventBusInternal {

struct AttributeSubscription {
  std::shared_ptr<EventChannelBase> system;
  NodeRef node;
  // Takes the node out of whichever channel holds it and pools it.
  void (*discard)(NodeRef node) = nullptr;
};

}  // namespace EventBusInternal
