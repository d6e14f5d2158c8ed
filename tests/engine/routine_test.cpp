/*
 * Starts coroutines on a component, steps the engine by hand and checks in which frame each part
 * of them runs. A routine runs inside StartRoutine until its first real wait, and from then on the
 * engine resumes it when the awaited moment comes: next frame, physics step, end of frame, elapsed
 * time or a condition. The component owns its routines, so disabling or destroying it ends them.
 * Tests note progress through Mark(), which adds the frame number, so a routine resumed one frame
 * late fails the comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Routines need a component as their owner, and an empty one is enough.
struct Host : Component {};

class RoutineTest : public ::testing::Test {
 protected:
  // It is declared before engine and so destroyed after it, which means routines still held by the
  // engine never outlive the log they write to.
  std::vector<std::string> log;
  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  Host& host = scene.CreateGameObject("host").AddComponent<Host>();

  // Frame index at which each mark was reached.
  void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(Time::frameCount())); }
};

using Marks = std::vector<std::string>;

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenResumesNextFrame) {
  // A coroutine lambda's captures live in the lambda object and not in the coroutine's frame. The
  // lambda therefore has to be a named local that outlives the routine, as it is throughout these
  // tests.
  auto routine = [this]() -> Routine {
    Mark("begin");
    co_await NextFrame();
    Mark("after");
  };
  host.StartRoutine(routine());
  EXPECT_EQ(log, (Marks{"begin@0"}));
  engine.StepFrame();
  EXPECT_EQ(log, (Marks{"begin@0", "after@1"}));
}

// Scaled waits stand still at timeScale 0; real-time waits don't.
struct TimeCase {
  const char* name;
  float timeScale;
  bool realtime;
  int framesToFinish;  // 0.1 s frames needed for a 0.5 s wait; -1: never within 20
};

// Joins the fixture with a test parameter, so each clock case gets a fresh engine.
class RoutineTimeTest : public RoutineTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(RoutineTimeTest, WaitsFollowTheirClock) {
  const TimeCase& c = GetParam();
  Time::SetTimeScale(c.timeScale);
  bool done = false;
  auto routine = [&]() -> Routine {
    if (c.realtime) {
      co_await WaitForSecondsRealtime(0.5f);
    } else {
      co_await WaitForSeconds(0.5f);
    }
    done = true;
  };
  host.StartRoutine(routine());
  int frames = 0;
  // The limit of 20 frames ends the case in which scaled time stands still.
  while (!done && frames < 20) {
    engine.StepFrame(0.1);
    ++frames;
  }
  // At half scale each 0.1 s frame counts as 0.05 s, so the 0.5 s wait takes 10 frames. The
  // real-time wait ignores the scale and takes 5 frames at scale 0 as well as at 2.
  EXPECT_EQ(done ? frames : -1, c.framesToFinish);
}

INSTANTIATE_TEST_SUITE_P(Clocks, RoutineTimeTest,
                         ::testing::Values(TimeCase{"scaled", 1.0f, false, 5}, TimeCase{"scaledHalf", 0.5f, false, 10},
                                           TimeCase{"scaledPaused", 0.0f, false, -1},
                                           TimeCase{"realtimePaused", 0.0f, true, 5},
                                           TimeCase{"realtimeDouble", 2.0f, true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, PhysicsStepAndEndOfFrameWaits) {
  auto routine = [this]() -> Routine {
    co_await NextPhysicsStep();
    Mark(Time::inFixedTimeStep() ? "physics" : "not-physics");
    co_await EndOfFrame();
    Mark("end");
  };
  host.StartRoutine(routine());
  engine.StepFrame(0.01);  // no fixed step yet
  EXPECT_TRUE(log.empty());
  // The two frames together reach 0.02 s, which brings the first fixed step. The end of the same
  // frame comes after it, so both marks carry frame 2.
  engine.StepFrame(0.01);
  EXPECT_EQ(log, (Marks{"physics@2", "end@2"}));
}

TEST_F(RoutineTest, PhysicsStepWaitsDoNotRunWhilePaused) {
  Time::SetTimeScale(0.0f);
  bool done = false;
  auto routine = [&]() -> Routine {
    co_await NextPhysicsStep();
    done = true;
  };
  host.StartRoutine(routine());
  // No fixed step happens at scale 0, however many frames pass. Once the scale is back to 1, a
  // single frame of 0.05 s is enough.
  engine.StepFrames(10, 0.05);
  EXPECT_FALSE(done);
  Time::SetTimeScale(1.0f);
  engine.StepFrame(0.05);
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, WaitUntilAndNestedRoutines) {
  bool gate = false;
  auto inner = [&]() -> Routine {
    Mark("inner");
    co_await WaitUntil([&] { return gate; });
    Mark("inner-done");
  };
  auto outer = [&]() -> Routine {
    Mark("outer");
    co_await inner();
    Mark("outer-done");
  };
  host.StartRoutine(outer());
  EXPECT_EQ(log, (Marks{"outer@0", "inner@0"}));
  engine.StepFrames(3);
  EXPECT_EQ(log.size(), 2u);
  gate = true;
  engine.StepFrames(2);
  // The gate opens after frame 3, so the inner routine sees it in frame 4. The outer one is
  // resumed a frame later, in 5, and not in the frame in which the inner one ends.
  EXPECT_EQ(log, (Marks{"outer@0", "inner@0", "inner-done@4", "outer-done@5"}));
}

TEST_F(RoutineTest, AwaitingARoutineThatFinishesAtOnceDoesNotSuspend) {
  auto inner = []() -> Routine { co_return; };
  auto outer = [&]() -> Routine {
    // The inner routine is already finished when it is awaited, so the outer one carries on inside
    // StartRoutine and marks frame 0.
    co_await inner();
    Mark("after");
  };
  host.StartRoutine(outer());
  EXPECT_EQ(log, (Marks{"after@0"}));
}

TEST_F(RoutineTest, DisablingOrDestroyingTheOwnerStopsItsRoutines) {
  int ticks = 0;
  auto forever = [&]() -> Routine {
    while (true) {
      ++ticks;
      co_await NextFrame();
    }
  };
  host.StartRoutine(forever());
  host.StartRoutine(forever());
  engine.StepFrames(2);
  // Each routine ticks once when started and once in each of the two frames: 2 x 3 = 6.
  EXPECT_EQ(ticks, 6);
  host.SetEnabled(false);
  engine.StepFrames(2);
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(engine.routines().runningCount(), 0u);

  // Enabling the component again doesn't revive the stopped routines. Only the new one ticks, once
  // at its start, which takes the count from 6 to 7.
  host.SetEnabled(true);
  host.StartRoutine(forever());
  host.gameObject().SetActive(false);
  engine.StepFrames(2);
  EXPECT_EQ(ticks, 7);

  host.gameObject().SetActive(true);
  host.StartRoutine(forever());
  Destroy(host.gameObject());
  engine.StepFrames(2);
  EXPECT_EQ(ticks, 9);  // the object lives until the end of the frame Destroy was asked in
  EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, StopOneRoutineByHandleAndStopItselfSafely) {
  int a = 0, b = 0;
  // The counter is a parameter, so the coroutine frame itself holds the reference and a single
  // lambda can serve both routines.
  auto count = [](int& n) -> Routine {
    while (true) {
      ++n;
      co_await NextFrame();
    }
  };
  RoutineHandle first = host.StartRoutine(count(a));
  host.StartRoutine(count(b));
  host.StopRoutine(first);
  engine.StepFrames(2);
  // The first routine was stopped after its opening tick. The other has that tick plus one for
  // each of the two frames.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);

  auto selfStop = [&]() -> Routine {
    co_await NextFrame();
    // The routine stops itself here while it is running. Its code goes on to the next wait and is
    // never resumed from there.
    host.StopAllRoutines();
    Mark("still-here");  // the frame lives until the routine suspends or ends
    co_await NextFrame();
    Mark("never");
  };
  host.StartRoutine(selfStop());
  engine.StepFrames(3);
  EXPECT_EQ(log, (Marks{"still-here@3"}));
}

TEST_F(RoutineTest, RefusedOnAnInactiveComponentAndExceptionsAreLogged) {
  LogCapture capture;
  host.SetEnabled(false);
  auto never = [&]() -> Routine {
    Mark("ran");
    co_return;
  };
  // Creating the routine runs none of its body; only a start does. A disabled component refuses
  // the start with an invalid handle and one warning, so the log stays empty.
  EXPECT_FALSE(host.StartRoutine(never()).valid());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(capture.Count(LogType::Warning), 1u);

  host.SetEnabled(true);
  auto throws = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("boom");
  };
  host.StartRoutine(throws());
  // The exception is thrown while the engine resumes the routine. It is logged there and doesn't
  // leave StepFrame, and the routine is dropped.
  engine.StepFrame();
  EXPECT_TRUE(capture.Contains(LogType::Error, "boom"));
  EXPECT_EQ(engine.routines().runningCount(), 0u);
}

}  // namespace
}  // namespace engine
