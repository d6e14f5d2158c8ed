/*
 * Exercises EventChannel, the list of subscriptions for one record type: delivery order, changes
 * made during a delivery, held locks, node handles, the node pool and destroyed targets. Many
 * tests send a Ping with a number and compare the strings its subscribers wrote, so "A1" means
 * that A received value 1. Subscriptions made while a channel is locked wait in a queue until an
 * outermost delivery ends with the lock released, whereas removals act at once. Nodes come from a
 * pool shared by the channels of one record type, so tests that count them use a type of their own
 * or take a baseline first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "events/event_channel.h"
#include "events/local_event_system.h"

namespace {

using EventBus::Callback;
using EventBus::MakeCallback;
using EventBus::TerminableCallback;
using EventBusInternal::EventChannel;
using EventBusInternal::NodeRef;
using Calls = std::vector<std::string>;

// Record types local to these tests, so pool counts start from nothing.
struct Ping {
  int value = 0;
};
struct PoolProbe {};
struct QuietProbe {};
struct Other {};

// A subscriber that records its calls and can run an action inside one.
class Listener {
 public:
  Listener(Calls& calls, std::string name) : calls_(calls), name_(std::move(name)) {}
  // Writes its entry before it runs the action, so whatever a nested send records comes after this
  // listener's own entry.
  void OnPing(Ping ping) {
    calls_.push_back(name_ + std::to_string(ping.value));
    if (action) {
      // Moved to a local before it runs, so a send inside the action that reaches this listener
      // again does not start it a second time. It also lets the action set a new one without
      // destroying the function that is running.
      auto run = std::move(action);
      run();
    }
  }
  // The consuming form. The "!" in its entry tells it apart from OnPing, and the returned flag
  // decides whether later subscribers still get the record.
  bool OnPingConsume(const Ping& ping) {
    calls_.push_back(name_ + "!" + std::to_string(ping.value));
    return consume;
  }
  void OnOther(Other) { calls_.push_back(name_ + "-other"); }
  // Builds a new callback on each call. That is enough to unsubscribe with, because callbacks
  // compare by target and function and not by identity.
  Callback<Ping> cb() { return MakeCallback<&Listener::OnPing>(this); }
  TerminableCallback<Ping> tcb() { return MakeCallback<&Listener::OnPingConsume>(this); }

  std::function<void()> action;  // runs once, inside the next call
  bool consume = true;

 private:
  Calls& calls_;
  std::string name_;
};

// The members are public because the actions in the table of cases below are free lambdas that
// reach the channel and the listeners through a reference to the fixture.
class EventChannelTest : public ::testing::Test {
 public:
  Calls calls;
  std::shared_ptr<EventChannel<Ping>> channel = EventChannel<Ping>::Create();
  Listener a{calls, "A"}, b{calls, "B"}, c{calls, "C"}, d{calls, "D"}, e{calls, "E"};

  // Clears the record first, so the result holds this send alone. The bool from SendEvent is
  // dropped; tests about consuming call the channel directly.
  Calls Send(int value) {
    calls.clear();
    channel->SendEvent(Ping{value});
    return calls;
  }
};

TEST_F(EventChannelTest, DeliversInSubscriptionOrderOnceEach) {
  channel->Subscribe(a.cb());
  channel->Subscribe(b.cb());
  channel->Subscribe(c.cb());
  EXPECT_EQ(Send(1), (Calls{"A1", "B1", "C1"}));
  // None of the three consumes the record, so the send reports false even though all of them were
  // called.
  EXPECT_FALSE(channel->SendEvent(Ping{2}));
}

TEST_F(EventChannelTest, DuplicatesAreCalledTwiceAndRemovedNewestFirst) {
  channel->Subscribe(a.cb());
  channel->Subscribe(b.cb());
  channel->Subscribe(a.cb());
  EXPECT_EQ(Send(1), (Calls{"A1", "B1", "A1"}));
  // The list is A, B, A. Taking the newest match leaves A, B; taking the oldest would leave B, A,
  // and the next check would see the different order.
  channel->Unsubscribe(a.cb());  // the later one
  EXPECT_EQ(Send(2), (Calls{"A2", "B2"}));
  channel->Unsubscribe(a.cb());
  EXPECT_EQ(Send(3), (Calls{"B3"}));
  channel->Unsubscribe(a.cb());  // nothing left: nothing happens
  EXPECT_EQ(Send(4), (Calls{"B4"}));
}

TEST_F(EventChannelTest, CallbacksAreEqualByTargetAndFunction) {
  EXPECT_EQ(a.cb(), a.cb());
  EXPECT_FALSE(a.cb() == b.cb());
  EXPECT_EQ(Callback<Ping>{}, Callback<Ping>{});
  EXPECT_FALSE(a.cb() == Callback<Ping>{});
  // An empty callback never matches a consuming subscription's empty plain slot.
  channel->Subscribe(a.tcb());
  channel->Unsubscribe(Callback<Ping>{});
  EXPECT_TRUE(channel->HasSubscribers());
}

// What a subscriber does inside a delivery, and what the two deliveries see.
struct InsideCase {
  const char* name;
  std::function<void(EventChannelTest&)> action;  // run inside B's call
  Calls first, second;
};

class ActionInsideDelivery : public EventChannelTest, public ::testing::WithParamInterface<InsideCase> {};

// B runs the action during the first send only, since a listener's action runs once. The first
// expected list shows what the running delivery sees, the second what the change left behind.
TEST_P(ActionInsideDelivery, GivesTheExpectedCallSequence) {
  channel->Subscribe(a.cb());
  channel->Subscribe(b.cb());
  channel->Subscribe(c.cb());
  b.action = [this] { GetParam().action(*this); };
  EXPECT_EQ(Send(1), GetParam().first);
  EXPECT_EQ(Send(2), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ActionInsideDelivery,
    ::testing::Values(
        InsideCase{"SubscribeJoinsAfterTheDelivery",
                   [](EventChannelTest& t) {
                     // Both wait in the queue while the delivery runs and join in order at its
                     // end, so neither sees value 1 and D comes before E for value 2.
                     t.channel->Subscribe(t.d.cb());
                     t.channel->Subscribe(t.e.cb());
                   },
                   {"A1", "B1", "C1"}, {"A2", "B2", "C2", "D2", "E2"}},
        InsideCase{"UnsubscribeTheNextSkipsIt", [](EventChannelTest& t) { t.channel->Unsubscribe(t.c.cb()); },
                   {"A1", "B1"}, {"A2", "B2"}},
        InsideCase{"UnsubscribeSelfKeepsTheWalk", [](EventChannelTest& t) { t.channel->Unsubscribe(t.b.cb()); },
                   {"A1", "B1", "C1"}, {"A2", "C2"}},
        InsideCase{"UnsubscribeEarlierKeepsTheWalk", [](EventChannelTest& t) { t.channel->Unsubscribe(t.a.cb()); },
                   {"A1", "B1", "C1"}, {"B2", "C2"}},
        InsideCase{"ResetWaitsForTheEnd",
                   [](EventChannelTest& t) {
                     t.channel->Subscribe(t.d.cb());
                     // The reset is put off until the walk is over, so C still gets value 1. It
                     // then takes the queued D along with the listed three, which leaves the
                     // second send with no one.
                     t.channel->Reset();
                   },
                   {"A1", "B1", "C1"}, {}},
        InsideCase{"SubscribeThenUnsubscribeInOneDelivery",
                   [](EventChannelTest& t) {
                     t.channel->Subscribe(t.d.cb());
                     // D is still in the queue at this point, so an unsubscription must look there
                     // too; otherwise D would join afterwards and show up as "D2".
                     t.channel->Unsubscribe(t.d.cb());
                   },
                   {"A1", "B1", "C1"}, {"A2", "B2", "C2"}},
        InsideCase{"RegisterAndSoftSubscribeReceivesThisRecord",
                   [](EventChannelTest& t) {
                     // Unlike Subscribe, registering puts the node in the list at once, but
                     // inactive. Made active before the walk gets to the end of the list, it
                     // receives the record that is being delivered.
                     NodeRef node = t.channel->RegisterCallback(t.d.cb());
                     t.channel->SubscribeSoft(node);
                   },
                   {"A1", "B1", "C1", "D1"}, {"A2", "B2", "C2", "D2"}},
        InsideCase{"RegisterWithoutSoftSubscribeStaysSilent",
                   [](EventChannelTest& t) { t.channel->RegisterCallback(t.d.cb()); }, {"A1", "B1", "C1"},
                   {"A2", "B2", "C2"}},
        InsideCase{"SoftUnsubscribeTheNextSkipsIt",
                   [](EventChannelTest& t) {
                     t.channel->Unsubscribe(t.c.cb());
                     // C's first node is gone, and its new one is listed but inactive. Switching
                     // off a node that is already off changes nothing, so C stays silent in both
                     // sends.
                     NodeRef node = t.channel->RegisterCallback(t.c.cb());
                     t.channel->UnsubscribeSoft(node);
                   },
                   {"A1", "B1"}, {"A2", "B2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventChannelTest, NestedSendOfTheSameTypeDoesNotEndTheOuterDelivery) {
  channel->Subscribe(a.cb());
  channel->Subscribe(b.cb());
  channel->Subscribe(c.cb());
  b.action = [this] {
    channel->Subscribe(d.cb());   // waits for the outermost delivery
    // The nested delivery runs from A to C inside B's call, and then the outer one goes on to C.
    // The end of the nested one must not admit D, which would otherwise appear as "D1".
    channel->SendEvent(Ping{9});  // nested
  };
  EXPECT_EQ(Send(1), (Calls{"A1", "B1", "A9", "B9", "C9", "C1"}));
  EXPECT_EQ(Send(2), (Calls{"A2", "B2", "C2", "D2"}));
}

TEST_F(EventChannelTest, RemovalInsideANestedSendAdvancesTheOuterCursor) {
  channel->Subscribe(a.cb());
  channel->Subscribe(b.cb());
  channel->Subscribe(c.cb());
  channel->Subscribe(d.cb());
  // Outer delivery is in B with its cursor on C; the nested one removes C.
  b.action = [this] {
    // Set here, inside B's call, so that it fires when the nested delivery gets to C and C removes
    // itself from the list.
    c.action = [this] { channel->Unsubscribe(c.cb()); };
    channel->SendEvent(Ping{9});
  };
  // C is called for 9 but not for 1. The outer cursor stood on C when its node was removed, so it
  // must move on to D; a cursor left on the removed node would lose "D1".
  EXPECT_EQ(Send(1), (Calls{"A1", "B1", "A9", "B9", "C9", "D9", "D1"}));
}

TEST_F(EventChannelTest, AThrowingHandlerLeavesTheChannelUsable) {
  channel->Subscribe(a.cb());
  channel->Subscribe(b.cb());
  channel->Subscribe(c.cb());
  b.action = [this] {
    // D is queued just before the exception, to show that a failed delivery still admits its
    // waiting subscribers.
    channel->Subscribe(d.cb());
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(channel->SendEvent(Ping{1}), std::runtime_error);
  EXPECT_EQ(calls, (Calls{"A1", "B1"}));  // later subscribers miss the failed record
  EXPECT_FALSE(channel->locked());
  // D receives value 2, so it joined while the exception left the channel: a delivery admits
  // waiting subscribers at its end, which would have been too late for this one.
  EXPECT_EQ(Send(2), (Calls{"A2", "B2", "C2", "D2"}));
  channel->Reset();  // acts at once: nothing left locked
  EXPECT_FALSE(channel->HasSubscribers());
}

TEST_F(EventChannelTest, ConsumingCallbackStopsLaterSubscribers) {
  channel->Subscribe(a.cb());
  channel->Subscribe(b.tcb());
  channel->Subscribe(c.cb());
  calls.clear();
  EXPECT_TRUE(channel->SendEvent(Ping{1}));
  EXPECT_EQ(calls, (Calls{"A1", "B!1"}));
  // The same subscription now returns false, so the record goes on to C. Whether it is consumed is
  // decided anew at each call.
  b.consume = false;
  EXPECT_EQ(Send(2), (Calls{"A2", "B!2", "C2"}));
  channel->Unsubscribe(b.tcb());
  EXPECT_EQ(Send(3), (Calls{"A3", "C3"}));
}

TEST_F(EventChannelTest, HasSubscribersCountsActiveListedNodesOnly) {
  EXPECT_FALSE(channel->HasSubscribers());
  // Registering lists the node without making it active, so the channel still counts as having no
  // subscribers until the soft subscription.
  NodeRef node = channel->RegisterCallback(a.cb());
  EXPECT_FALSE(channel->HasSubscribers());
  channel->SubscribeSoft(node);
  EXPECT_TRUE(channel->HasSubscribers());
  channel->UnsubscribeSoft(node);
  EXPECT_FALSE(channel->HasSubscribers());
  // Setting the lock by hand puts the channel in the state it has during a delivery, so the
  // subscription below is queued.
  channel->lockSubscriptions = true;
  channel->Subscribe(b.cb());
  EXPECT_FALSE(channel->HasSubscribers());  // still queued
  channel->lockSubscriptions = false;
}

TEST_F(EventChannelTest, HeldChannelQueuesUntilTheNextDelivery) {
  channel->Subscribe(a.cb());
  channel->lockSubscriptions = true;
  channel->Subscribe(b.cb());
  // Clearing the flag does no work of its own: B stays in the queue until a delivery ends.
  channel->lockSubscriptions = false;
  EXPECT_EQ(channel->QueuedCount(), 1u);
  EXPECT_EQ(Send(1), (Calls{"A1"}));  // B joins at the end of this delivery
  EXPECT_EQ(Send(2), (Calls{"A2", "B2"}));
}

TEST_F(EventChannelTest, ResetWhileHeldWaitsForADeliveryWithTheLockReleased) {
  channel->Subscribe(a.cb());
  channel->lockSubscriptions = true;
  channel->Subscribe(b.cb());
  channel->Reset();
  // The lock is still held here, so the end of this delivery neither resets the channel nor admits
  // B.
  EXPECT_EQ(Send(1), (Calls{"A1"}));
  EXPECT_EQ(channel->QueuedCount(), 1u);  // pending reset keeps the queue waiting
  channel->lockSubscriptions = false;
  // With the lock released, A still gets this record, and the pending reset follows at the end. It
  // drops A and the queued B together, so the third send finds no one.
  EXPECT_EQ(Send(2), (Calls{"A2"}));
  EXPECT_EQ(Send(3), Calls{});
  EXPECT_EQ(channel->QueuedCount(), 0u);
}

TEST_F(EventChannelTest, QueuedAddSubscriptionInactiveStaysInactive) {
  channel->Subscribe(a.cb());
  NodeRef node = EventChannel<Ping>::GetNode(b.cb());
  // Runs inside A's call, so the node is queued along with its inactive flag. It must join still
  // inactive, which is why the second send has no "B2".
  a.action = [&] { channel->AddSubscription(node, false); };
  EXPECT_EQ(Send(1), (Calls{"A1"}));
  EXPECT_EQ(Send(2), (Calls{"A2"}));
  EXPECT_FALSE(node.stale());
  channel->SubscribeSoft(node);
  EXPECT_EQ(Send(3), (Calls{"A3", "B3"}));
}

TEST_F(EventChannelTest, RemoveAndAddSubscriptionKeepsTheSameNodeOutOfThePool) {
  NodeRef node = channel->RegisterCallback(a.cb());
  channel->SubscribeSoft(node);
  channel->Subscribe(b.cb());
  std::size_t pooled = EventChannel<Ping>::PooledNodeCount();
  // Takes the node out of the list but leaves it with its holder: the pool count does not move and
  // the handle stays valid.
  channel->RemoveSubscription(node);
  EXPECT_EQ(EventChannel<Ping>::PooledNodeCount(), pooled);
  EXPECT_EQ(Send(1), (Calls{"B1"}));
  channel->AddSubscription(node, true);
  // Adding the node again puts it at the end of the list, so A now comes after B although it was
  // there first.
  EXPECT_EQ(Send(2), (Calls{"B2", "A2"}));
  EXPECT_FALSE(node.stale());
}

TEST_F(EventChannelTest, UnsubscribeTargetTakesPlainSubscriptionsOnly) {
  channel->Subscribe(a.cb());
  channel->Subscribe(b.cb());
  channel->Subscribe(a.cb());
  channel->Subscribe(a.tcb());
  a.consume = false;
  // The list is A, B, A and A's consuming form. Both plain entries of the target go in one call,
  // while B and the consuming one stay.
  channel->UnsubscribeTarget(&a);
  EXPECT_EQ(Send(1), (Calls{"B1", "A!1"}));
}

// A NodeRef does not carry the record type in its own type, so a mix-up shows only at run time.
// The exception must come before any change: the other channel still lists its node.
TEST_F(EventChannelTest, NodeOfAnotherRecordTypeIsRejected) {
  auto other = EventChannel<Other>::Create();
  NodeRef foreign = other->RegisterCallback(MakeCallback<&Listener::OnOther>(&a));
  EXPECT_THROW(channel->SubscribeSoft(foreign), std::bad_cast);
  EXPECT_THROW(channel->AddSubscription(foreign, true), std::bad_cast);
  EXPECT_THROW(channel->RemoveSubscription(foreign), std::bad_cast);
  EXPECT_EQ(other->ListedCount(), 1u);
}

TEST(EventChannelPool, GrowsOnDemandAndReusesLastInFirstOut) {
  auto channel = EventChannel<PoolProbe>::Create();
  EXPECT_FALSE(EventChannel<PoolProbe>::NodePoolCreated());
  struct Sink {
    void On(PoolProbe) {}
  };
  // One sink more than the pool's first fill. The vector gets its full size at once, so the
  // element addresses used as callback targets do not move.
  std::vector<Sink> sinks(101);
  for (Sink& s : sinks) channel->Subscribe(MakeCallback<&Sink::On>(&s));
  EXPECT_EQ(EventChannel<PoolProbe>::PooledNodeCount(), 0u);  // the 101st was made fresh
  for (Sink& s : sinks) channel->Unsubscribe(MakeCallback<&Sink::On>(&s));
  // All 101 nodes went to the pool, including the one made fresh, so the pool keeps the larger
  // size.
  EXPECT_EQ(EventChannel<PoolProbe>::PooledNodeCount(), 101u);

  NodeRef first = channel->SubscribeGetNode(MakeCallback<&Sink::On>(&sinks[0]));
  channel->UnsubscribeWithNode(first);
  NodeRef again = channel->SubscribeGetNode(MakeCallback<&Sink::On>(&sinks[0]));
  // The node given back last is handed out first, so both handles point to the same node. Only the
  // generation tells them apart, and it makes the older handle stale.
  EXPECT_EQ(again.node, first.node);  // same node, new generation
  EXPECT_TRUE(first.stale());
  channel->UnsubscribeWithNode(first);  // stale: must not remove the new subscription
  EXPECT_TRUE(channel->HasSubscribers());
  channel->UnsubscribeWithNode(again);
  channel->UnsubscribeWithNode(again);  // twice: never pooled twice
  EXPECT_EQ(EventChannel<PoolProbe>::PooledNodeCount(), 101u);
}

TEST(EventChannelPool, ResetDropsNodesOutOfTheListWithoutPooling) {
  auto channel = EventChannel<QuietProbe>::Create();
  struct Sink {
    void On(QuietProbe) {}
  } s1, s2;
  NodeRef listed = channel->SubscribeGetNode(MakeCallback<&Sink::On>(&s1));
  channel->lockSubscriptions = true;
  // Made under the lock, so at the reset this node is in the queue while the other is in the list.
  // Both paths must leave a held node out of the pool.
  NodeRef queued = channel->SubscribeGetNode(MakeCallback<&Sink::On>(&s2));
  channel->lockSubscriptions = false;
  std::size_t pooled = EventChannel<QuietProbe>::PooledNodeCount();
  channel->Reset();
  EXPECT_EQ(EventChannel<QuietProbe>::PooledNodeCount(), pooled);
  EXPECT_EQ(listed.node->state, EventBusInternal::NodeState::Out);
  EXPECT_EQ(queued.node->state, EventBusInternal::NodeState::Out);
  EXPECT_EQ(channel->ListedCount(), 0u);
  // A holder may still give its node back, once.
  channel->UnsubscribeWithNode(listed);
  channel->UnsubscribeWithNode(listed);
  // Two calls give one node back. If the second counted as well, the pool could later hand the
  // same node to two subscriptions.
  EXPECT_EQ(EventChannel<QuietProbe>::PooledNodeCount(), pooled + 1);
}

// Nodes nobody holds come back on a reset, so subscribe-and-reset cycles do
// not drain the pool; held nodes stay out for their holders.
TEST(EventChannelPool, ResetPoolsTheNodesNobodyHolds) {
  struct CycleProbe {};
  struct Sink {
    void On(CycleProbe) {}
  } sink;
  auto channel = EventChannel<CycleProbe>::Create();
  channel->Subscribe(MakeCallback<&Sink::On>(&sink));
  // This first round only creates the pool, so the count taken next is a steady baseline.
  channel->Reset();
  const std::size_t pooled = EventChannel<CycleProbe>::PooledNodeCount();
  // Each round takes one listed and one queued node, 2000 over the loop. If a reset kept either
  // kind, the pool would run down and the final count would differ.
  for (int i = 0; i < 1000; ++i) {
    channel->Subscribe(MakeCallback<&Sink::On>(&sink));
    channel->lockSubscriptions = true;
    channel->Subscribe(MakeCallback<&Sink::On>(&sink));  // queued
    channel->lockSubscriptions = false;
    channel->Reset();
  }
  EXPECT_EQ(EventChannel<CycleProbe>::PooledNodeCount(), pooled);

  NodeRef handed = channel->SubscribeGetNode(MakeCallback<&Sink::On>(&sink));
  NodeRef registered = channel->RegisterCallback(MakeCallback<&Sink::On>(&sink));
  NodeRef stored = EventChannel<CycleProbe>::GetNode(MakeCallback<&Sink::On>(&sink));
  channel->AddSubscription(stored, true);
  channel->Reset();
  // Three nodes are held by the test, each obtained by a different call: subscribed, registered,
  // and taken with GetNode and then added. All three stay out until they are discarded below.
  EXPECT_EQ(EventChannel<CycleProbe>::PooledNodeCount(), pooled - 3);
  for (NodeRef held : {handed, registered, stored}) {
    EXPECT_FALSE(held.stale());
    EventChannel<CycleProbe>::DiscardNode(held);
  }
  EXPECT_EQ(EventChannel<CycleProbe>::PooledNodeCount(), pooled);
}

// A channel reset does the same for the channels of an object.
TEST(EventChannelPool, ObjectResetPoolsTheNodesNobodyHolds) {
  struct ObjectProbe {};
  struct Sink {
    void On(ObjectProbe) {}
  } sink;
  engine::Engine engine;
  engine::GameObject& go = engine::SceneManager::CreateScene("Test").CreateGameObject("Holder");
  EventBusInternal::LocalEventSystem& system = go.AddComponent<EventBusInternal::LocalEventSystem>();
  // One round up front creates the object's channel and its pool before the baseline is taken.
  system.Subscribe(MakeCallback<&Sink::On>(&sink));
  system.Reset();
  const std::size_t pooled = EventChannel<ObjectProbe>::PooledNodeCount();
  for (int i = 0; i < 100; ++i) {
    system.Subscribe(MakeCallback<&Sink::On>(&sink));
    system.Reset();
  }
  EXPECT_EQ(EventChannel<ObjectProbe>::PooledNodeCount(), pooled);
}

// An empty callback would be listed as active and never match an
// unsubscription, so it is refused.
TEST(EventChannelEmpty, EmptyCallbacksAreRefusedWithAWarning) {
  struct EmptyProbe {};
  struct Sink {
    void On(EmptyProbe) {}
    bool Consume(const EmptyProbe&) { return true; }
  };
  auto channel = EventChannel<EmptyProbe>::Create();
  engine::LogCapture log;
  // A member callback made from a null target counts as empty, for the plain form here and the
  // consuming form on the next line.
  channel->Subscribe(MakeCallback<&Sink::On>(static_cast<Sink*>(nullptr)));
  channel->Subscribe(MakeCallback<&Sink::Consume>(static_cast<Sink*>(nullptr)));
  EXPECT_FALSE(channel->SubscribeGetNode(EventBus::Callback<EmptyProbe>{}));
  EXPECT_FALSE(channel->RegisterCallback(EventBus::Callback<EmptyProbe>{}));
  // A blank node carries no callback, so adding it is refused just like the direct calls.
  channel->AddSubscription(EventChannel<EmptyProbe>::GetBlankNode(), true);
  EXPECT_FALSE(channel->HasSubscribers());
  EXPECT_EQ(channel->ListedCount(), 0u);
  EXPECT_EQ(channel->QueuedCount(), 0u);
  // One warning for each of the five refused calls above.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 5u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "empty callback"));
}

// A handler declared in a non-polymorphic second base: the subscription made
// through the whole object is found through a pointer to that base.
TEST(EventChannelTargets, UnsubscribeThroughANonPolymorphicBaseFindsTheSubscription) {
  struct Counter {
    void OnPing(Ping) { ++count; }
    int count = 0;
  };
  struct Whole : engine::Component, Counter {};
  engine::Engine engine;
  Whole& whole = engine::SceneManager::CreateScene("Test").CreateGameObject("Whole").AddComponent<Whole>();
  Counter* base = &whole;
  // If both pointers held the same address, the comparisons below would pass without proving
  // anything about the offset between the base and the whole object.
  ASSERT_NE(static_cast<const void*>(base), static_cast<const void*>(&whole));
  auto channel = EventChannel<Ping>::Create();
  channel->Subscribe(MakeCallback<&Counter::OnPing>(&whole));
  EXPECT_EQ(MakeCallback<&Counter::OnPing>(&whole), MakeCallback<&Counter::OnPing>(base));
  channel->Unsubscribe(MakeCallback<&Counter::OnPing>(base));
  EXPECT_FALSE(channel->HasSubscribers());
  // Removal by target goes by the most-derived object for a polymorphic type.
  channel->Subscribe(MakeCallback<&Counter::OnPing>(&whole));
  // TargetIdentity turns the pointer to the Component base into the address of the whole object,
  // so the subscription is found although its handler is declared in the other base.
  channel->UnsubscribeTarget(EventBusInternal::TargetIdentity(static_cast<engine::Component*>(&whole)));
  EXPECT_FALSE(channel->HasSubscribers());
}

TEST(EventChannelGlobal, ReadingGlobalMakesTheChannelButNotThePool) {
  struct Untouched {};
  EventChannel<Untouched>& global = EventChannel<Untouched>::global();
  EXPECT_EQ(&global, &EventChannel<Untouched>::global());
  // With no subscriptions a send needs no node, so it returns false and leaves the pool uncreated.
  // The record type is local, which ensures that no other test has made its pool.
  EXPECT_FALSE(global.SendEvent(Untouched{}));
  EXPECT_FALSE(EventChannel<Untouched>::NodePoolCreated());
}

// A callback to a free function has no target that could be destroyed, which makes it the
// subscription that must survive.
void FreePing(Ping) {}

TEST(EventChannelTargets, DestroyedTargetIsDroppedUncalledWithAWarning) {
  Calls calls;
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  struct Handler : engine::Component {
    explicit Handler(Calls& c) : calls(c) {}
    void OnPing(Ping) { calls.push_back("handler"); }
    Calls& calls;
  };
  auto channel = EventChannel<Ping>::Create();
  engine::GameObject& go = scene.CreateGameObject("Holder");
  Handler& handler = go.AddComponent<Handler>(calls);
  channel->Subscribe(MakeCallback<&Handler::OnPing>(&handler));
  channel->Subscribe(MakeCallback<&FreePing>());
  std::size_t pooled = EventChannel<Ping>::PooledNodeCount();

  channel->SendEvent(Ping{});
  EXPECT_EQ(calls, Calls{"handler"});
  engine::DestroyImmediate(go);

  // Capturing starts after the destruction, so the warnings checked below come from the second
  // send.
  engine::LogCapture log;
  // The walk finds that the handler's object is gone, skips the call, warns with the method's name
  // and gives the node back to the pool. The free function behind it is still listed.
  channel->SendEvent(Ping{});
  EXPECT_EQ(calls, Calls{"handler"});
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "destroyed without unsubscribing"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "OnPing"));
  EXPECT_EQ(EventChannel<Ping>::PooledNodeCount(), pooled + 1);
  EXPECT_EQ(channel->ListedCount(), 1u);  // the free function stays subscribed
}

TEST(EventChannelTargets, HasSubscribersIgnoresADestroyedTargetBeforeASend) {
  engine::Engine engine;
  struct Handler : engine::Component {
    void OnPing(Ping) {}
  };
  auto channel = EventChannel<Ping>::Create();
  engine::GameObject& go = engine::SceneManager::CreateScene("Test").CreateGameObject("Holder");
  channel->Subscribe(MakeCallback<&Handler::OnPing>(&go.AddComponent<Handler>()));
  EXPECT_TRUE(channel->HasSubscribers());
  engine::DestroyImmediate(go);
  // No send has had the chance to clear out the dead subscription, so the query itself must check
  // whether the target still exists.
  EXPECT_FALSE(channel->HasSubscribers());
}

TEST(EventChannelDebug, LogsSubscriptionStepsAndCallsWhenOn) {
  auto channel = EventChannel<Ping>::Create();
  Calls calls;
  Listener a{calls, "A"};
  engine::LogCapture log;
  channel->Subscribe(a.cb());
  channel->SendEvent(Ping{});
  // The subscription and the send above ran with debugging off and must not have logged anything
  // at Info level.
  EXPECT_EQ(log.Count(engine::LogType::Info), 0u);
  channel->SetDebug(true);
  channel->SendEvent(Ping{});
  channel->Unsubscribe(a.cb());
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "Sending event: "));
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "Unsubscribe: "));
}

}  // namespace
