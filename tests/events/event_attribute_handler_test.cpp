/*
 * Checks how an EventAttributeHandler binds the methods that a component lists as event handlers,
 * and how those bindings follow enabling, reparenting and destruction. A typical test builds an
 * inactive object with a listener and then a handler, activates it, sends records through
 * EventManager and compares the strings that the listener wrote. The listeners write through one
 * global pointer, which the fixture aims at its own vector before a test and clears afterwards.
 * Bindings to an ancestor are searched again in the late update, so a test that reparents an
 * object steps the engine one frame before it sends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "events/event_attribute_handler.h"
#include "events/event_manager.h"
#include "events/event_records.h"

namespace {

using EventBus::EventAttributeHandler;
using EventBus::EventManager;
using EventBus::GlobalEventListener;
using EventBus::LocalEventListener;
using EventBus::MarkedHandlers;
using EventBus::ParentCompEventListener;
using Calls = std::vector<std::string>;

// Global because the static handler has no object through which to reach the vector. It is null
// outside SetUp and TearDown, so a handler called then would dereference null.
Calls* g_calls = nullptr;

// Room and Hall are empty: they serve only as types for the ancestor search. Two types are needed
// so that one search can be told apart from another.
struct Room : engine::Component {};
struct Hall : engine::Component {};

// Lists one handler for each way of binding: global, own object, ancestor with and without
// skipSelf, and static. The string each handler writes starts with the object's name, so a test
// sees who received the record.
class Listener : public engine::Component, public EventBus::IEventListeners {
 public:
  void ListEventHandlers(MarkedHandlers& h) override {
    h.Add<&Listener::OnStageReset>(this, GlobalEventListener{});
    h.Add<&Listener::OnUsedUndo>(this, LocalEventListener{});
    // This entry and the next ask for the same type with the same skip flag, which lets them share
    // one search. Their order here is the order in which the tests expect "hint" and "hint2".
    h.Add<&Listener::OnHintUsed>(this, ParentCompEventListener::Of<Room>());
    h.Add<&Listener::OnHintUsedAgain>(this, ParentCompEventListener::Of<Room>());
    // With skipSelf the search begins at the parent, so a Hall on the listener's own object does
    // not count.
    h.Add<&Listener::OnStageSelected>(this, ParentCompEventListener::Of<Hall>(/*skipSelf=*/true));
    h.AddStatic<&Listener::OnEndOfDemo>(GlobalEventListener{});
  }
  void OnStageReset(EvStageReset) { g_calls->push_back(gameObject().name() + ":reset"); }
  void OnUsedUndo(EvUsedUndo) { g_calls->push_back(gameObject().name() + ":undo"); }
  void OnHintUsed(EvHintUsed) { g_calls->push_back(gameObject().name() + ":hint"); }
  void OnHintUsedAgain(EvHintUsed) { g_calls->push_back(gameObject().name() + ":hint2"); }
  void OnStageSelected(EvStageSelected) { g_calls->push_back(gameObject().name() + ":selected"); }
  static void OnEndOfDemo(EvEndOfDemo) { g_calls->push_back("static:end"); }
};

// Returning true from a handler consumes the record: delivery stops there and the send returns
// true.
class Consumer : public engine::Component, public EventBus::IEventListeners {
 public:
  void ListEventHandlers(MarkedHandlers& h) override { h.Add<&Consumer::OnStageReset>(this, GlobalEventListener{}); }
  bool OnStageReset(EvStageReset) {
    g_calls->push_back("consumer");
    return true;
  }
};

// The vector is declared before the engine and so is destroyed after it, which keeps it valid
// while the engine tears down the objects.
class AttributeHandlerTest : public ::testing::Test {
 protected:
  Calls calls;
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");

  void SetUp() override { g_calls = &calls; }
  // Global channels outlive a single test, so their subscriptions are dropped here, or a later
  // test would deliver to listeners that are gone.
  void TearDown() override {
    EventManager::ResetGlobal();
    g_calls = nullptr;
  }
  // Hands over the recorded calls and leaves the vector empty, so each comparison covers only the
  // sends since the previous Take.
  Calls Take() { return std::exchange(calls, {}); }

  // An object with a Listener and then a handler, built inactive so both
  // exist before the handler wakes.
  engine::GameObject& MakeListener(const char* name, engine::Transform* parent = nullptr) {
    engine::GameObject& go = scene.CreateGameObject(name, parent, /*active=*/false);
    go.AddComponent<Listener>();
    go.AddComponent<EventAttributeHandler>();
    go.SetActive(true);
    return go;
  }
};

