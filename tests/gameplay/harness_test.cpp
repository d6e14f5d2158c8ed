// The scene harness itself: what later scenarios rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "tests/support/scene_harness.h"

namespace {

using testing_support::SceneHarness;

// The sound lookup still succeeds after WriteCatalogue, so test stages sit beside the generated
// audio instead of replacing it. No demo stages are passed here, and DemoSettings is expected to
// be absent.
TEST(SceneHarnessTest, TestContentKeepsTheGeneratedSoundsAndTheDataFolderIsTemporary) {
  SceneHarness game;
  game.WriteCatalogue({{{"A1", "WinOrder: 1; Plain\n'-\"\n"}}});
  EXPECT_NE(game.contentRoot(), game.dataPath());
  EXPECT_TRUE(engine::Resources::TextExists("Data/Stages/A1"));
  EXPECT_FALSE(engine::Resources::TextExists("Data/DemoSettings"));
  EXPECT_TRUE(engine::Resources::FindFile("Audio/Effects/Hover", ".wav"));
  EXPECT_EQ(engine::Files::PersistentDataPath(), game.dataPath());
}

TEST(SceneHarnessTest, StepsFramesSecondsAndConditionsWithALimit) {
  SceneHarness game;
  // One second makes 60 frames, so a frame is 1/60 s, and limits written as 60 * n elsewhere mean
  // n seconds.
  game.StepSeconds(1.0);
  EXPECT_EQ(game.frames(), 60);
  EXPECT_NEAR(engine::Time::unscaledTime(), 1.0, 1e-6);
  EXPECT_TRUE(game.StepUntil([&] { return game.frames() == 90; }));
  EXPECT_EQ(game.frames(), 90);
  // The limit counts frames from this call, not from the start: 90 + 10 gives 100. Running out
  // returns false and leaves the decision to the caller.
  EXPECT_FALSE(game.StepUntil([] { return false; }, 10));
  EXPECT_EQ(game.frames(), 100);
}

TEST(SceneHarnessTest, RecordsEventsWithTheirFieldsAndFrames) {
  SceneHarness game;
  game.StepFrames(3);
  EventBus::EventManager::SendEvent(EvRequestResetStageNarrative(2, 5));
  EventBus::EventManager::SendEvent(EvConveyorDestroyed{{3, -1}, true});
  ASSERT_EQ(game.events.events().size(), 2u);
  EXPECT_EQ(game.events.events()[0].frame, engine::Time::frameCount());
  EXPECT_EQ(game.events.Lines(),
            (std::vector<std::string>{"EvRequestResetStageNarrative(worldNumber=2, stageNumber=5)",
                                      "EvConveyorDestroyed(conveyorPosition=(3,-1), destroyedLastAdded=true)"}));
}

// Two harnesses in a row see the process as it started.
TEST(SceneHarnessTest, EachHarnessStartsFromTheProcessStartState) {
  {
    // The inner scope destroys this harness before the next is built. The statics changed here
    // outlive it, so the harness itself has to put them back.
    SceneHarness game;
    GameplayManager::SetCurrentStageNumber(3);
    GameplayManager::isPlaying = true;
  }
  SceneHarness game;
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_FALSE(GameplayManager::_csRead);
}

}  // namespace
