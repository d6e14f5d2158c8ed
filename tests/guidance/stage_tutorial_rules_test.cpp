// The stage tutorials that retire (a press while shown, a winning layout, the
// factory's start) and the stalled-player reminder's countdown, in the game
// scene with the shipped guidance record over a tiny catalogue.
#include <gtest/gtest.h>

#include "board/board_types.h"
#include "input/game_input_manager.h"
#include "tests/guidance/stage_guidance_fixture.h"

namespace guidance_test {
namespace {

using engine::Key;

// An oven feeding a ring of four belts: the factory runs until stopped.
const std::string kRing = "---\n'--\n---\n";
// Rows run from the highest y down. The oven at (0, 1) feeds the right belt at (1, 1), then up at
// (2, 1), left at (2, 2) and down at (1, 2), which leads back into (1, 1), so nothing ever leaves
// the ring.
const std::string kRingLayout = "-JU\n'I*\n---\n";
// A line, turned upright as every wide board is: the oven at (0, 4), the exit at (0, 0).
const std::string kLine = "WinOrder: 1; Plain\n'---\"\n";
// The exit is at (1, 3) and the oven at (1, 0) faces up, so its front cell is (1, 1).
const std::string kFirst = "WinOrder: 1; Plain\n-\"-\n---\n---\n-p-\n";

// Takes the text box from everything while due.
class UrgentNarrative : public NarrativeBase {
 public:
  bool due = false;
  bool ShouldShowNarrative() override { return due; }
  void OnShowNarrative() override {}
  void OnHideNarrative(bool) override {}
  bool allowManualAdvancement() const override { return false; }
};

class StageTutorialRules : public StageGuidanceTest {
 protected:
  // Adds the narrative switched off, so the borrowed text box and the priority are in place before
  // it is enabled; the frame stepped afterwards lets the guidance pick it up. It stays quiet until
  // a test sets due.
  UrgentNarrative& AddUrgent() {
    engine::GameObject& object = engine::SceneManager::GetActiveScene()->CreateGameObject("Urgent", nullptr, false);
    UrgentNarrative& urgent = object.AddComponent<UrgentNarrative>();
    urgent.narrativeObject = Find<CreationTutorial>()->narrativeObject;
    urgent.setCustomPriority = true;
    urgent.customPriority = 0;
    object.SetActive(true);
    game.StepFrame();
    return urgent;
  }
  // Any state other than Stopped counts as running.
  bool Running() { return stage().activeSimulationState() != SimulationState::Stopped; }
};

// The key has to land while the tutorial holds the text box. The same key is tapped twice, first
// with the urgent narrative on top and then without it, so only what is shown differs between the
// two.
TEST_F(StageTutorialRules, SpeedUpRetiresOnlyOnAPressWhileItIsShown) {
  Boot({{"", "", "", "", kRing}});
  UrgentNarrative& urgent = AddUrgent();
  Enter(1, 5);
  ASSERT_TRUE(game.StepUntil([&] { return Shown() == "SpeedUpTutorial"; }, 60 * 5));
  SpeedUpTutorial* speedUp = Find<SpeedUpTutorial>();

  urgent.due = true;
  game.StepFrame();
  ASSERT_EQ(Shown(), "other");
  Tap(Key::F);
  EXPECT_FALSE(speedUp->seen()) << "pressed under another narrative";
  urgent.due = false;
  game.StepFrames(2);
  ASSERT_EQ(Shown(), "SpeedUpTutorial");

  Tap(Key::F);
  EXPECT_TRUE(speedUp->seen());
  game.StepFrames(2);
  EXPECT_NE(Shown(), "SpeedUpTutorial");
  // Entering the same stage again would bring back anything remembered per visit; shouldShow
  // staying false shows that the retirement outlives the stage load.
  Enter(1, 5);
  game.StepSeconds(0.5);
  EXPECT_FALSE(speedUp->shouldShow) << "retired until the application restarts";
}

TEST_F(StageTutorialRules, ExitAndPusherTutorialsRetireAtTheStartPress) {
  // Seven worlds with the ring as their first stage, so both 3-1 and 7-1 can start and keep
  // running without a win ending the run.
  std::vector<std::vector<std::string>> worlds(7, std::vector<std::string>{kRing});
  Boot(worlds);
  for (int world : {3, 7}) {
    SCOPED_TRACE(world);
    Enter(world, 1);
    const std::string name = world == 3 ? "GenericExitTutorial" : "PusherTutorial";
    ASSERT_TRUE(game.StepUntil([&] { return Shown() == name; }, 60 * 5));
    Lay(kRingLayout);
    Tap(Key::Return);
    ASSERT_TRUE(game.StepUntil([&] { return Running(); }, 60 * 5));
    EXPECT_NE(Shown(), name) << "hidden while the factory runs";
    // The same key stops the factory. Being hidden during the run proves nothing about retiring,
    // so the check is repeated once the factory stands still.
    Tap(Key::Return);
    ASSERT_TRUE(game.StepUntil([&] { return !Running(); }, 60 * 5));
    game.StepSeconds(2.0);  // the camera back on the board: the queue asks again
    EXPECT_FALSE(Qualifying().contains(name)) << "the start press while shown retired it";
    EXPECT_NE(Shown(), name);
  }
}

TEST_F(StageTutorialRules, TheTogglerTutorialRetiresAtTheFirstWinningLayoutForGood) {
  std::vector<std::vector<std::string>> worlds(10, std::vector<std::string>{""});
  worlds[9] = {kLine};
  Boot(worlds);
  Enter(10, 1);
  ASSERT_TRUE(game.StepUntil([&] { return Shown() == "TogglerTutorial"; }, 60 * 5));
  TogglerTutorial* toggler = Find<TogglerTutorial>();
  // This flag is static and outlives the test, so it is put back after the loop. The loop uses
  // EXPECT, which carries on after a failure, so the reset is still reached.
  ConveyorManager::SkipEndPointConveyorSnapping = true;
  // Lays from the oven towards the exit: after y 3 and y 2 the path is still open and the tutorial
  // stays, and the belt at y 1 closes it.
  for (int y = 3; y >= 1; --y) {
    stage().AddConveyorBelt({0, y}, {0, y}, Orientation::Down, false, false);
    game.StepFrames(2);  // the belt events arrive at the end of the frame
    EXPECT_EQ(toggler->hideTutorial(), y == 1) << "after the belt at y " << y;
  }
  ConveyorManager::SkipEndPointConveyorSnapping = false;
  ASSERT_TRUE(stage().WillResultInWin()) << "the layout wins";
  // Removes the middle belt, so the layout no longer connects the oven to the exit while the
  // tutorial must stay retired.
  stage().DestroyStationAtPosition({0, 2}, BoardPieceType::Conveyor);
  game.StepFrames(3);
  EXPECT_TRUE(toggler->hideTutorial()) << "breaking the layout does not bring it back";
  EXPECT_FALSE(Qualifying().contains("TogglerTutorial"));
}

// Unlike the exit and pusher tutorials, this one is spent only for the current visit: it stays
// away after the stop, and entering the stage again brings it back.
TEST_F(StageTutorialRules, ShowUntilMachineStartShowsOncePerVisit) {
  Boot({{"", "", "", kRing}});
  Enter(1, 4);
  ASSERT_TRUE(game.StepUntil([&] { return Shown() == "ShowUntilMachineStartTutorial"; }, 60 * 5));
  Lay(kRingLayout);
  Tap(Key::Return);
  ASSERT_TRUE(game.StepUntil([&] { return Running(); }, 60 * 5));
  Tap(Key::Return);
  ASSERT_TRUE(game.StepUntil([&] { return !Running(); }, 60 * 5));
  game.StepFrames(3);
  EXPECT_NE(Shown(), "ShowUntilMachineStartTutorial") << "once per visit";
  Enter(1, 4);
  EXPECT_TRUE(game.StepUntil([&] { return Shown() == "ShowUntilMachineStartTutorial"; }, 60 * 5))
      << "a new visit shows it again";
}

TEST_F(StageTutorialRules, TheCreationReminderCountsDownOnlyWhileItsConditionsHold) {
  Boot({{kFirst}});
  Enter(1, 1);
  CreationTutorial* creation = Find<CreationTutorial>();
  CreationReminder* reminder = Find<CreationReminder>();
  ASSERT_TRUE(game.StepUntil([&] { return creation->isShown && !creation->isTypingOut(); }, 60 * 20));
  // The countdown runs once the creation tutorial has finished typing. Four seconds must leave
  // less than 1.5, so the full delay is below about 5.5 seconds.
  game.StepSeconds(4.0);
  EXPECT_FALSE(reminder->isShown);
  EXPECT_LT(reminder->delayCountdown(), 1.5f);

  GameInput::GameInputManager::createMode = true;  // the player starts laying
  game.StepFrames(2);
  // Create mode holds the countdown at its full value; it does not merely pause it.
  EXPECT_FLOAT_EQ(reminder->delayCountdown(), CreationReminder::DELAY_TIME);
  GameInput::GameInputManager::createMode = false;
  // A paused countdown had under 1.5 seconds left and would have shown the reminder by now. A
  // restarted one needs the whole delay, which ends within the next 60 frames.
  game.StepSeconds(4.5);
  EXPECT_FALSE(reminder->isShown) << "the countdown started over";
  ASSERT_TRUE(game.StepUntil([&] { return reminder->isShown; }, 60));
  EXPECT_EQ(Shown(), "CreationReminder");

  Enter(1, 1);  // a stage load starts the countdown over
  EXPECT_GT(reminder->delayCountdown(), 4.0f);
  EXPECT_FALSE(reminder->isShown);
  // One belt on the oven's front cell (1, 1) is enough to disqualify the reminder, though the path
  // is far from complete.
  Lay("---\n---\n-*-\n---\n");
  game.StepFrames(2);
  EXPECT_FALSE(Qualifying().contains("CreationReminder")) << "a belt placed";
}

}  // namespace
}  // namespace guidance_test
