// The run and time reminders on the game scene with the shipped guidance
// record: fast-forwarding habits, the hint clock, a winning run watched at
// normal speed, a loop, a jam, a wrong donut, the win affirmation, the undo
// suggestion, the line after a hint and the world-select nudge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "achievements/achievement_manager.h"
#include "achievements/achievement_services.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "guidance/edit_reminders.h"
#include "guidance/run_reminders.h"
#include "guidance/time_reminders.h"
#include "input/input_action_id.h"
#include "save/player_prefs_wrapper.h"
#include "tests/guidance/reminder_fixture.h"
#include "tests/support/teleporter_fixtures.h"

namespace reminder_test {
namespace {

using engine::Key;

// An oven, fifty belt cells, an exit: the test run needs more than 45 steps.
const std::string kLongStage = "WinOrder: 1; Plain\n'" + std::string(50, '-') + "\"\n";
const std::string kLongWin = "'" + std::string(50, 'I') + "\"\n";
// An oven feeding a ring of four belts: runs on forever.
const std::string kRing = "WinOrder: 1; Plain\n---\n'--\n--\"\n";
// The exit is fed by a belt of its own, so only the loop is wrong.
const std::string kRingLayout = "WinOrder: 1; Plain\n-JU\n'I*\n-I\"\n";
// Belts into a wall: jams.
const std::string kJamStage = "WinOrder: 1; Plain\n'--1\"\n";
// The two belts fill the free cells in front of the 1, and none lies between it and the exit. The
// run therefore jams and also leaves the exit unfed, which the jam test relies on.
const std::string kJamLayout = "WinOrder: 1; Plain\n'II1\"\n";

// Keeps the record unlocks in the order they arrive. Platform unlocks are dropped, so Has answers
// for record unlocks only.
class RecordingAchievements : public DefaultAchievementServices {
 public:
  std::vector<KWB::AchievementType> unlocked;
  void OnRecordAchievementUnlocked(KWB::AchievementType a) override { unlocked.push_back(a); }
  void OnPlatformAchievementUnlocked(KWB::AchievementType) override {}
  bool Has(KWB::AchievementType a) const { return std::find(unlocked.begin(), unlocked.end(), a) != unlocked.end(); }
};

// Adds to the reminder fixture a one-world boot, recorded achievements and a fast-forward that
// tells a single reminder about the press.
class RunReminderTest : public ReminderTest {
 protected:
  // The list becomes world 1 and its stages are numbered from 1 in list order, so the second entry
  // is 1-2. The catalogue has to be written before the boot and the stage entered after it.
  void BootOn(const testing_support::SceneHarness::World& world, int stageNumber = 1) {
    WriteWorlds({world});
    Boot();
    Enter(1, stageNumber);
  }
  // The fixture and the manager share one object, so a test can read the unlocks while the game is
  // still reporting them. Call it before the run that should unlock something.
  void RecordAchievements() {
    achievements = std::make_shared<RecordingAchievements>();
    AchievementManager::SetServices(achievements);
  }
  // Lays the layout and presses speed-up as the dispatcher hands the press on:
  // the board input (the owner) first, then the listeners.
  void FastForward(ImpatientModeReminder& impatient, const std::string& layout) {
    Lay(layout);
    // No key is pressed here. The run is sped up first and the reminder is then called directly,
    // so it meets the press with the fast-forward already in effect.
    GameplayManager::SpeedUpSimulation();
    impatient.OnInputButtonDown(GameInput::InputActionId::SPEEDUP);
    game.StepSeconds(0.5);
  }
  std::shared_ptr<RecordingAchievements> achievements;
};

// The streak goes 1, 2, back to nothing on the watched 1-3, then 1, 2 again over 1-4 and 1-5. So
// 1-6 is entered with exactly two fast-forwarded stages in a row behind it.
TEST_F(RunReminderTest, FastForwardingTwoStagesInARowThenALongRunSuggestsFastMode) {
  BootOn({{"_a", kLineStage}, {"_b", kLineStage}, {"_gap", kLineStage}, {"_c", kLineStage}, {"_d", kLineStage},
          {"_long", kLongStage}});
  ImpatientModeReminder& impatient = Reminder<ImpatientModeReminder>();
  auto fastForward = [&](const std::string& layout) { FastForward(impatient, layout); };
  // 1-1 and 1-2 fast-forwarded, then 1-3 watched: the count starts again.
  fastForward(kLineWin);
  LoadStage(1, 2);
  fastForward(kLineWin);
  LoadStage(1, 3);
  Lay(kLineWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  game.StepSeconds(0.5);
  LoadStage(1, 4);
  fastForward(kLineWin);
  LoadStage(1, 5);
  fastForward(kLineWin);
  LoadStage(1, 6);
  // Two stages in a row are not enough by themselves: the line also waits for a long run to be
  // fast-forwarded on this stage.
  EXPECT_FALSE(impatient.shouldShow);
  FastForward(impatient, kLongWin);
  // Guards the premise. If the fifty belts no longer took more steps than the threshold, the next
  // check would fail for a reason unrelated to the streak.
  ASSERT_GT(simulation().StepsForSimulationToComplete(), ImpatientModeReminder::STEPS_THRESHOLD);
  EXPECT_TRUE(ShowsWithin<ImpatientModeReminder>(5.0)) << CurrentName();
  GameplayManager::StopSimulation(true);
  game.StepFrames(2);
  EXPECT_FALSE(impatient.enabled()) << "retired once shown";
}

// The same long run as above, but the watched 1-2 breaks the streak. Only 1-3 counts when 1-4 is
// fast-forwarded, one stage short of the two needed.
TEST_F(RunReminderTest, FastForwardingWithoutAStageBetweenWatchedRunsNeverCountsTheWatchedOne) {
  BootOn({{"_a", kLineStage}, {"_gap", kLineStage}, {"_b", kLineStage}, {"_long", kLongStage}});
  ImpatientModeReminder& impatient = Reminder<ImpatientModeReminder>();
  auto fastForward = [&](const std::string& layout) { FastForward(impatient, layout); };
  fastForward(kLineWin);
  LoadStage(1, 2);  // watched at normal speed
  Lay(kLineWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  game.StepSeconds(0.5);
  LoadStage(1, 3);
  fastForward(kLineWin);
  LoadStage(1, 4);
  fastForward(kLongWin);
  // With the half second inside FastForward this makes 1.5 s of run, so the reminder has had time
  // to answer before its silence is taken as a no.
  game.StepSeconds(1.0);
  EXPECT_FALSE(Wants<ImpatientModeReminder>()) << "one fast-forwarded stage before this one, not two";
}

TEST_F(RunReminderTest, TheHintClockStopsAfterTwentySecondsWithoutInputAndRunsOnAtTheNextPress) {
  BootOn({{"_a", kLineStage}});
  HintReminder& hint = Reminder<HintReminder>();
  // The clock may already have moved while the stage was entered, so the checks compare
  // differences from this reading and not absolute times.
  const float start = hint.puzzleTime();
  Tap(Key::W);
  game.StepSeconds(10.0);
  EXPECT_NEAR(hint.puzzleTime() - start, 10.0f, 0.2f);
  game.StepSeconds(15.0);  // 25 s since the press
  // 10 s and 15 s have passed, but only the first 20 of those 25 s are counted. The last 5 s fall
  // outside the window opened by the press.
  EXPECT_NEAR(hint.puzzleTime() - start, 20.0f, 0.2f) << "the clock stopped 20 s after the last press";
  Tap(Key::W);
  game.StepSeconds(5.0);
  // The idle 5 s are not made up for: 20 s counted before the press and 5 s after it give 25,
  // although 30 s have passed.
  EXPECT_NEAR(hint.puzzleTime() - start, 25.0f, 0.3f) << "and runs on from the next press";
  // A running factory does not count as puzzling.
  Lay(kLineWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  // Read after the start, so the time spent laying belts is not mistaken for time counted during
  // the run.
  const float running = hint.puzzleTime();
  game.StepSeconds(2.0);
  EXPECT_NEAR(hint.puzzleTime(), running, 0.05f);
}

TEST_F(RunReminderTest, SevenMinutesOfPuzzlingSuggestAHintAndUnlockItsAchievement) {
  BootOn({{"_a", kLineStage}});
  RecordAchievements();
  // The puzzle clock runs on scaled time: ten times faster, a press every 10 s of it.
  engine::Time::SetTimeScale(10.0f);
  // 43 rounds of ten scaled seconds give 430 s, just past seven minutes (420 s). Presses 10 s
  // apart stay inside the 20 s idle limit, so the clock never stops between them. The loop ends
  // early once the line is up.
  for (int i = 0; i < 43 && !Reminder<HintReminder>().isShown; ++i) {
    Tap(Key::W);
    game.StepSeconds(1.0);
  }
  // The scale is global state, so it goes back to normal before the remaining checks and before
  // another test can inherit it.
  engine::Time::SetTimeScale(1.0f);
  EXPECT_GE(Reminder<HintReminder>().puzzleTime(), HintReminder::HINT_THRESHOLD);
  EXPECT_TRUE(ShowsWithin<HintReminder>(1.0)) << CurrentName();
  EXPECT_TRUE(achievements->Has(KWB::AchievementType::CareforaHint));
}

// All eight stages are the same long run, so the only difference between 1-7 and 1-8 is the stage
// number.
TEST_F(RunReminderTest, AWinningRunWatchedAtNormalSpeedSuggestsSpeedingUpAfterStageSeven) {
  testing_support::SceneHarness::World world;
  for (int i = 1; i <= 8; ++i) world.emplace_back("_s" + std::to_string(i), kLongStage);
  BootOn(world, 7);
  Lay(kLongWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  // Longer than the wait that brings the line up on 1-8, which lies between 11 and 13 s, so
  // silence here comes from the stage number and not from stopping too early.
  game.StepSeconds(14.0);
  ASSERT_EQ(stage().activeSimulationResult(), SimulationResult::None) << "the run outlasts the wait";
  EXPECT_FALSE(Wants<SpeedUpReminderTutorial>()) << "1-7 is not after 1-7";
  GameplayManager::StopSimulation(true);

  LoadStage(1, 8);
  Lay(kLongWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  game.StepSeconds(11.0);
  EXPECT_FALSE(Wants<SpeedUpReminderTutorial>());
  ASSERT_TRUE(ShowsWithin<SpeedUpReminderTutorial>(2.0)) << CurrentName();
  // This press goes through the keyboard, so it covers the whole way from the key to the
  // reminder's retirement.
  Tap(Key::F);
  game.StepFrames(2);
  EXPECT_FALSE(Shows<SpeedUpReminderTutorial>()) << "fast-forwarding takes it away";
  EXPECT_FALSE(Reminder<SpeedUpReminderTutorial>().enabled());
}

TEST_F(RunReminderTest, DonutsInALoopForFourSecondsShowTheLoopLineAndUnlockItsAchievement) {
  BootOn({{"_ring", kRing}});
  RecordAchievements();
  Lay(kRingLayout);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  // The four seconds are measured from the moment the simulation reports the loop, not from the
  // start of the run, so the test has to wait for that report first.
  ASSERT_TRUE(game.StepUntil([&] { return simulation().IsStuckInALoop(); }, 60 * 30));
  // 3.5 s is still below the limit, and the one second allowed next reaches 4.5 s, so the line has
  // to appear around the 4 s mark.
  game.StepSeconds(3.5);
  EXPECT_FALSE(Wants<StuckInALoopReminder>()) << "not yet 4 s";
  EXPECT_TRUE(ShowsWithin<StuckInALoopReminder>(1.0)) << CurrentName();
  EXPECT_EQ(CurrentName(), "Narrative reminder-stuck-in-a-loop-reminder");
  EXPECT_TRUE(achievements->Has(KWB::AchievementType::InfiniteLoopLikeaDonut));

  // Stopping resets the 4 s.
  GameplayManager::StopSimulation(true);
  game.StepFrames(2);
  EXPECT_FALSE(Shows<StuckInALoopReminder>());
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(game.StepUntil([&] { return simulation().IsStuckInALoop(); }, 60 * 30));
  // The first run already passed its 4 s. Had that time carried over, the line would be wanted at
  // once, so 3 s of silence shows the count began again.
  game.StepSeconds(3.0);
  EXPECT_FALSE(Wants<StuckInALoopReminder>());
}

TEST_F(RunReminderTest, APusherWithNothingToPushIntoShowsItsLineAfterSixSteps) {
  BootOn({{"_long", kLongStage}});
  Lay(kLongWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  // The camera's move hides lines, so it has to be over before the test can expect one on screen.
  SettleCamera();
  // A blocked push in every step: the flag is set before the frame's guidance looks, as the
  // step that ran last left it. (A real blocked push jams the run within a step or two, and a
  // jam shows the line at once.)
  bool blocked = true;
  // The hook sets the flag again in each frame's input phase while blocked is true. It holds
  // blocked by reference, so the test can switch the condition on and off from outside.
  const auto hook = game.engine.AddFrameHook(engine::FramePhase::Input, [&] {
    if (blocked) simulation().SetHasPusherWithNoReceptacle(true);
  });
  const std::int32_t first = simulation().StepNumber();
  // The lag is counted in simulation steps, so the loop advances frames but compares step numbers.
  // The check follows the frame, so the last pass already looks at a difference of 6 and still
  // expects no line.
  while (simulation().StepNumber() - first <= 5) {
    game.StepFrame();
    ASSERT_FALSE(Wants<PusherMustPushReminder>()) << "after " << simulation().StepNumber() - first << " steps";
  }
  ASSERT_TRUE(game.StepUntil([&] { return Wants<PusherMustPushReminder>(); }, 60 * 5));
  EXPECT_GE(simulation().StepNumber() - first, PusherMustPushReminder::NumberOfSimulationStepsToLag);
  EXPECT_TRUE(ShowsWithin<PusherMustPushReminder>(0.5)) << CurrentName();
  // With no result yet, the line can only have come from the blocked flag and not from a jam,
  // which would show it without the lag.
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::None);

  // The pusher pushes again in the next step: the line goes, and the lag starts over.
  blocked = false;
  const std::int32_t pushed = simulation().StepNumber();
  // Waits for a step that begins after the hook has gone quiet. The extra frame lets the guidance
  // look at the state that step left.
  ASSERT_TRUE(game.StepUntil([&] { return simulation().StepNumber() > pushed; }, 60 * 5));
  game.StepFrame();
  EXPECT_FALSE(Wants<PusherMustPushReminder>());
  blocked = true;
  const std::int32_t again = simulation().StepNumber();
  // Counting starts from a fresh step number. The last pass checks at a difference of 5, still
  // short of the lag; steps kept from the first stretch would bring the line back earlier.
  while (simulation().StepNumber() - again <= 4) {
    game.StepFrame();
    ASSERT_FALSE(Wants<PusherMustPushReminder>()) << "a new lag of " << simulation().StepNumber() - again << " steps";
  }
  // The hook refers to a local variable of this test, so it must not run after the test body ends.
  game.engine.RemoveFrameHook(hook);
}

TEST_F(RunReminderTest, AJamShowsItsLineWhileTheOutcomeIsOnScreenAndAStopTakesItAway) {
  BootOn({{"_jam", kJamStage}});
  Lay(kJamLayout);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(StepUntilResult());
  // The camera's move to the run's pose hides every line while it lasts.
  SettleCamera();
  game.StepFrames(2);
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::Jammed) << "kept through the outcome pause";
  EXPECT_TRUE(Wants<JammedReminder>());
  EXPECT_TRUE(Wants<UnconnectedExitReminder>()) << "the exit behind the wall stays unfed through the jam";
  // Both reminders qualify but the text box holds one line at a time, so either one is accepted.
  EXPECT_TRUE(Shows<JammedReminder>() || Shows<UnconnectedExitReminder>()) << CurrentName();
  game.StepSeconds(3.0);
  EXPECT_TRUE(Wants<JammedReminder>());
  GameplayManager::StopSimulation(true);
  // The stop can move the camera again, and a moving camera hides lines. Without this wait the box
  // could look empty for the wrong reason.
  SettleCamera();
  game.StepFrames(2);
  EXPECT_FALSE(Wants<JammedReminder>());
  EXPECT_FALSE(NarrativeManager::narrativeShowing()) << CurrentName();
}

TEST_F(RunReminderTest, AWrongDonutShowsItsLineDuringTheOutcomePauseAndTheStopRemovesIt) {
  // The stage is the fixture with its belts taken out, and the layout is the same text with them
  // in, so the two always fit each other.
  BootOn({{"_tp", testing_support::WithoutBelts(testing_support::kTeleporterFixtureA)}});
  Lay(testing_support::kTeleporterFixtureA);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(StepUntilResult());
  ASSERT_EQ(stage().activeSimulationResult(), SimulationResult::WrongDonutNotInUI);
  EXPECT_TRUE(ShowsWithin<WrongDonutReminder>(1.0)) << CurrentName();
  // The line belongs to a run held on its result, so the test checks the pause before stopping the
  // run itself.
  EXPECT_TRUE(GameplayManager::isPaused);
  GameplayManager::StopSimulation(true);
  game.StepFrames(2);
  EXPECT_FALSE(Shows<WrongDonutReminder>());
}

TEST_F(RunReminderTest, AWinIsAffirmedOnceUntilTheNextRunStarts) {
  BootOn({{"_a", kLineStage}});
  Lay(kLineWin);
  int shows = 0;
  bool was = false;
  // Counts only changes from hidden to shown, looking once per frame: 20 s is 1200 looks. The flag
  // was lives outside the lambda, so a line still up when a later call begins is not counted
  // again.
  auto count = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      game.StepFrame();
      const bool now = Reminder<WinAffirmations>().isShown;
      if (now && !was) ++shows;
      was = now;
    }
  };
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(StepUntilResult());
  ASSERT_EQ(stage().activeSimulationResult(), SimulationResult::Won);
  count(20.0);
  EXPECT_EQ(shows, 1) << "the won run stays paused on its result";
  EXPECT_FALSE(was) << "gone after its time";
  GameplayManager::StopSimulation(true);
  game.StepSeconds(1.0);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(StepUntilResult());
  count(8.0);
  EXPECT_EQ(shows, 2) << "the next winning run is affirmed again";
}

TEST_F(RunReminderTest, AnUndoWhileTheUndoLineShowsTakesItOffScreen) {
  const std::string wide = "WinOrder: 1; Plain\n'" + std::string(9, '-') + "\"\n";
  BootOn({{"_w", wide}});
  const std::vector<GridCell> laid = Lay("WinOrder: 1; Plain\n'" + std::string(9, 'I') + "\"\n");
  ASSERT_EQ(laid.size(), 9u);
  // Removes the cells from index 8 down to 1, eight in a row, and leaves the first belt. This run
  // of removals is what brings up the undo suggestion.
  for (int i = 8; i >= 1; --i) stage().DestroyStationAtPosition(laid[static_cast<std::size_t>(i)], BoardPieceType::Conveyor);
  ASSERT_TRUE(ShowsWithin<UndoRedoReminder>(1.0)) << CurrentName();
  stage().Undo();
  game.StepFrames(2);
  EXPECT_FALSE(Shows<UndoRedoReminder>());
  EXPECT_FALSE(Reminder<UndoRedoReminder>().enabled());
}

TEST_F(RunReminderTest, TheLineAfterAHintStaysTenSecondsWithScrollingOff) {
  // Written before the boot so that the settings find it when they load. The assertion after the
  // boot confirms that they did.
  KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_TEXT_SCROLL_ON, 0);
  BootOn({{"_a", kLineStage}});
  ASSERT_FALSE(SettingsManager::IsTextScrollEnabled());
  // The event stands for the hint, so no hint belts are laid and only the reminder's reaction is
  // tested.
  EventBus::EventManager::SendEvent(EvHintUsed{});
  ASSERT_TRUE(ShowsWithin<HintUsedNarrative>(0.5));
  game.StepSeconds(9.5);
  EXPECT_TRUE(Shows<HintUsedNarrative>()) << "still up after 9.5 s";
  game.StepSeconds(1.0);
  EXPECT_FALSE(Shows<HintUsedNarrative>());
}

TEST_F(RunReminderTest, WalkingThroughThreeBoxesWithoutTheWorldButtonsShowsTheNudgeUntilOneIsUsed) {
  // Five worlds of one stage each, so Up and Down have nowhere to go inside a box, and there is
  // still a world ahead after three walks.
  WriteWorlds({{{"_a", kLineStage}}, {{"_b", kLineStage}}, {{"_c", kLineStage}}, {{"_d", kLineStage}},
               {{"_e", kLineStage}}});
  Boot();
  GameplayManager::SetCurrentWorldNumber(1);
  ViewManager::instance()->GoToView(View::WorldSelect);
  ASSERT_TRUE(game.StepUntil([] { return ViewManager::currentView() == View::WorldSelect && !CameraController::isTransitioning(); }, 60 * 20));
  game.StepSeconds(1.0);
  WorldSelectReminder& nudge = Reminder<WorldSelectReminder>();
  for (int box = 1; box <= 3; ++box) {
    SCOPED_TRACE(box);
    const std::int32_t world = GameplayManager::currentWorldNumber();
    // Up and Down keep the box's only stage; three of them, then a fourth press that walks on.
    for (int i = 0; i < 3; ++i) nudge.OnInputButtonDown(GameInput::InputActionId::UP);
    // A key pressed while control is locked could be lost, and then the walk into the next box
    // would not begin.
    ASSERT_TRUE(game.StepUntil([] { return !GameInput::InputManager::instance().ControlLocked(); }, 60 * 5));
    Tap(Key::D);  // the fourth press walks into the next box
    ASSERT_TRUE(game.StepUntil([&] { return GameplayManager::currentWorldNumber() != world; }, 60 * 5))
        << "still in world " << world;
    game.StepSeconds(2.0);
  }
  ASSERT_TRUE(ShowsWithin<WorldSelectReminder>(1.0)) << CurrentName();
  game.StepSeconds(8.0);
  EXPECT_TRUE(Shows<WorldSelectReminder>()) << "stays past its 5 s";
  // E is one of the world buttons, so the nudge is taken away by the action it asks for and does
  // not come back.
  Tap(Key::E);
  game.StepFrames(2);
  EXPECT_FALSE(Shows<WorldSelectReminder>());
  EXPECT_FALSE(nudge.enabled());
}

}  // namespace
}  // namespace reminder_test
