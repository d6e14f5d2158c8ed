// The reminders as a player meets them on shipped stages, with the shipped
// guidance record and texts, every action through the keyboard: a winning
// layout left unstarted (an edit reminder), a run that misses a belt (a run
// reminder) and a winning run watched at normal speed (a time reminder), each
// in the text box until the player does what it says.
#include <gtest/gtest.h>

#include <string>

#include "engine/localization/localization.h"
#include "engine/text/rich_text.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "guidance/edit_reminders.h"
#include "guidance/narrative_display_controller.h"
#include "guidance/narrative_manager.h"
#include "guidance/run_reminders.h"
#include "guidance/time_reminders.h"
#include "guidance/type_out_text.h"
#include "input/input_manager.h"
#include "presentation/camera_controller.h"
#include "tests/support/scene_harness.h"

namespace reminder_test {
namespace {

using engine::Key;

class ReminderScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepFrames(2);
    EXPECT_TRUE(game.LogLines(engine::LogType::Error).find("Guidance") == std::string::npos)
        << game.LogLines(engine::LogType::Error);
  }
  // The Game view on a shipped stage, the board input in control.
  void Enter(int world, int stageNumber) {
    GameplayManager::SetCurrentWorldNumber(world);
    GameplayManager::SetCurrentStageNumber(stageNumber);
    if (ViewManager::currentView() == View::Game) {
      GameplayManager::instance()->LoadLevel(false);
    } else {
      ViewManager::instance()->GoToView(View::Game);
    }
    ASSERT_TRUE(game.StepUntil([&] {
      StageManager* s = GameplayManager::currentStage.get();
      return s && !s->stageLoading() && !CameraController::isTransitioning() &&
             !GameInput::InputManager::instance().ControlLocked();
    }, 60 * 20));
    game.StepSeconds(0.5);
  }
  void Tap(Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }
  StageManager& stage() { return *GameplayManager::currentStage; }
  static std::string Current() {
    NarrativeBase* n = NarrativeManager::currentNarrative();
    return n ? n->gameObject().name() : std::string("nothing");
  }
  // The line in the game's text box, once typed out.
  std::string BoxLine() {
    NarrativeBase* n = NarrativeManager::currentNarrative();
    if (!n || !n->displayController) return {};
    game.StepUntil([&] { return !n->displayController->isTypingOut(); }, 60 * 10);
    return n->displayController->typeOutText->text()->text();
  }
  static bool IsTerm(const std::string& line, const std::string& termPrefix, int count) {
    for (int i = 1; i <= count; ++i) {
      if (line == engine::Localization::GetTranslation(termPrefix + std::to_string(i))) return true;
    }
    return false;
  }

  testing_support::SceneHarness game;
};

TEST_F(ReminderScenario, AnEditARunAndATimeReminderEachShowAndGoWhenThePlayerDoesWhatTheySay) {
  // Edit: the developer solution of 1-3 laid and left unstarted.
  Enter(1, 3);
  Tap(Key::K);
  ASSERT_GT(stage().conveyorCount(), 0);
  ASSERT_TRUE(game.StepUntil([] { return Current() == "Narrative reminder-start-factory-reminder"; }, 60 * 12))
      << Current();
  EXPECT_TRUE(IsTerm(BoxLine(), "Reminder/StartFactoryReminder/Mobile/", 2)) << BoxLine();
  Tap(Key::Return);  // start the factory
  ASSERT_TRUE(GameplayManager::isPlaying);
  game.StepFrames(2);
  EXPECT_FALSE(NarrativeManager::narrativeShowing()) << Current();

  // Run: 1-1's solution with its last belt taken back, started.
  Enter(1, 1);
  Tap(Key::K);
  const int laid = stage().conveyorCount();
  Tap(Key::Z);
  ASSERT_EQ(stage().conveyorCount(), laid - 1) << "undo takes back one belt";
  Tap(Key::Return);
  ASSERT_TRUE(GameplayManager::isPlaying || GameplayManager::isPaused);
  ASSERT_TRUE(game.StepUntil([] {
    const std::string c = Current();
    return c == "Narrative reminder-jammed-reminder" || c == "Narrative reminder-unconnected-exit-reminder";
  }, 60 * 20)) << Current();
  const std::string runLine = BoxLine();
  EXPECT_TRUE(IsTerm(runLine, "Reminder/JammedReminder/Mobile/", 1) ||
              IsTerm(runLine, "Reminder/UnconnectedExitReminder/Mobile/", 1))
      << runLine;
  // The outcome pause holds the jam; until the fail popup is in the scene the
  // player stops the run with the reset key, which clears the board too.
  Tap(Key::R);
  ASSERT_FALSE(GameplayManager::isPlaying || GameplayManager::isPaused);
  ASSERT_TRUE(game.StepUntil([] { return !NarrativeManager::narrativeShowing(); }, 60 * 3)) << Current();

  // Time: 11-12's long winning run watched at normal speed.
  Enter(11, 12);
  Tap(Key::K);
  Tap(Key::Return);
  ASSERT_TRUE(GameplayManager::isPlaying);
  ASSERT_TRUE(game.StepUntil([] { return Current() == "Narrative reminder-speed-up-reminder-tutorial"; }, 60 * 20))
      << Current();
  EXPECT_GE(stage().stageSimulation()->StepNumber(), 1);
  EXPECT_TRUE(IsTerm(BoxLine(), "Reminder/SpeedUpReminderTutorial/Mobile/", 1));
  Tap(Key::F);  // speed up, as it says
  EXPECT_TRUE(GameplayManager::isFastForwarding());
  game.StepFrames(2);
  EXPECT_NE(Current(), "Narrative reminder-speed-up-reminder-tutorial");
}

TEST_F(ReminderScenario, AHintRetiresTheHintSuggestionAndIsFollowedByItsOwnLine) {
  Enter(1, 7);  // a stage with no tutorial of its own, which would hold the box first
  HintReminder* suggestion = engine::SceneManager::FindFirstObjectOfType<HintReminder>(engine::FindObjects::IncludeInactive);
  ASSERT_NE(suggestion, nullptr);
  ASSERT_TRUE(suggestion->enabled());
  Tap(Key::J);  // the hint key
  ASSERT_TRUE(GameplayManager::hasUsedHint);
  ASSERT_TRUE(game.StepUntil([] { return Current() == "Narrative reminder-hint-used-narrative"; }, 60 * 3)) << Current();
  EXPECT_TRUE(IsTerm(BoxLine(), "Reminder/HintUsedNarrative/Mobile/", 2));
  EXPECT_FALSE(suggestion->enabled()) << "a used hint retires the suggestion";
}

}  // namespace
}  // namespace reminder_test
