/*
 * Checks how LocalEventSystem, a component on a game object, delivers records at once, in the next
 * fixed step or in the late update. Each test subscribes handlers that write to one shared call
 * log, sends records, then drives time with engine.StepFrame and compares the log. A zero-length
 * frame runs the late update without a fixed step, while 0.02 is enough for one fixed step.
 * Handlers can carry a one-shot action, which is how the tests send, subscribe, reset, disable or
 * destroy in the middle of a batch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "events/event_manager.h"

namespace {

using EventBus::EventSendMode;
using EventBus::MakeCallback;
using EventBusInternal::LocalEventSystem;
using Calls = std::vector<std::string>;

struct Tick {
  int n = 0;
};
struct Tock {
  int n = 0;
};
// The use count of the shared payload shows how many queued records still hold a copy.
struct Counted {
  std::shared_ptr<int> payload;
};

class Handler {
 public:
  Handler(Calls& calls, std::string name) : calls_(calls), name_(std::move(name)) {}
  void OnTick(Tick t) {
    calls_.push_back(name_ + ":tick" + std::to_string(t.n));
    Run();
  }
  void OnTock(Tock t) {
    calls_.push_back(name_ + ":tock" + std::to_string(t.n));
    Run();
  }
  std::function<void()> action;  // runs once, inside the next call

 private:
  void Run() {
    // The action is taken out of the member before it runs, so a nested call to this handler does
    // not run it again.
    if (action) std::exchange(action, nullptr)();
  }
  Calls& calls_;
  std::string name_;
};

// Members are built in declaration order: the engine must exist before the scene, the scene before
// the object, and the object before its component.
class LocalEventSystemTest : public ::testing::Test {
 protected:
  Calls calls;
  Handler a{calls, "a"}, b{calls, "b"};
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  engine::GameObject& obj = scene.CreateGameObject("obj");
  LocalEventSystem& les = obj.AddComponent<LocalEventSystem>();

  void SetUp() override { engine.StepFrame(0.0); }  // Start the component
  // Empties the log as it returns it, so each check sees just the calls made since the previous
  // Take.
  Calls Take() { return std::exchange(calls, {}); }
};

TEST_F(LocalEventSystemTest, PhysicsStepQueueWaitsForTheNextFixedStep) {
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  // The result is false here even though the record is delivered later.
  EXPECT_FALSE(les.SendEvent(Tick{1}, EventSendMode::OnNextPhysicsStep));
  EXPECT_TRUE(calls.empty());
  engine.StepFrame(0.01);  // no fixed step yet
  EXPECT_TRUE(calls.empty());
  // The two frames of 0.01 add up to one fixed step.
  engine.StepFrame(0.01);
  EXPECT_EQ(Take(), Calls{"a:tick1"});
  les.SendEvent(Tick{2}, EventSendMode::Immediate);
  EXPECT_EQ(Take(), Calls{"a:tick2"});
}

// Both record types share one queue per send mode. With a queue for each type, the log would read
// tick1, tick3, tock2.
TEST_F(LocalEventSystemTest, BatchKeepsSendOrderAcrossRecordTypes) {
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  les.Subscribe(MakeCallback<&Handler::OnTock>(&a));
  les.SendEvent(Tick{1}, EventSendMode::OnLateFrame);
  les.SendEvent(Tock{2}, EventSendMode::OnLateFrame);
  les.SendEvent(Tick{3}, EventSendMode::OnLateFrame);
  engine.StepFrame(0.0);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Take(), (Calls{"a:tick1", "a:tock2", "a:tick3"}));
}

// The fixed-step queue defers what its own batch adds, while the late-update queue keeps draining.
// So Tock 1 needs a second 0.02 frame, but Tock 2 arrives within the same StepFrame as Tick 2.
TEST_F(LocalEventSystemTest, RecordsQueuedDuringABatchFollowTheirQueuesTimeline) {
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  les.Subscribe(MakeCallback<&Handler::OnTock>(&b));
  // From a physics-step batch: the following physics step.
  a.action = [this] { les.SendEvent(Tock{1}, EventSendMode::OnNextPhysicsStep); };
  les.SendEvent(Tick{1}, EventSendMode::OnNextPhysicsStep);
  engine.StepFrame(0.02);
  EXPECT_EQ(Take(), Calls{"a:tick1"});
  engine.StepFrame(0.02);
  EXPECT_EQ(Take(), Calls{"b:tock1"});

  // From a late-update batch: the same late update, in a further batch.
  a.action = [this] { les.SendEvent(Tock{2}, EventSendMode::OnLateFrame); };
  les.SendEvent(Tick{2}, EventSendMode::OnLateFrame);
  engine.StepFrame(0.0);
  EXPECT_EQ(Take(), (Calls{"a:tick2", "b:tock2"}));
}

// The nested send runs inside the handling of Tick 1, so Tock 9 lands ahead of Tick 2, which was
// queued before it.
TEST_F(LocalEventSystemTest, ImmediateSendDuringABatchIsDeliveredAtOnce) {
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  les.Subscribe(MakeCallback<&Handler::OnTock>(&b));
  a.action = [this] { les.SendEvent(Tock{9}, EventSendMode::Immediate); };
  les.SendEvent(Tick{1}, EventSendMode::OnLateFrame);
  les.SendEvent(Tick{2}, EventSendMode::OnLateFrame);
  engine.StepFrame(0.0);
  EXPECT_EQ(Take(), (Calls{"a:tick1", "b:tock9", "a:tick2"}));
}

// Tock 1 is delivered after b subscribes, yet b does not hear it, because subscriptions made while
// a batch runs wait until the channel's delivery is over.
TEST_F(LocalEventSystemTest, SubscriptionMadeInABatchMissesThatBatchsRecords) {
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  a.action = [this] { les.Subscribe(MakeCallback<&Handler::OnTock>(&b)); };
  les.SendEvent(Tick{1}, EventSendMode::OnLateFrame);
  les.SendEvent(Tock{1}, EventSendMode::OnLateFrame);
  engine.StepFrame(0.0);
  EXPECT_EQ(Take(), Calls{"a:tick1"});  // B joined Tock at the end of its delivery
  les.SendEvent(Tock{2}, EventSendMode::Immediate);
  EXPECT_EQ(Take(), Calls{"b:tock2"});
}

// Tick 1 triggers the reset, and Tick 2 still arrives as it belongs to the running batch. Tick 7
// in the late queue and Tick 3 in the physics queue are both dropped.
TEST_F(LocalEventSystemTest, ResetDuringABatchFinishesTheBatchThenEmptiesEverything) {
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  a.action = [this] {
    les.SendEvent(Tick{7}, EventSendMode::OnLateFrame);  // queued during the batch
    les.Reset();
  };
  les.SendEvent(Tick{1}, EventSendMode::OnLateFrame);
  les.SendEvent(Tick{2}, EventSendMode::OnLateFrame);
  les.SendEvent(Tick{3}, EventSendMode::OnNextPhysicsStep);
  engine.StepFrame(0.0);
  EXPECT_EQ(Take(), (Calls{"a:tick1", "a:tick2"}));
  EXPECT_EQ(les.channelCount(), 0u);
  EXPECT_EQ(les.queuedLateFrameCount(), 0u);
  EXPECT_EQ(les.queuedPhysicsStepCount(), 0u);
  // Runs a fixed step, in which Tick 3 would show up had it survived the reset.
  engine.StepFrame(0.02);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(les.HasSubscribers<Tick>());  // a new channel
}

// A handle stays bound to the channel it was made from. Reset replaces that channel, so the
// handler subscribed afterwards sits on a different one and hears nothing.
TEST_F(LocalEventSystemTest, EventHandleFromBeforeAResetReachesOnlyTheOldChannel) {
  auto handle = les.GetEventHandle<Tick>();
  les.Reset();
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  handle.SendEvent(Tick{1});
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(handle == les.GetEventHandle<Tick>());
}

TEST_F(LocalEventSystemTest, DisablingDropsPhysicsStepRecordsAndKeepsLateFrameOnes) {
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  les.SendEvent(Tick{1}, EventSendMode::OnNextPhysicsStep);
  les.SendEvent(Tick{2}, EventSendMode::OnLateFrame);
  les.SetEnabled(false);
  engine.StepFrame(0.02);
  EXPECT_TRUE(calls.empty());
  les.SetEnabled(true);
  // This frame covers both a fixed step and a late update, so Tick 1 would be logged too if
  // disabling had kept it.
  engine.StepFrame(0.02);
  EXPECT_EQ(Take(), Calls{"a:tick2"});
}

// Disabling empties the physics queue, so Tick 9 is lost, but Tick 2 is already part of the
// running batch and is still delivered.
TEST_F(LocalEventSystemTest, DisabledMidPhysicsBatchStillUnlocksAndDeliversTheBatch) {
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  a.action = [this] {
    les.SendEvent(Tick{9}, EventSendMode::OnNextPhysicsStep);
    les.SetEnabled(false);
  };
  les.SendEvent(Tick{1}, EventSendMode::OnNextPhysicsStep);
  les.SendEvent(Tick{2}, EventSendMode::OnNextPhysicsStep);
  engine.StepFrame(0.02);
  EXPECT_EQ(Take(), (Calls{"a:tick1", "a:tick2"}));
  EXPECT_EQ(les.queuedPhysicsStepCount(), 0u);
  EXPECT_FALSE(les.GetSystem<Tick>()->locked());
}

TEST_F(LocalEventSystemTest, DestroyedByAHandlerMidBatchIsSafe) {
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  // Fetched up front, because les must not be used once the handler has destroyed its object.
  auto channel = les.GetSystem<Tick>();
  a.action = [this] { engine::DestroyImmediate(obj); };
  les.SendEvent(Tick{1}, EventSendMode::OnLateFrame);
  les.SendEvent(Tick{2}, EventSendMode::OnLateFrame);
  engine.StepFrame(0.0);
  EXPECT_EQ(Take(), (Calls{"a:tick1", "a:tick2"}));
  EXPECT_FALSE(channel->locked());
}

// Tock is sent first, so its handler throws before Tick 1 is reached. The rest of that batch is
// lost, but both channels must end up unlocked or later sends could not be delivered normally.
TEST_F(LocalEventSystemTest, AThrowingHandlerInABatchUnlocksEveryChannel) {
  struct Thrower {
    void On(Tock) { throw std::runtime_error("bad handler"); }
  } thrower;
  les.Subscribe(MakeCallback<&Handler::OnTick>(&a));
  les.Subscribe(MakeCallback<&Thrower::On>(&thrower));
  les.SendEvent(Tock{}, EventSendMode::OnLateFrame);
  les.SendEvent(Tick{1}, EventSendMode::OnLateFrame);
  engine::LogCapture log;
  engine.StepFrame(0.0);  // the engine logs the failed hook
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "bad handler"));
  EXPECT_FALSE(les.GetSystem<Tick>()->locked());
  EXPECT_FALSE(les.GetSystem<Tock>()->locked());
  les.SendEvent(Tick{2}, EventSendMode::OnLateFrame);
  engine.StepFrame(0.0);
  // Just Tick 2 arrives, which shows that Tick 1 was not carried over into the new batch.
  EXPECT_EQ(Take(), Calls{"a:tick2"});
}

// Each delivery queues one more record, so every batch holds exactly one. With a limit of N, Tick
// 0 to Tick N-1 are delivered and Tick N stays in the queue.
TEST_F(LocalEventSystemTest, LateUpdateGivesUpOnEndlessChainsAndLogs) {
  struct Chain {
    LocalEventSystem* les;
    int count = 0;
    void On(Tick t) {
      ++count;
      les->SendEvent(Tick{t.n + 1}, EventSendMode::OnLateFrame);
    }
  } chain{&les};
  les.Subscribe(MakeCallback<&Chain::On>(&chain));
  les.SendEvent(Tick{0}, EventSendMode::OnLateFrame);
  engine::LogCapture log;
  engine.StepFrame(0.0);
  EXPECT_EQ(chain.count, LocalEventSystem::kMaxLateFrameBatches);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "kept queueing"));
  EXPECT_EQ(les.queuedLateFrameCount(), 1u);
  // A newly made callback with the same method and object matches the earlier subscription. With
  // the chain cut, the next frame drains the leftover record and nothing queues another.
  les.Unsubscribe(MakeCallback<&Chain::On>(&chain));
  engine.StepFrame(0.0);
  EXPECT_EQ(les.queuedLateFrameCount(), 0u);
}

// The pool belongs to the record type, and no other test here sends Counted, so the counts are not
// disturbed. Nobody subscribes to it either: records go back to the pool even when no handler
// hears them.
TEST_F(LocalEventSystemTest, QueuedRecordsComeFromAPoolThatGrowsOnDemand) {
  using Queued = LocalEventSystem::QueuedEvent<Counted>;
  auto payload = std::make_shared<int>(5);
  for (int i = 0; i < 11; ++i) les.SendEvent(Counted{payload}, EventSendMode::OnLateFrame);
  EXPECT_EQ(Queued::PoolCount(), 0u);  // the eleventh was made fresh
  // One reference is the local pointer and eleven are the copies in the queue.
  EXPECT_EQ(payload.use_count(), 12);
  engine.StepFrame(0.0);
  EXPECT_EQ(Queued::PoolCount(), 11u);
  EXPECT_EQ(payload.use_count(), 1);  // pooled records hold no copies
}

}  // namespace