// The handler is switched off and on again with the listener left alone. The last send expects a
// single entry, so enabling again must not bind a second time.
TEST_F(AttributeHandlerTest, GlobalBindingFollowsTheHandlersEnabledState) {
  engine::GameObject& go = MakeListener("l");
  auto& handler = *go.GetComponent<EventAttributeHandler>();
  EventManager::SendEvent(EvStageReset(true));
  EXPECT_EQ(Take(), Calls{"l:reset"});
  handler.SetEnabled(false);
  EventManager::SendEvent(EvStageReset(true));
  EXPECT_EQ(Take(), Calls{});
  handler.SetEnabled(true);
  EventManager::SendEvent(EvStageReset(true));
  EXPECT_EQ(Take(), Calls{"l:reset"});
}

// A send without an object goes to the global channel and misses the local binding; only the send
// addressed to the object arrives.
TEST_F(AttributeHandlerTest, LocalBindingListensOnTheOwnObject) {
  engine::GameObject& go = MakeListener("l");
  EventManager::SendEvent(EvUsedUndo{});
  EXPECT_EQ(Take(), Calls{});
  EventManager::SendEvent(go, EvUsedUndo{});
  EXPECT_EQ(Take(), Calls{"l:undo"});
}

TEST_F(AttributeHandlerTest, StaticHandlerStaysBoundAcrossDeliveries) {
  MakeListener("l");
  EventManager::SendEvent(EvEndOfDemo{});
  EventManager::SendEvent(EvEndOfDemo{});
  EXPECT_EQ(Take(), (Calls{"static:end", "static:end"}));
}

// The listener is already disabled when the handler wakes, so none of its handlers are bound, not
// even the static one. Enabling the listener later does not make up for it: the count stays 0.
TEST_F(AttributeHandlerTest, DisabledBehaviourIsNeverBound) {
  engine::GameObject& go = scene.CreateGameObject("l", nullptr, false);
  Listener& listener = go.AddComponent<Listener>();
  listener.SetEnabled(false);
  auto& handler = go.AddComponent<EventAttributeHandler>();
  go.SetActive(true);
  listener.SetEnabled(true);
  EXPECT_EQ(handler.subscriptionCount(), 0u);
  EventManager::SendEvent(EvStageReset(true));
  EXPECT_EQ(Take(), Calls{});
}

// The consumer's object is activated first, so its subscription comes before that of "l". Its true
// return ends the delivery, and "l:reset" is missing from the result.
TEST_F(AttributeHandlerTest, ConsumingHandlerStopsLaterSubscribers) {
  engine::GameObject& go = scene.CreateGameObject("c", nullptr, false);
  go.AddComponent<Consumer>();
  go.AddComponent<EventAttributeHandler>();
  go.SetActive(true);
  MakeListener("l");
  EXPECT_TRUE(EventManager::SendEvent(EvStageReset(true)));
  EXPECT_EQ(Take(), Calls{"consumer"});
}

TEST_F(AttributeHandlerTest, AncestorBindingFollowsReparentingAtTheNextLateUpdate) {
  engine::GameObject& oldRoom = scene.CreateGameObject("old");
  oldRoom.AddComponent<Room>();
  engine::GameObject& newRoom = scene.CreateGameObject("new");
  newRoom.AddComponent<Room>();
  engine::GameObject& go = MakeListener("l", &oldRoom.transform());
  EventManager::SendEvent(oldRoom, EvHintUsed{});
  EXPECT_EQ(Take(), (Calls{"l:hint", "l:hint2"}));

  go.transform().SetParent(&newRoom.transform());
  // A frame of zero length still runs the late update, where the handler finds its new ancestor.
  // Without this step the binding would still belong to the old room.
  engine.StepFrame(0.0);
  EventManager::SendEvent(oldRoom, EvHintUsed{});
  EXPECT_EQ(Take(), Calls{});
  EventManager::SendEvent(newRoom, EvHintUsed{});
  EXPECT_EQ(Take(), (Calls{"l:hint", "l:hint2"}));
}

TEST_F(AttributeHandlerTest, SameTypeAndSkipFlagSearchOnce) {
  engine::GameObject& room = scene.CreateGameObject("room");
  room.AddComponent<Room>();
  engine::GameObject& go = MakeListener("l", &room.transform());
  // Two Room listeners share one search; the Hall listener searches on its own.
  EXPECT_EQ(go.GetComponent<EventAttributeHandler>()->parentSearchCount(), 2);
}

