// The pause menu in the game scene: when a request opens or closes it, what
// its opening shows, which run it pauses and resumes, and its entries.
#include <gtest/gtest.h>

#include "achievements/analytics_services.h"
#include "engine/localization/localization.h"
#include "gameplay/gameplay_manager.h"
#include "menus/game_menu_controller.h"
#include "platform/console_helper.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"
#include "tests/menus/game_view_fixture.h"

namespace game_view_test {
namespace {

using engine::Key;

// Opens and closes the pause menu by key, by event and by direct call in the booted game scene.
// The results are read from the open flags, the run's playing and paused flags, the owner of the
// input and the recorded commands. Much of what the menu shows is settled at its opening, so the
// tests change saves, settings or hint level first and open it afterwards.
class PauseMenuTest : public GameViewTest {
 protected:
  // The key is held for one frame and released for another, so two taps in a row count as two
  // presses.
  void Tap(Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }
  // The flag is what separates a toggle from a forced opening: with true, a menu that is already
  // open stays open.
  void Request(bool ignoreIfOpen) { EventBus::EventManager::SendEvent(EvMainMenuRequest(ignoreIfOpen)); }
  // This page opens over the pause menu, and the tests use it as the cover.
  GameMenuSettingsController& SettingsPage() {
    return *engine::SceneManager::FindFirstObjectOfType<GameMenuSettingsController>(true);
  }
};

TEST_F(PauseMenuTest, ARequestOpensOnlyInTheGameViewAndClosesOnlyAnUncoveredMenu) {
  Boot();
  // The start screen and world select ignore it, also when forced.
  for (bool ignore : {false, true}) {
    Request(ignore);
    EXPECT_FALSE(menu->isOpen());
  }
  ViewManager::instance()->GoToView(View::WorldSelect);
  // Gives the change of view time to finish, because the requests below are meant for world select
  // and not for the transition.
  game.StepSeconds(2.0);
  ASSERT_EQ(ViewManager::currentView(), View::WorldSelect);
  for (bool ignore : {false, true}) {
    Request(ignore);
    EXPECT_FALSE(menu->isOpen());
  }

  Enter(1, 1);
  struct Case {
    bool open;
    bool covered;
    bool ignoreIfOpen;
    bool openAfter;
  };
  // Of the six rows only the third ends closed: open, not covered and not told to ignore an open
  // menu. A covered menu stays open with either flag.
  const Case cases[] = {
      {false, false, false, true}, {false, false, true, true}, {true, false, false, false},
      {true, false, true, true},   {true, true, false, true},  {true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "open " << c.open << " covered " << c.covered << " ignore " << c.ignoreIfOpen);
    if (c.open) menu->ShowPopup();
    if (c.covered) SettingsPage().ShowPopup();
    game.StepFrame();
    Request(c.ignoreIfOpen);
    EXPECT_EQ(menu->isOpen(), c.openAfter);
    // The static flag has to agree with the menu's own state after each request.
    EXPECT_EQ(GameMenuController::menuOpen, c.openAfter);
    // The covering page closes before the menu under it. Both calls also run for rows that opened
    // neither, where closing changes nothing.
    SettingsPage().ClosePopup();
    menu->ClosePopup();
    game.StepFrame();
  }
}

TEST_F(PauseMenuTest, TheMenuActionOnAPageClosesThePageAndThenTheMenu) {
  Boot();
  Enter(1, 1);
  Tap(Key::Escape);
  ASSERT_TRUE(menu->isOpen());
  SettingsPage().ShowPopup();
  game.StepFrame();
  // The first press goes to the page on top. The menu below must not receive the same press, or
  // both would close at once.
  Tap(Key::Escape);
  EXPECT_FALSE(SettingsPage().isOpen());
  EXPECT_TRUE(menu->isOpen());
  Tap(Key::Escape);
  EXPECT_FALSE(menu->isOpen());
}

TEST_F(PauseMenuTest, TheSkipEntryHidesInKioskModeAndForANotSkippableStageNotYetCompleted) {
  Boot();
  struct Case {
    bool kiosk;
    int stageNumber;  // 1 skippable, 5 not skippable
    bool completed;
    bool shown;
  };
  // The order matters, because a completed stage stays completed in the save: stage 5 is tested
  // uncompleted before it is completed. The last two rows show that kiosk mode hides the entry
  // even for a skippable or a completed stage.
  const Case cases[] = {{false, 1, false, true}, {false, 5, false, false}, {false, 5, true, true},
                        {true, 1, false, false}, {true, 5, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kiosk " << c.kiosk << " stage " << c.stageNumber << " completed " << c.completed);
    Enter(1, c.stageNumber);
    if (c.completed) SaveManager::SetStageCompleted(stage().stageData()->stageName);
    DemoMode kiosk;
    kiosk.isActive = c.kiosk;
    GameplayManager::SetDemoMode(kiosk);
    // Save and kiosk mode have to be set by now, because the entry's visibility is checked right
    // after the opening, with no frame between.
    menu->ShowPopup();
    EXPECT_EQ(menu->skipButton->activeSelf(), c.shown);
    menu->ClosePopup();
    // The mode is shared state, so it is put back before the next stage is entered.
    GameplayManager::SetDemoMode(DemoMode{});
    game.StepFrame();
  }
}

TEST_F(PauseMenuTest, TheOpeningWritesTheNumbersAndTheReplayEntryFollowsTheStorySetting) {
  Boot();
  Enter(2, 1);
  menu->ShowPopup();
  game.StepFrame();
  EXPECT_EQ(menu->worldNumber->text(), "2");
  EXPECT_EQ(menu->worldNumberShadow->text(), "2");
  EXPECT_EQ(menu->stageNumber->text(), "1");
  EXPECT_EQ(menu->stageNumberShadow->text(), "1");
  // Compared with the setting instead of a fixed value, so the test does not depend on the
  // default. After the toggle below, the other value is covered too.
  EXPECT_EQ(menu->replayNarrativeButton->activeSelf(), SettingsManager::narrativeEnabled());
  menu->ClosePopup();
  SettingsManager* settings = engine::SceneManager::FindFirstObjectOfType<SettingsManager>(true);
  settings->ToggleNarrativeEnabled();
  menu->ShowPopup();
  EXPECT_EQ(menu->replayNarrativeButton->activeSelf(), SettingsManager::narrativeEnabled());
}

TEST_F(PauseMenuTest, TheHintLabelFollowsTheHintLevelAndTheLanguage) {
  Boot();
  Enter(1, 1);
  // The labels are compared as text, so the language has to be known first.
  ASSERT_TRUE(engine::Localization::SetCurrentLanguage("English"));
  struct Case {
    int level;
    bool shown;
    const char* label;
  };
  // Levels 0 and 1 offer a further hint. From 2 on the label is hidden, and 5 stands for a level
  // well beyond that.
  for (const Case& c : {Case{0, true, "Show Hint"}, Case{1, true, "Show Another Hint"}, Case{2, false, ""},
                        Case{5, false, ""}}) {
    SCOPED_TRACE(c.level);
    GameplayManager::_currentHintLevel = c.level;
    menu->ShowPopup();
    EXPECT_EQ(menu->hintText->gameObject().activeSelf(), c.shown);
    EXPECT_EQ(menu->hintTextShadow->gameObject().activeSelf(), c.shown);
    if (c.shown) {
      EXPECT_EQ(menu->hintText->text(), c.label);
      EXPECT_EQ(menu->hintTextShadow->text(), c.label);
    }
    menu->ClosePopup();
  }
  GameplayManager::_currentHintLevel = 1;
  menu->ShowPopup();
  // The menu stays open during the change, so the labels have to update without another opening.
  ASSERT_TRUE(engine::Localization::SetCurrentLanguage("French"));
  EXPECT_EQ(menu->hintText->text(), "Afficher un autre indice");
  EXPECT_EQ(menu->hintTextShadow->text(), "Afficher un autre indice");
  // The language is global, so English is restored for the code that runs next.
  engine::Localization::SetCurrentLanguage("English");
}

// A failed run behind its popup stays paused through the pause menu; a
// normal run is paused and resumed by it; with no run, nothing is.
TEST_F(PauseMenuTest, ClosingTheMenuResumesOnlyTheRunItPaused) {
  Boot();
  Enter(1, 2);
  Lay(kJamLayout);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(StepUntilResult());
  game.StepFrames(3);
  FailPopupController* fail = FailPopup(SimulationResult::Jammed);
  ASSERT_NE(fail, nullptr);
  ASSERT_TRUE(fail->isOpen());
  ASSERT_EQ(Owner(), fail);

  Tap(Key::Escape);
  ASSERT_TRUE(menu->isOpen()) << "the menu action opens the pause menu over a fail popup";
  EXPECT_EQ(Owner(), menu);
  // The jam has already stopped the run when the menu opens. The menu therefore has nothing to
  // pause, and its closing must not start the run again.
  EXPECT_FALSE(menu->pausedRun());
  Tap(Key::Escape);
  ASSERT_FALSE(menu->isOpen());
  // The step number is taken after the menu has closed, when a wrongly resumed run would begin to
  // advance.
  const int steps = simulation().StepNumber();
  // At 0.75 s a beat this is 75 s, long enough for any resumed run to show a new step.
  game.StepSeconds(100 * 0.75);
  EXPECT_EQ(simulation().StepNumber(), steps) << "no step for a hundred beats";
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::Jammed);
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_TRUE(fail->isOpen());
  // Input goes back to the fail popup, which stayed open under the menu, so the reset key below
  // reaches it.
  EXPECT_EQ(Owner(), fail);

  Tap(Key::R);
  EXPECT_FALSE(fail->isOpen());
  EXPECT_FALSE(GameplayManager::isPlaying);
  EXPECT_FALSE(GameplayManager::isPaused);
  EXPECT_FALSE(stage().HasPlayerPlacedConveyorBeltOnStage()) << "the reset cleared the belts";

  // A normal run: paused while the menu is open, running again after.
  Enter(1, 3);
  Lay(kLineWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  // Half a second is less than one beat, so the run is still going when the menu opens.
  game.StepSeconds(0.5);
  menu->ShowPopup();
  EXPECT_TRUE(GameplayManager::isPaused);
  EXPECT_FALSE(GameplayManager::isPlaying);
  menu->ClosePopup();
  EXPECT_TRUE(GameplayManager::isPlaying);
  EXPECT_FALSE(GameplayManager::isPaused);

  // No run: neither.
  GameplayManager::StopSimulation(true);
  menu->ShowPopup();
  // The run was stopped before this opening, so the menu must not set the paused flag, and closing
  // it must not start a run.
  EXPECT_FALSE(GameplayManager::isPaused);
  menu->ClosePopup();
  EXPECT_FALSE(GameplayManager::isPlaying);
}

TEST_F(PauseMenuTest, SkippingMarksTheStageVisitedUnlocksMaybeLaterEachTimeAndLogsTheSkip) {
  Boot();
  Enter(1, 3);
  // The commands are recorded in calls. Stage 3 is still the current one after the first skip, so
  // the second pass skips the same stage.
  RecordCommands(false);
  std::vector<std::string> posted;
  // The sink refers to the local list, so it is replaced by an empty one at the end, before the
  // list goes out of scope.
  AnalyticsServices::SetEngineEventSink([&](const std::string& name, const nlohmann::json&) { posted.push_back(name); });
  auto& cache = KWB::ConsoleHelper::achievementUnlockCache;
  const auto maybeLater = static_cast<std::size_t>(KWB::AchievementType::MaybeLater);
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    // The cache may still be too short to hold this entry, so the size is checked before the
    // write. Clearing the flag makes the second unlock visible, since it would otherwise still be
    // set from the first.
    if (cache.size() > maybeLater) cache[maybeLater] = false;
    menu->ShowPopup();
    menu->SkipToNextLevel();
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(SaveManager::GetStageVisited("_three"));
    // A skip must not count as a win, so visited and completed are checked apart.
    EXPECT_FALSE(SaveManager::GetStageCompleted("_three"));
    ASSERT_GT(cache.size(), maybeLater);
    EXPECT_TRUE(cache[maybeLater]);
    // The list is not cleared between passes, so the count has to be 1 and then 2: one event for
    // each skip.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "SkipLevel"), time);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LoadNextLevel"), time);
  }
  AnalyticsServices::SetEngineEventSink({});
}

TEST_F(PauseMenuTest, SkippingWithNoStageRecordOnlyClosesTheMenu) {
  Boot();
  Enter(1, 1);
  RecordCommands(false);
  menu->ShowPopup();
  // Changed while the menu is open, so the opening still saw a real stage and only the skip meets
  // the number that the catalogue lacks.
  GameplayManager::_cs = 40;
  game.log.Clear();
  menu->SkipToNextLevel();
  // Put back before the checks, so that a failing check does not leave the wrong number behind.
  GameplayManager::_cs = 1;
  EXPECT_FALSE(menu->isOpen());
  // The one command comes from opening the menu. A skip without a record must not add a load to
  // it.
  EXPECT_EQ(calls, std::vector<std::string>{"Pause"}) << "nothing loads";
  EXPECT_NE(game.LogLines(engine::LogType::Warning).find("Skip: the catalogue has no stage 40 of world 1"), std::string::npos);
}

TEST_F(PauseMenuTest, TheEntriesReachTheControllerAndTheStory) {
  Boot();
  Enter(2, 1);
  RecordCommands(false);
  menu->ShowPopup();
  // Drops the events of the opening, so that the whole list can be compared with the one narrative
  // request.
  game.events.Clear();
  menu->ReplayNarrative();
  EXPECT_FALSE(menu->isOpen());
  EXPECT_EQ(game.events.Lines(), std::vector<std::string>{"EvRequestResetStageNarrative(worldNumber=2, stageNumber=1)"});
  menu->ShowPopup();
  menu->RestartLevel();
  EXPECT_FALSE(menu->isOpen());
  menu->ShowPopup();
  menu->GoToDonutBox();
  menu->RestartDemo();
  // Three openings give the three Pause entries. The replay adds no command because it goes out as
  // an event, and RestartDemo follows without another opening and so has no Pause before it.
  EXPECT_EQ(calls, (std::vector<std::string>{"Pause", "Pause", "Reset(true)", "Pause", "GoToWorldSelect", "RestartDemo"}));
}

TEST_F(PauseMenuTest, UnlockAllLevelsVisitsEveryStageOfTheCatalogue) {
  Boot();
  Enter(1, 1);
  auto& page = *engine::SceneManager::FindFirstObjectOfType<GameMenuGameplayController>(true);
  menu->ShowPopup();
  page.ShowPopup();
  page.UnlockAllLevels();
  EXPECT_FALSE(page.isOpen());
  // The list includes the locked stage and stages that were not entered here. Unlocking marks them
  // visited and leaves completion alone.
  for (const char* name : {"_line", "_jam", "_three", "_two", "_locked", "_line2"}) {
    EXPECT_TRUE(SaveManager::GetStageVisited(name)) << name;
    EXPECT_FALSE(SaveManager::GetStageCompleted(name)) << name;
  }
}

}  // namespace
}  // namespace game_view_test
