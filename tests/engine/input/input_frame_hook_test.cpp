/*
 * Tests that InputFrameHook drives the input system from the engine's frames. Fake devices feed
 * the system, the engine is stepped by hand, and the shared log shows whether input callbacks come
 * before the component callbacks that poll the same action.
 */
#include "engine/input/input_frame_hook.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input_mapper.h"
#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

using InputFrameHookTest = InputFixture;

// Polls the same press from both update methods. Both pointers must be set before the first frame,
// since neither is checked.
struct Reader : Component {
  InputSystem* input = nullptr;
  std::vector<std::string>* log = nullptr;
  void FixedUpdate() override {
    if (input->GetButtonDown(kUndo)) log->push_back("fixed sees Undo");
  }
  void Update() override {
    if (input->GetButtonDown(kUndo)) log->push_back("update sees Undo");
  }
};

TEST_F(InputFrameHookTest, CallbacksFireInTheInputPhaseBeforeFixedStepsAndUpdate) {
  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  Reader& reader = scene.CreateGameObject("reader").AddComponent<Reader>();
  reader.input = &system;
  reader.log = &log;
  int pumps = 0;
  InputFrameHook hook(engine, system, [&] { ++pumps; });

  engine.StepFrame();
  devices.PressKey(Key::Z);
  // At least one FixedUpdate has to fall into this frame, or the second entry would be missing.
  engine.StepFrame(0.05);  // long enough for fixed steps
  Strings seen = Take();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), "+Undo");
  EXPECT_EQ(seen[1], "fixed sees Undo");
  EXPECT_EQ(seen.back(), "update sees Undo");
  // Z is still held, so the press must no longer count as new.
  engine.StepFrame();
  EXPECT_EQ(Take(), Strings{});
  // Three frames, three pumps: the callback runs once per frame and not once per fixed step.
  EXPECT_EQ(pumps, 3);
}

TEST_F(InputFrameHookTest, RemapTimeoutRunsOnUnscaledTime) {
  Engine engine;
  InputFrameHook hook(engine, system);
  InputMapperOptions options;
  options.timeout = 0.5f;
  InputMapper mapper(system, options);
  InputMapperContext context;
  context.actionId = kUndo;
  ASSERT_TRUE(mapper.Start(context));
  Time::SetTimeScale(0.0f);  // a paused game still times out
  // Forty default frames have to add up to more than the 0.5 s timeout.
  engine.StepFrames(40);
  Time::SetTimeScale(1.0f);
  EXPECT_FALSE(mapper.isRunning());
}

}  // namespace
}  // namespace engine::input_test
