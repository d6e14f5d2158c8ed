/*
 * Checks EventManager, which takes a record to the global channel of its type or to a channel on
 * one object, at once or in a later engine step. Recorders write to the fixture's vector, and the
 * tests compare what arrived and in what order. Queued global sends wait on a helper object that
 * lives in a scene, so they are lost if that scene is unloaded first. The global channels and the
 * default send mode outlast a test, so TearDown puts both back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "events/event_manager.h"
#include "events/event_records.h"

namespace {

using EventBus::EventManager;
using EventBus::EventSendMode;
using EventBus::MakeCallback;
using Calls = std::vector<std::string>;

// A plain class and not a component, so it takes no part in the engine's object lifetime. A
// recorder must exist for as long as a send can reach it.
class Recorder {
 public:
  Recorder(Calls& calls, std::string name) : calls_(calls), name_(std::move(name)) {}
  // Only the x coordinate is written, so a position of 3, 4 appears as "a:created3".
  void OnConveyorCreated(EvConveyorCreated ev) { Note("created", ev.conveyorPosition.x); }
  void OnConveyorChanged(EvConveyorChanged ev) { Note("changed", ev.conveyorPosition.x); }
  // The flag becomes a number on the way to Note: a manual reset is written as "a:reset1", any
  // other as "a:reset0".
  void OnStageReset(EvStageReset ev) { Note("reset", ev.isManualReset); }
  bool OnStageResetConsume(EvStageReset ev) {
    Note("consume", ev.isManualReset);
    return true;
  }

 private:
  void Note(const char* what, int value) { calls_.push_back(name_ + ":" + what + std::to_string(value)); }
  Calls& calls_;
  std::string name_;
};

// The vector comes before the recorders because they keep a reference to it.
class EventManagerTest : public ::testing::Test {
 protected:
  Calls calls;
  Recorder a{calls, "a"}, b{calls, "b"};
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");

  // Runs before the members are destroyed, so components that the engine tears down later may
  // unsubscribe from channels that are already empty. That must do no harm.
  void TearDown() override {
    EventManager::ResetGlobal();
    EventManager::SetDefaultSendMode(EventSendMode::Immediate);
  }
};

TEST_F(EventManagerTest, ImmediateSendReachesEverySubscriberBeforeReturning) {
  EventManager::Subscribe<&Recorder::OnStageReset>(&a);
  EventManager::Subscribe<&Recorder::OnStageReset>(&b);
  // The calls are checked right after the send with no frame in between. The result is false
  // because neither recorder consumes the record.
  EXPECT_FALSE(EventManager::SendEvent(EvStageReset(true)));
  EXPECT_EQ(calls, (Calls{"a:reset1", "b:reset1"}));
  EventManager::Unsubscribe<&Recorder::OnStageReset>(&a);
  EventManager::SendEvent(EvStageReset(false));
  EXPECT_EQ(calls.back(), "b:reset0");
  EXPECT_EQ(calls.size(), 3u);
}

// Both records have a conveyorPosition, but the channel is chosen by the record's type. The
// changed record must therefore not reach a subscriber to the created one.
TEST_F(EventManagerTest, RecordsWithTheSameFieldsHaveTheirOwnChannels) {
  EventManager::Subscribe<&Recorder::OnConveyorCreated>(&a);
  EvConveyorChanged changed;
  changed.conveyorPosition = GridCell{3, 4};
  EventManager::SendEvent(changed);
  EXPECT_TRUE(calls.empty());
  EvConveyorCreated created;
  created.conveyorPosition = GridCell{3, 4};
  EventManager::SendEvent(created);
  EXPECT_EQ(calls, Calls{"a:created3"});
}

TEST_F(EventManagerTest, DefaultSendModeStartsImmediateAndRefusesDefault) {
  EXPECT_EQ(EventManager::defaultSendMode(), EventSendMode::Immediate);
  engine::LogCapture log;
  EventManager::SetDefaultSendMode(EventSendMode::OnNextPhysicsStep);
  // Default would refer to itself, so it is refused and the mode set before it stays. Calling
  // twice shows that the warning is repeated and not given once.
  EventManager::SetDefaultSendMode(EventSendMode::Default);
  EventManager::SetDefaultSendMode(EventSendMode::Default);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Setting EventManager.defaultSendMode to Default has no meaning."));
  EXPECT_EQ(EventManager::defaultSendMode(), EventSendMode::OnNextPhysicsStep);
}

TEST_F(EventManagerTest, QueuedGlobalSendsGoThroughTheHelperObject) {
  EventManager::Subscribe<&Recorder::OnStageReset>(&a);
  // The value is stored as given, and only the send decides how to treat it: the record lands in
  // the late frame queue, not in an error.
  EventManager::SetDefaultSendMode(static_cast<EventSendMode>(7));  // acts as OnLateFrame
  EXPECT_EQ(EventManager::defaultSendMode(), static_cast<EventSendMode>(7));
  EXPECT_FALSE(EventManager::SendEvent(EvStageReset(true)));
  EXPECT_TRUE(calls.empty());
  ASSERT_NE(EventManager::currentHelper(), nullptr);
  EXPECT_EQ(EventManager::currentHelper()->gameObject().name(), "[EventManager Helper]");
  EXPECT_EQ(EventManager::currentHelper()->queuedLateFrameCount(), 1u);
  // A step of zero length still runs the late frame part, which is where the helper delivers its
  // queue.
  engine.StepFrame(0.0);
  EXPECT_EQ(calls, Calls{"a:reset1"});
}

TEST_F(EventManagerTest, GlobalSendQueuedForAPhysicsStepIsLostWithTheHelpersScene) {
  EventManager::Subscribe<&Recorder::OnStageReset>(&a);
  engine::SceneManager::RegisterScene("Next", [](engine::Scene&) {});
  // The helper is created in the scene that is active now, and the record waits there, while the
  // subscription belongs to the global channel and is not tied to a scene.
  EventManager::SendEvent(EvStageReset(true), EventSendMode::OnNextPhysicsStep);
  engine::SceneManager::LoadScene("Next");
  engine.StepFrame(0.0);  // no physics step; the load unloads the helper's scene
  EXPECT_EQ(EventManager::currentHelper(), nullptr);
  // Long enough for a physics step, so the empty result shows that the record is lost and not
  // merely late.
  engine.StepFrame(0.02);
  EXPECT_TRUE(calls.empty());
  // The next queued send makes a new helper in the scene that is active by then. The subscription
  // from the start of the test still works, so this record arrives.
  EventManager::SendEvent(EvStageReset(false), EventSendMode::OnNextPhysicsStep);
  ASSERT_NE(EventManager::currentHelper(), nullptr);
  EXPECT_EQ(&EventManager::currentHelper()->gameObject().scene(), engine::SceneManager::GetActiveScene());
  engine.StepFrame(0.02);
  EXPECT_EQ(calls, Calls{"a:reset0"});
}

TEST_F(EventManagerTest, ConsumingSubscriberMakesTheSendReturnTrue) {
  EventManager::SubscribeTerminable(MakeCallback<&Recorder::OnStageResetConsume>(&a));
  EventManager::Subscribe<&Recorder::OnStageReset>(&b);
  EXPECT_TRUE(EventManager::SendEvent(EvStageReset(true)));
  // "b" is missing because "a" subscribed first and consumed the record before it got that far.
  EXPECT_EQ(calls, Calls{"a:consume1"});
  EXPECT_TRUE(EventManager::HasSubscribers<EvStageReset>());
  EventManager::Reset<EvStageReset>();
  EXPECT_FALSE(EventManager::HasSubscribers<EvStageReset>());
}

TEST_F(EventManagerTest, UnsubscribeTargetLeavesPerObjectChannelsAlone) {
  engine::GameObject& obj = scene.CreateGameObject("obj");
  EventManager::Subscribe<&Recorder::OnStageReset>(&a);
  EventManager::Subscribe<&Recorder::OnConveyorCreated>(&a);
  EventManager::Subscribe<&Recorder::OnStageReset>(&b);
  EventManager::Subscribe(obj, MakeCallback<&Recorder::OnStageReset>(&a));
  // Removes "a" from the global channels of both record types in one call. Its subscription on the
  // object stays, so the send to the object still writes "a:reset0".
  EventManager::UnsubscribeTarget(&a);
  EventManager::SendEvent(EvStageReset(true));
  EventManager::SendEvent(EvConveyorCreated{});
  EventManager::SendEvent(obj, EvStageReset(false));
  EXPECT_EQ(calls, (Calls{"b:reset1", "a:reset0"}));
  // Naming the object is what removes the subscription there. The next send adds nothing, and the
  // size stays 2.
  EventManager::UnsubscribeTarget(obj, &a);
  EventManager::SendEvent(obj, EvStageReset(false));
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(EventManagerTest, ResetAllReachesPerObjectChannelsUntilTheirSystemIsDestroyed) {
  engine::GameObject& kept = scene.CreateGameObject("kept");
  engine::GameObject& gone = scene.CreateGameObject("gone");
  EventManager::Subscribe(kept, MakeCallback<&Recorder::OnStageReset>(&a));
  EventManager::Subscribe(gone, MakeCallback<&Recorder::OnStageReset>(&b));
  // The handle shares ownership of the channel, which therefore survives the object destroyed on
  // the next line and can still be sent to.
  auto handle = EventManager::GetEventHandle<EvStageReset>(gone);  // keeps the channel alive
  engine::DestroyImmediate(gone);
  // Reaches the channels of objects whose local system still exists. "kept" loses its subscriber;
  // the channel of "gone" is no longer among them and keeps "b".
  EventManager::ResetAll();
  EXPECT_FALSE(EventManager::HasSubscribers<EvStageReset>(kept));
  handle.SendEvent(EvStageReset(true));  // cleaned up, so the reset passed it by
  EXPECT_EQ(calls, Calls{"b:reset1"});
}

TEST_F(EventManagerTest, PerObjectQueriesAddALocalSystem) {
  engine::GameObject& obj = scene.CreateGameObject("obj");
  EXPECT_EQ(obj.GetComponent<EventBusInternal::LocalEventSystem>(), nullptr);
  // Even a plain question about subscribers adds a LocalEventSystem with a channel for the record
  // type. Code that only wants to look must expect the object to gain a component.
  EXPECT_FALSE(EventManager::HasSubscribers<EvStageReset>(obj));
  ASSERT_NE(obj.GetComponent<EventBusInternal::LocalEventSystem>(), nullptr);
  EXPECT_EQ(obj.GetComponent<EventBusInternal::LocalEventSystem>()->channelCount(), 1u);
  EXPECT_EQ(&EventManager::GetLocalSystem(obj), obj.GetComponent<EventBusInternal::LocalEventSystem>());
}

TEST_F(EventManagerTest, DeepSendStopsAtTheFirstConsumingObject) {
  engine::GameObject& root = scene.CreateGameObject("root");
  engine::GameObject& first = scene.CreateGameObject("first", &root.transform());
  engine::GameObject& second = scene.CreateGameObject("second", &root.transform());
  Recorder r{calls, "root"}, f{calls, "first"}, s{calls, "second"};
  EventManager::Subscribe(root, MakeCallback<&Recorder::OnStageReset>(&r));
  EventManager::SubscribeTerminable(first, MakeCallback<&Recorder::OnStageResetConsume>(&f));
  EventManager::Subscribe(second, MakeCallback<&Recorder::OnStageReset>(&s));
  // The walk goes from the root through its children in order. "first" consumes the record, so
  // "second" gets nothing and the send returns true.
  EXPECT_TRUE(EventManager::SendEventDeep(root, EvStageReset(true)));
  EXPECT_EQ(calls, (Calls{"root:reset1", "first:consume1"}));

  // Queued sends never consume: one copy on every object of the subtree.
  calls.clear();
  // No handler has run when this call returns, so it can only report false. In the late frame
  // "first" still returns true, but that ends only the delivery on its own object, and "second"
  // gets its copy.
  EXPECT_FALSE(EventManager::SendEventDeep(root, EvStageReset(false), EventSendMode::OnLateFrame));
  engine.StepFrame(0.0);
  EXPECT_EQ(calls, (Calls{"root:reset0", "first:consume0", "second:reset0"}));
}

TEST_F(EventManagerTest, ComponentDestructorsMayUnsubscribeAtTeardown) {
  struct Late : engine::Component {
    // Subscribes on enable and leaves only in OnDestroy, so the subscription is still open when
    // the test body ends.
    void OnEnable() override { EventManager::Subscribe<&Late::On>(this); }
    void OnDestroy() override { EventManager::Unsubscribe<&Late::On>(this); }
    void On(EvUsedUndo) {}
  };
  scene.CreateGameObject("late").AddComponent<Late>();
  EXPECT_TRUE(EventManager::HasSubscribers<EvUsedUndo>());
  // The engine's teardown in the fixture runs OnDestroy against the immortal channel.
}

}  // namespace
