// The kiosk as an event machine runs it: the shipped content booted through
// "DemoBoot"; Play on the title goes straight to the Game view on the demo's
// first stage; after a key press the visitor walks away, and 80 s later the
// game is back on the title with world 1 and stage 1 current. Saving is
// blocked, so no save container is ever written.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "gameplay/demo_components.h"
#include "tests/scenarios/shipped_road.h"

namespace scenarios {
namespace {

TEST(KioskScenario, PlayGoesStraightToTheGameViewAndEightySecondsIdleReturnToTheTitle) {
  ScenarioGame s;
  testing_support::SceneHarness& game = s.game;
  BootToTitle(s, "DemoBoot");
  ASSERT_TRUE(GameplayManager::demoMode().isActive);
  ASSERT_TRUE(GameplayManager::demoMode().skipWorldSelect());
  game.events.Clear();

  TapTitleEntry(s, StartAreaType::Menu, "Play");
  const auto views = game.events.Of("EvViewChanged");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].fields, "view=Game") << "no world select in the kiosk";
  EXPECT_FALSE(CinematicController::introCinematicIsPlaying) << "the kiosk never counts as a new save";
  ASSERT_TRUE(s.StepUntil(BoardTakesInput, 60 * 20));
  ASSERT_EQ(GameplayManager::currentStage->stageData()->worldNumber, 1);
  ASSERT_EQ(GameplayManager::currentStage->stageData()->stageNumber, 1);

  // Some play, then nothing: a cursor move with the keyboard resets the countdown.
  auto* countdown = engine::SceneManager::FindFirstObjectOfType<DemoResetController>(engine::FindObjects::IncludeInactive);
  ASSERT_NE(countdown, nullptr);
  s.StepSeconds(10.0);
  ASSERT_GT(countdown->idleTime(), 9.0f);
  ASSERT_TRUE(BoardHasInput());
  s.TapKey(engine::Key::UpArrow);
  EXPECT_LT(countdown->idleTime(), 0.1f) << "the key press reset the countdown";
  const double idleFrom = engine::Time::unscaledTime();

  s.StepSeconds(70.0);
  EXPECT_TRUE(countdown->warningShown()) << "the warning shows from 65 s";
  ASSERT_TRUE(s.StepUntil([] { return ViewManager::currentView() == View::StartScreen; }, 60 * 15));
  EXPECT_NEAR(engine::Time::unscaledTime() - idleFrom, DemoResetController::COUNTDOWN_TO_RESET, 0.1);
  EXPECT_FALSE(countdown->warningShown());
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
  ASSERT_TRUE(s.StepUntil(TitleAnswers, 60 * 20)) << "the title answers again";

  EXPECT_FALSE(s.Container()) << "saving is blocked in the kiosk";
  EXPECT_EQ(game.LogLines(engine::LogType::Error), "");
}

}  // namespace
}  // namespace scenarios