// The object starts without a parent but carries both a Hall and a Room. Its own Hall is skipped,
// so the first send is not heard, while its own Room does match. Once it sits below another Hall,
// that one is found.
TEST_F(AttributeHandlerTest, SkipSelfStartsAtTheParentAndFindsNothingWithoutOne) {
  engine::GameObject& go = scene.CreateGameObject("l", nullptr, false);
  go.AddComponent<Hall>();
  go.AddComponent<Room>();
  go.AddComponent<Listener>();
  go.AddComponent<EventAttributeHandler>();
  go.SetActive(true);
  EventManager::SendEvent(go, EvStageSelected{});
  EventManager::SendEvent(go, EvHintUsed{});  // skipSelf false: its own Room counts
  EXPECT_EQ(Take(), (Calls{"l:hint", "l:hint2"}));

  engine::GameObject& hall = scene.CreateGameObject("hall");
  hall.AddComponent<Hall>();
  go.transform().SetParent(&hall.transform());
  engine.StepFrame(0.0);
  EventManager::SendEvent(hall, EvStageSelected{});
  EXPECT_EQ(Take(), Calls{"l:selected"});
}

TEST_F(AttributeHandlerTest, AncestorSearchSeesDisabledComponentsAndDisabledHandlersStaySilent) {
  engine::GameObject& room = scene.CreateGameObject("room");
  // The ancestor search has to find this Room although it is disabled; otherwise the last send
  // would reach nobody.
  room.AddComponent<Room>().SetEnabled(false);
  engine::GameObject& go = scene.CreateGameObject("l", &room.transform(), false);
  go.AddComponent<Listener>();
  auto& handler = go.AddComponent<EventAttributeHandler>();
  // Disabled before the object is activated, so the handler wakes without letting records through.
  // Enabling it later is enough to make the bindings live.
  handler.SetEnabled(false);
  go.SetActive(true);  // wakes and binds, but the handler is disabled
  EventManager::SendEvent(room, EvHintUsed{});
  EXPECT_EQ(Take(), Calls{});
  handler.SetEnabled(true);
  EventManager::SendEvent(room, EvHintUsed{});
  EXPECT_EQ(Take(), (Calls{"l:hint", "l:hint2"}));
}

TEST_F(AttributeHandlerTest, WakeThenOnCreateRegistersOnce) {
  engine::GameObject& go = MakeListener("l");
  auto& handler = *go.GetComponent<EventAttributeHandler>();
  std::size_t bound = handler.subscriptionCount();
  // Calls the creation step a second time by hand. The count must stay the same, and one send must
  // still give one entry, not two.
  handler.OnCreate();
  EXPECT_EQ(handler.subscriptionCount(), bound);
  EventManager::SendEvent(EvStageReset(true));
  EXPECT_EQ(Take(), Calls{"l:reset"});
}

// An object whose components list no handlers gets no EventAttributeHandler. One with a Listener
// gets exactly one, however often the check runs.
TEST_F(AttributeHandlerTest, CheckAddHandlerAddsOnlyWhereMarksExist) {
  engine::GameObject& plain = scene.CreateGameObject("plain");
  plain.AddComponent<Room>();
  EventAttributeHandler::CheckAddHandler(plain);
  EXPECT_EQ(plain.GetComponent<EventAttributeHandler>(), nullptr);

  engine::GameObject& marked = scene.CreateGameObject("marked", nullptr, false);
  marked.AddComponent<Listener>();
  // The object is already active when the check adds the handler, so the binding has to be made at
  // that moment: the send below follows without a frame in between.
  marked.SetActive(true);
  EventAttributeHandler::CheckAddHandler(marked);
  EventAttributeHandler* added = marked.GetComponent<EventAttributeHandler>();
  ASSERT_NE(added, nullptr);
  EventAttributeHandler::CheckAddHandler(marked);
  EXPECT_EQ(marked.GetComponents<EventAttributeHandler>().size(), 1u);
  EventManager::SendEvent(EvStageReset(true));
  EXPECT_EQ(Take(), Calls{"marked:reset"});
}

TEST_F(AttributeHandlerTest, DestroyedHandlerWithdrawsItsBindingsToThePool) {
  using Channel = EventBusInternal::EventChannel<EvStageReset>;
  // Taking a node and giving it back forces the pool into being. Without this, the count before
  // would be that of a pool not yet filled, and the comparison by one node would fail.
  Channel::DiscardNode(Channel::GetBlankNode());  // the pool exists before counting
  std::size_t before = Channel::PooledNodeCount();
  engine::GameObject& go = MakeListener("l");
  // The listener has one handler for EvStageReset, so waking takes one node from this pool.
  // Destroying the object puts that node back.
  EXPECT_EQ(Channel::PooledNodeCount(), before - 1);
  engine::DestroyImmediate(go);
  EXPECT_EQ(Channel::PooledNodeCount(), before);
  EXPECT_FALSE(EventManager::HasSubscribers<EvStageReset>());
}

}  // namespace
