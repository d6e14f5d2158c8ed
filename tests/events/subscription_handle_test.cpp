/*
 * Checks the handles that EventManager gives out: subscription handles, which add and remove one
 * callback on demand, and event handles, which send to one channel. A subscription handle
 * remembers the node of its latest Subscribe, and Unsubscribe acts on that node alone. The fixture
 * works on the global Note channel and compares the calls logged for each send. The last test uses
 * channels that belong to game objects and therefore needs an engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "events/event_manager.h"

namespace {

using EventBus::EventManager;
using EventBus::EventSendMode;
using EventBus::MakeCallback;
using Calls = std::vector<std::string>;

struct Note {
  int n = 0;
};
// A second record type, needed to compare handles of different types on one object.
struct Memo {};

class Handler {
 public:
  Handler(Calls& calls, std::string name) : calls_(calls), name_(std::move(name)) {}
  void OnNote(Note n) {
    calls_.push_back(name_ + std::to_string(n.n));
    if (action) std::exchange(action, nullptr)();
  }
  // Returning true consumes the record when subscribed through a terminable handle.
  bool OnNoteConsume(Note n) {
    calls_.push_back(name_ + "!" + std::to_string(n.n));
    return true;
  }
  std::function<void()> action;

 private:
  Calls& calls_;
  std::string name_;
};

class SubscriptionHandleTest : public ::testing::Test {
 protected:
  Calls calls;
  Handler a{calls, "a"}, b{calls, "b"};
  // The Note channel is global, so subscriptions left by one test would otherwise reach the next.
  void TearDown() override { EventManager::Reset<Note>(); }
  // Clears the log first, so the result holds the calls of this send alone.
  Calls Send(int n) {
    calls.clear();
    EventManager::SendEvent(Note{n});
    return calls;
  }
};

TEST_F(SubscriptionHandleTest, HandleSubscribesOnlyWhenAsked) {
  auto handle = EventManager::GetSubscriptionHandle(MakeCallback<&Handler::OnNote>(&a));
  EXPECT_FALSE(EventManager::HasSubscribers<Note>());
  handle.Unsubscribe();  // fresh: nothing
  handle.Subscribe();
  handle.Unsubscribe();
  handle.Subscribe();
  EXPECT_EQ(Send(1), Calls{"a1"});
}

// The handle keeps one node, so the second Subscribe replaces the first in its memory. After one
// Unsubscribe there is nothing left for it to remove, and the other subscription stays until the
// channel is reset.
TEST_F(SubscriptionHandleTest, SecondSubscribeAddsAnotherAndUnsubscribeRemovesTheLater) {
  EventManager::Subscribe<&Handler::OnNote>(&b);
  auto handle = EventManager::GetSubscriptionHandle(MakeCallback<&Handler::OnNote>(&a));
  handle.Subscribe();
  handle.Subscribe();
  EXPECT_EQ(Send(1), (Calls{"b1", "a1", "a1"}));
  handle.Unsubscribe();
  EXPECT_EQ(Send(2), (Calls{"b2", "a2"}));
  handle.Unsubscribe();  // already gone: the earlier one stays
  EXPECT_EQ(Send(3), (Calls{"b3", "a3"}));
}

// A copy takes the node as it is at that moment: the early copy has none and removes nothing,
// while the late one can end the original's subscription.
TEST_F(SubscriptionHandleTest, CopiesRememberTheNodeOnlyIfMadeAfterSubscribe) {
  auto handle = EventManager::GetSubscriptionHandle(MakeCallback<&Handler::OnNote>(&a));
  auto before = handle;
  handle.Subscribe();
  auto after = handle;
  before.Unsubscribe();
  EXPECT_EQ(Send(1), Calls{"a1"});
  after.Unsubscribe();
  EXPECT_EQ(Send(2), Calls{});
}

// Nodes are reused, so the node's address alone cannot tell whose subscription it is. The stale
// handle must recognise that its own is over.
TEST_F(SubscriptionHandleTest, StaleHandleNeverRemovesTheNodesNextOwner) {
  auto first = EventManager::GetSubscriptionHandle(MakeCallback<&Handler::OnNote>(&a));
  first.Subscribe();
  first.Unsubscribe();
  auto second = EventManager::GetSubscriptionHandle(MakeCallback<&Handler::OnNote>(&b));
  second.Subscribe();
  // Without reuse of the node the rest of the test would prove nothing, hence the assertion.
  ASSERT_EQ(first.node().node, second.node().node);  // the pool handed the same node on
  first.Unsubscribe();
  EXPECT_EQ(Send(1), Calls{"b1"});
}

// Removing the current subscriber must not break the walk through the list: b still gets Note 1.
TEST_F(SubscriptionHandleTest, UnsubscribeOwnHandleInsideTheCallback) {
  auto handle = EventManager::GetSubscriptionHandle(MakeCallback<&Handler::OnNote>(&a));
  handle.Subscribe();
  EventManager::Subscribe<&Handler::OnNote>(&b);
  a.action = [&] { handle.Unsubscribe(); };
  EXPECT_EQ(Send(1), (Calls{"a1", "b1"}));
  EXPECT_EQ(Send(2), Calls{"b2"});
}

TEST_F(SubscriptionHandleTest, SubscribeInsideADeliveryJoinsAfterIt) {
  auto handle = EventManager::GetSubscriptionHandle(MakeCallback<&Handler::OnNote>(&b));
  EventManager::Subscribe<&Handler::OnNote>(&a);
  a.action = [&] {
    handle.Subscribe();
    // The node exists at once although the callback joins after the delivery, and this lets the
    // handle cancel it early.
    EXPECT_TRUE(handle.node());
  };
  EXPECT_EQ(Send(1), Calls{"a1"});
  EXPECT_EQ(Send(2), (Calls{"a2", "b2"}));
}

TEST_F(SubscriptionHandleTest, UnsubscribeWhileStillQueuedCancelsTheSubscription) {
  auto handle = EventManager::GetSubscriptionHandle(MakeCallback<&Handler::OnNote>(&b));
  EventManager::Subscribe<&Handler::OnNote>(&a);
  a.action = [&] {
    handle.Subscribe();
    handle.Unsubscribe();
  };
  // This send is just there to run the action; the next one shows whether b joined.
  Send(1);
  EXPECT_EQ(Send(2), Calls{"a2"});
}

TEST_F(SubscriptionHandleTest, ConsumingHandleStopsLaterSubscribers) {
  auto handle = EventManager::GetSubscriptionHandleTerminable(MakeCallback<&Handler::OnNoteConsume>(&a));
  handle.Subscribe();
  // b subscribes after a, so it hears Note 1 only if a lets it through.
  EventManager::Subscribe<&Handler::OnNote>(&b);
  EXPECT_EQ(Send(1), Calls{"a!1"});
  handle.Unsubscribe();
  EXPECT_EQ(Send(2), Calls{"b2"});
}

TEST(EventHandle, SendsAtOnceAndComparesByChannel) {
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  engine::GameObject& one = scene.CreateGameObject("one");
  engine::GameObject& two = scene.CreateGameObject("two");
  Calls calls;
  Handler a{calls, "a"};
  EventManager::Subscribe(one, MakeCallback<&Handler::OnNote>(&a));
  // A deferred default shows that the handle ignores it: Note 1 arrives without any frame being
  // stepped.
  EventManager::SetDefaultSendMode(EventSendMode::OnLateFrame);
  auto handle = EventManager::GetEventHandle<Note>(one);
  handle.SendEvent(Note{1});
  EXPECT_EQ(calls, Calls{"a1"});
  // The default mode is shared by all tests and Send in the fixture relies on immediate delivery,
  // so it has to be put back.
  EventManager::SetDefaultSendMode(EventSendMode::Immediate);

  auto same = EventManager::GetEventHandle<Note>(one);
  EXPECT_TRUE(handle == same);
  EXPECT_EQ(handle.GetHashCode(), same.GetHashCode());
  EXPECT_FALSE(handle == EventManager::GetEventHandle<Note>(two));
  // Equals also accepts a handle of another record type; the same object with a different type is
  // a different channel.
  EXPECT_FALSE(handle.Equals(EventManager::GetEventHandle<Memo>(one)));
  // Handles without a channel hash to zero and are equal to each other.
  EXPECT_EQ(EventBus::EventHandle<Note>{}.GetHashCode(), 0u);
  EXPECT_TRUE(EventBus::EventHandle<Note>{} == EventBus::EventHandle<Note>{});
}

}  // namespace
