// The title screen in the game scene, driven through the keyboard as a player
// would, with a camera stand-in that records the moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/core/scene.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "platform/console_helper.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "tools/save_report.h"
#include "board/game_data_manager.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"
#include "tests/menus/saved_progress.h"
#include "tests/menus/title_fixture.h"

namespace menus_test {
namespace {

using engine::Key;
using Area = StartAreaType;
using KWB::AchievementType;

// Checks which area the title opens on, how selection and input ownership follow the player
// through the areas, how the credits roll, and where Play leads. The first test calls a plain
// static function; the title tests after it need Boot first, because Boot fills start. A booted
// title counts its save as new until SetIsNewSave(false) is called, which the tests for an
// existing save do after Boot. Camera moves end on the manual clock, so the credits advance only
// as far as a test steps. The last scenarios use the real camera, and there a touch has to wait
// until it rests.
TEST(StartAreaTable, FirstShowingOpensOnTheAreaOfPlatformSaveAndBuild) {
  struct Case {
    bool pressScreen, newSave, mobile;
    Area expected;
  };
  // The press-screen flag decides first and leads to Start whatever the others say. Without it,
  // only a new save that is not on mobile gets Accessibility; the remaining combinations open
  // Menu.
  for (const Case& c : std::vector<Case>{{true, true, true, Area::Start},
                                         {true, false, false, Area::Start},
                                         {false, true, true, Area::Menu},
                                         {false, false, true, Area::Menu},
                                         {false, false, false, Area::Menu},
                                         {false, true, false, Area::Accessibility}}) {
    EXPECT_EQ(StartManager::StartArea(c.pressScreen, c.newSave, c.mobile), c.expected)
        << c.pressScreen << c.newSave << c.mobile;
  }
}

TEST_F(TitleTest, BootOpensTheMenuOwningInputWithItsFactoryPreWarmed) {
  Boot();
  EXPECT_EQ(start->currentArea(), Area::Menu);
  EXPECT_EQ(input().GetCurrentController(), start);
  EXPECT_EQ(CurrentName(), "Play");
  ASSERT_NE(StartManager::titleStageManager.get(), nullptr);
  // At least, not exactly, because Boot steps further frames after the title has appeared.
  EXPECT_GE(StartManager::titleStageManager->stageSimulation()->StepNumber(), StartManager::PRE_WARM_STEPS);
  EXPECT_TRUE(KWB::ConsoleHelper::AllowSavingGame);
  EXPECT_GE(game.events.Count("EvWorldColorsSet"), 1u);
}

TEST_F(TitleTest, StartButtonLeadsANewSaveToAccessibilityAndAnExistingOneToMenu) {
  Boot();
  start->StartButton();  // a new save
  EXPECT_EQ(start->currentArea(), Area::Accessibility);
  // The same button now takes the other branch: it asks about the save at each press, not once at
  // boot.
  SaveManager::SetIsNewSave(false);
  start->StartButton();
  EXPECT_EQ(start->currentArea(), Area::Menu);
}

TEST_F(TitleTest, GoingDeeperRemembersTheEntryThatLedInAndForgetsOnTheWayOut) {
  Boot();
  // Menu starts on Play, so one step down is Settings and two are Extras; the tests below count on
  // this order.
  Tap(Key::DownArrow);  // Settings
  Tap(Key::Return);
  ASSERT_EQ(start->currentArea(), Area::Settings);
  // The new area gets one more frame before its selection is read or moved.
  game.StepFrame();
  EXPECT_EQ(CurrentName(), "Visuals");
  Tap(Key::DownArrow);  // Audio
  Tap(Key::Return);
  ASSERT_EQ(start->currentArea(), Area::Audio);
  game.StepFrame();
  Tap(Key::DownArrow);  // the second row
  EXPECT_EQ(CurrentName(), "SoundVolume");

  Tap(Key::Backspace);  // out: Settings reselects Audio
  EXPECT_EQ(start->currentArea(), Area::Settings);
  EXPECT_EQ(CurrentName(), "Audio");
  Tap(Key::Return);  // in again: the default row, not the one left
  game.StepFrame();
  EXPECT_EQ(CurrentName(), "MusicVolume");
  // Two levels out, Audio to Settings and Settings to Menu. With the Backspace before, that makes
  // the three cancel sounds counted below.
  Tap(Key::Escape);
  Tap(Key::Escape);
  EXPECT_EQ(start->currentArea(), Area::Menu);
  EXPECT_EQ(CurrentName(), "Settings");
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundEffectType::UICancel), 3);
}

TEST_F(TitleTest, AUiSizeChangeMovesToTheOtherAnchorAndKeepsTheSelection) {
  Boot();
  Tap(Key::DownArrow);
  Tap(Key::DownArrow);
  ASSERT_EQ(CurrentName(), "Extras");
  // Drops the moves recorded since boot, so the single move expected below can only come from the
  // size change.
  moves->moves.clear();
  auto* settings = engine::SceneManager::FindFirstObjectOfType<SettingsManager>();
  ASSERT_NE(settings, nullptr);
  settings->ToggleUIScale();
  game.StepFrame();
  ASSERT_EQ(moves->moves.size(), 1u);
  // The expected anchor is worked out from the setting as it stands after the toggle, so the test
  // holds whichever size was on at the start.
  EXPECT_EQ(moves->moves[0].target, SettingsManager::uiStandardSize() ? "AnchorMenu" : "AnchorMenuLarge");
  EXPECT_EQ(CurrentName(), "Extras");
  settings->ToggleUIScale();
  game.StepFrame();
  EXPECT_EQ(moves->moves.back().target, SettingsManager::uiStandardSize() ? "AnchorMenu" : "AnchorMenuLarge");
  EXPECT_EQ(CurrentName(), "Extras");
}

TEST_F(TitleTest, RefusalsNameBothAreasAndChangeNothing) {
  Boot();
  // Audio can be fetched although Settings is not open, since Entry looks it up through its area
  // and not through the current one.
  StartAreaButton& audio = Entry(Area::Settings, "Audio");
  start->RequestSelectButton(audio);
  start->RequestUseButton(audio);
  EXPECT_EQ(CurrentName(), "Play");
  EXPECT_EQ(start->currentArea(), Area::Menu);
  // A refusal shows only as a warning in the log, so its exact text is compared, including the
  // missing space after the entry's name.
  const std::string warnings = game.LogLines(engine::LogType::Warning);
  EXPECT_NE(warnings.find("Cannot select button Audio.Button is part of area: Settings area. Currently user is in Menu area."),
            std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find("Cannot use button Audio.Button is part of area: Settings area. Currently user is in Menu area."),
            std::string::npos);
}

// ---- Credits ----------------------------------------------------------------------

bool Unlocked(AchievementType type) {
  return KWB::ConsoleHelper::achievementUnlockCache.at(static_cast<std::size_t>(type));
}

TEST_F(TitleTest, CreditsMoveAlongTheNodesUnlockingEachAchievementBeforeItsMove) {
  Boot();
  const std::vector<StartManager::CreditsTransitionPoint>& nodes = start->creditNodes();
  ASSERT_EQ(nodes.size(), 8u);
  EXPECT_FALSE(nodes[0].AchievementToUnlock);
  // Boot has already moved the camera to an area; only moves of the roll may count from here.
  moves->moves.clear();
  start->RollCredits(false);
  EXPECT_TRUE(start->isPlayingCredits());
  ASSERT_EQ(moves->moves.size(), 1u);
  EXPECT_EQ(moves->moves[0].kind, "time");
  EXPECT_FLOAT_EQ(moves->moves[0].value, nodes[0].Speed);
  EXPECT_FALSE(Unlocked(AchievementType::HiDevs));
  // Stops 0.1 s short of the end of node 0, when its move must still be the only one. The next 0.2
  // s end 0.1 s past it, with node 1 started and its achievement unlocked.
  game.StepSeconds(nodes[0].Speed - 0.1);
  EXPECT_EQ(moves->moves.size(), 1u) << "node 0 takes its speed x 35 in seconds";
  game.StepSeconds(0.2);
  ASSERT_EQ(moves->moves.size(), 2u);
  EXPECT_EQ(moves->moves[1].kind, "speed");
  EXPECT_FLOAT_EQ(moves->moves[1].value, nodes[1].Speed);
  EXPECT_TRUE(Unlocked(AchievementType::HiDevs));
  EXPECT_FALSE(Unlocked(AchievementType::HiKWB));

  const std::vector<AchievementType> order{AchievementType::HiKWB, AchievementType::HiLocalization,
                                           AchievementType::HiPlaytesters, AchievementType::HiSpecialThanks,
                                           AchievementType::HiKitties, AchievementType::WhatLovelyFolks};
  // Each later move takes one second, and the clock is already 0.1 s into node 1's move. Every
  // further second therefore lands just after the start of the next node: the first unlocks HiKWB
  // but not yet HiLocalization.
  for (std::size_t i = 0; i < order.size(); ++i) {
    game.StepSeconds(RecordingMoves::kSpeedMoveSeconds);
    EXPECT_TRUE(Unlocked(order[i])) << KWB::AchievementTypeName(order[i]);
    // The last achievement has no successor to look up.
    if (i + 1 < order.size()) {
      EXPECT_FALSE(Unlocked(order[i + 1]));
    }
  }
  game.StepSeconds(RecordingMoves::kSpeedMoveSeconds + 0.1);
  EXPECT_FALSE(start->isPlayingCredits());
  EXPECT_EQ(start->currentArea(), Area::Menu);
  // The camera rate is switched for the credits once at the start and back once at the end.
  EXPECT_EQ(moves->rates, (std::vector<bool>{true, false}));
  EXPECT_EQ(game.events.Count("EvReviewScreenRequest"), 0u);

  start->RollCredits(true);  // asked for the review: sent at the end
  // Seven moves at a speed follow node 0 and need 7 s, so 8 s leave one to spare.
  game.StepSeconds(nodes[0].Speed + RecordingMoves::kSpeedMoveSeconds * 8);
  EXPECT_FALSE(start->isPlayingCredits());
  EXPECT_EQ(game.events.Count("EvReviewScreenRequest"), 1u);
}

TEST_F(TitleTest, AnyPressButTheMouseMoveCancelsTheCredits) {
  Boot();
  // The roll starts from Extras, so that ending in Menu shows where a cancel leads, not where the
  // title already was.
  start->GoToExtras();
  start->RollCredits(true);
  game.StepSeconds(0.5);
  ASSERT_TRUE(start->isPlayingCredits());
  sounds.clear();
  // The press is used up by the cancel: one UICancel is the only sound, so the arrow does not also
  // move the selection audibly.
  Tap(Key::DownArrow);
  EXPECT_FALSE(start->isPlayingCredits());
  EXPECT_EQ(start->currentArea(), Area::Menu);
  EXPECT_EQ(sounds, (std::vector<SoundEffectType>{SoundEffectType::UICancel}));
  EXPECT_EQ(game.events.Count("EvReviewScreenRequest"), 1u);
  EXPECT_FALSE(moves->rates.back());
  // Counted after the cancel, because the way back to Menu may record a move of its own.
  const std::size_t movesAfterCancel = moves->moves.size();
  game.StepSeconds(5.0);
  EXPECT_EQ(moves->moves.size(), movesAfterCancel) << "the routine stopped";

  start->RollCredits(false);  // without the review asked for, cancelling sends none
  game.StepFrame();
  start->CancelCredits();
  EXPECT_EQ(game.events.Count("EvReviewScreenRequest"), 1u);
}

// A second title in the scene with its own credit nodes.
class CreditNodesTest : public TitleTest {
 protected:
  // Builds count child nodes under a second title. With defaults the SpeedComponents keep their
  // initial values; otherwise each gets a speed of 0.02 and an achievement.
  StartManager& TitleWithNodes(int count, bool defaults) {
    engine::Scene& scene = *engine::SceneManager::GetActiveScene();
    engine::GameObject& root = scene.CreateGameObject("OtherTitle", nullptr, false);
    engine::GameObject& nodes = scene.CreateGameObject("Nodes", &root.transform());
    for (int i = 0; i < count; ++i) {
      engine::GameObject& node = scene.CreateGameObject("N" + std::to_string(i), &nodes.transform());
      if (!defaults) {
        auto& speed = node.AddComponent<SpeedComponent>();
        speed.Speed = 0.02f;
        speed.AchievementToUnlock = AchievementType::HiKitties;
      } else {
        node.AddComponent<SpeedComponent>();
      }
    }
    auto& other = root.AddComponent<StartManager>();
    other._creditNodeParent = &nodes;
    // The root was created inactive and wakes only now, when the node parent is set. Activated
    // earlier, the title would start without its nodes.
    root.SetActive(true);
    return other;
  }
};

TEST_F(CreditNodesTest, NoNodesEndsAtOnce) {
  Boot();
  StartManager& other = TitleWithNodes(0, false);
  moves->moves.clear();
  // With no node there is nothing to wait for, so the roll is over before this call returns.
  other.RollCredits(false);
  EXPECT_FALSE(other.isPlayingCredits());
  EXPECT_TRUE(moves->moves.empty());
}

TEST_F(CreditNodesTest, DefaultNodesMoveAtPointThreeFiveAndUnlockNothing) {
  Boot();
  StartManager& other = TitleWithNodes(2, true);
  ASSERT_EQ(other.creditNodes().size(), 2u);
  EXPECT_FLOAT_EQ(other.creditNodes()[1].Speed, 0.35f);
  EXPECT_FALSE(other.creditNodes()[1].AchievementToUnlock);
  moves->moves.clear();
  other.RollCredits(false);
  // Node 0 takes its 0.35 as seconds, so at 0.4 s it has ended and node 1 is under way, where the
  // same 0.35 is used as a speed.
  game.StepSeconds(0.4);
  ASSERT_EQ(moves->moves.size(), 2u);
  EXPECT_FLOAT_EQ(moves->moves[0].value, 0.35f);
  EXPECT_FLOAT_EQ(moves->moves[1].value, 0.35f);
  EXPECT_FALSE(Unlocked(AchievementType::HiKitties));
}

// ---- Confirm, the kiosk chord and play ------------------------------------------------

TEST_F(TitleTest, TheKioskChordAtConfirmStartsKioskModeStraightIntoPlay) {
  Boot();
  // The three keys go down and get a frame before Return, and stay down throughout, so the confirm
  // finds the chord held.
  game.input.PressKey(Key::F6);
  game.input.PressKey(Key::F7);
  game.input.PressKey(Key::F8);
  game.StepFrame();
  Tap(Key::Return);
  EXPECT_TRUE(GameplayManager::demoMode().isActive);
  EXPECT_TRUE(GameplayManager::demoMode().skipWorldSelect());
  EXPECT_EQ(ViewManager::currentView(), View::Game);
  EXPECT_TRUE(game.log.Contains(engine::LogType::Info, "Starting in Demo Mode!"));
  EXPECT_FALSE(CinematicController::introCinematicIsPlaying) << "the entry was not used";
}

TEST_F(TitleTest, ConfirmWithoutTheChordUsesTheEntryAndIsIgnoredWhileWaitingOnThePlatform) {
  Boot();
  start->isWaitingOnKWBAction = true;
  // Swallowed: neither the intro nor another view starts. The same key works once StopWaiting has
  // been called, so the wait alone blocked it.
  Tap(Key::Return);
  EXPECT_FALSE(CinematicController::introCinematicIsPlaying);
  EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
  start->StopWaiting();
  Tap(Key::Return);  // Play with a new save
  EXPECT_FALSE(GameplayManager::demoMode().isActive);
  EXPECT_TRUE(CinematicController::introCinematicIsPlaying);
}

TEST_F(TitleTest, PlayWithANewSaveReleasesInputBeforeTheIntroAndHidingReleasesNothing) {
  Boot();
  start->PlayButton();
  EXPECT_FALSE(input().HasControl(*start));
  EXPECT_TRUE(CinematicController::introCinematicIsPlaying);
  ASSERT_TRUE(game.StepUntil([] { return ViewManager::currentView() == View::Game; }));
  game.StepFrames(2);
  // Control was already given up before the intro. If hiding the title released it a second time,
  // this warning would be in the log.
  EXPECT_EQ(game.LogLines(engine::LogType::Warning).find("Cannot release control from StartManager"), std::string::npos)
      << game.LogLines(engine::LogType::Warning);
}

TEST_F(TitleTest, PlayWithAnExistingSaveGoesToWorldSelectOrInKioskModeToPlay) {
  Boot();
  SaveManager::SetIsNewSave(false);
  start->PlayButton();
  EXPECT_EQ(ViewManager::currentView(), View::WorldSelect);
  EXPECT_EQ(sounds.back(), SoundEffectType::PanRight);
  EXPECT_FALSE(CinematicController::introCinematicIsPlaying);
  EXPECT_FALSE(input().HasControl(*start));

  ViewManager::instance()->GoToView(View::StartScreen);
  game.StepFrame();
  EXPECT_EQ(start->currentArea(), Area::Menu) << "a later showing opens on Menu";
  // With the same existing save, the default demo mode now leads past WorldSelect straight to the
  // game.
  GameplayManager::SetDemoMode(DemoMode::CreateDefault());
  start->PlayButton();
  EXPECT_EQ(ViewManager::currentView(), View::Game);
}

TEST_F(TitleTest, HidingSleepsTheFactoryAndDeactivatesTheTitleLater) {
  Boot();
  SaveManager::SetIsNewSave(false);
  start->PlayButton();
  StageManager* stage = StartManager::titleStageManager.get();
  ASSERT_NE(stage, nullptr);
  // Leaving happens in two stages: after the first delay the factory is asleep but its object
  // still active, and only after the second is the object switched off.
  game.StepSeconds(StartManager::HIDE_COLOR_DELAY + 0.05);
  EXPECT_TRUE(stage->asleep());
  EXPECT_TRUE(stage->gameObject().activeSelf());
  game.StepSeconds(StartManager::HIDE_DEACTIVATE_DELAY);
  EXPECT_FALSE(stage->gameObject().activeSelf());
  // Taken while the title is inactive. A count that does not drop on the return shows that the
  // simulation was kept and not built anew.
  const std::int32_t steps = stage->stageSimulation()->StepNumber();
  ViewManager::instance()->GoToView(View::StartScreen);
  game.StepFrame();
  EXPECT_FALSE(stage->asleep());
  EXPECT_GE(stage->stageSimulation()->StepNumber(), steps) << "the same run goes on";
}

// ---- Unlocking every stage ------------------------------------------------------------

TEST_F(TitleTest, UnlockAllLevelsCompletesTheShippedStagesButTheSeventhAndGoesBack) {
  Boot();
  start->GoToExtras();
  start->UnlockAllLevels();
  const std::vector<std::string> names = GameDataManager::GetAllStageNames();
  // More than seven, so that index 6 exists and has at least one stage after it that must be
  // completed.
  ASSERT_GT(names.size(), 7u);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(SaveManager::GetStageCompleted(names[i]), i != 6) << names[i];
  EXPECT_EQ(start->currentArea(), Area::Menu);
}

TEST_F(TitleTest, UnlockAllLevelsLeavesTheSeventhStageOfEight) {
  game.UseTestContent();
  // All eight stages share one text, since only their names and positions matter here.
  const std::string stage = "WinOrder: 1; Plain\n'-\"\n";
  // Written before Boot, so the scene loads this catalogue. In two worlds of four, index 6 is B3:
  // the stage left out is found by counting across worlds, not within one.
  game.WriteCatalogue({{{"A1", stage}, {"A2", stage}, {"A3", stage}, {"A4", stage}},
                       {{"B1", stage}, {"B2", stage}, {"B3", stage}, {"B4", stage}}});
  Boot();
  start->UnlockAllLevels();
  const std::vector<std::string> names = GameDataManager::GetAllStageNames();
  ASSERT_EQ(names.size(), 8u);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(SaveManager::GetStageCompleted(names[i]), i != 6) << names[i];
}

}  // namespace
}  // namespace menus_test

namespace menus_test {
namespace {

// ---- The title as a player meets it: the real camera, a finger on the entries -------

class TitleBootScenario : public TitleTest {
 protected:
  TitleBootScenario() { useFakeCamera = false; }
  void TouchEntry(StartAreaButton& entry) {
    const glm::vec3 screen = engine::Camera::main()->WorldToScreenPoint(entry.transform().position());
    // The camera counts y from the bottom of the screen and a touch from the top. On a screen 1000
    // high, a point at 300 is touched at 700.
    const float y = static_cast<float>(engine::Screen::height()) - screen.y;
    game.input.Touch(screen.x, y);
    game.StepFrame();
    game.input.Lift();
    game.StepFrame();
  }
  // TouchEntry works out its point from the camera's present position, so a tap during a move
  // could miss the entry. Call this before each tap that follows a change of area.
  void WaitForTheCamera() {
    ASSERT_TRUE(game.StepUntil([] { return !CameraController::isTransitioning(); }));
    game.StepFrames(2);
  }
};

TEST_F(TitleBootScenario, ANewSaveTapsPlayAndGoesThroughTheIntroIntoPlay) {
  Boot();
  WaitForTheCamera();
  EXPECT_EQ(input().GetCurrentController(), start) << "the title is interactive";
  TouchEntry(Entry(StartAreaType::Menu, "Play"));
  EXPECT_TRUE(CinematicController::introCinematicIsPlaying);
  ASSERT_TRUE(game.StepUntil([] { return ViewManager::currentView() == View::Game; }));
}

TEST_F(TitleBootScenario, AnExistingSaveTapsPlayAndGoesToWorldSelect) {
  Boot();
  SaveManager::SetIsNewSave(false);
  WaitForTheCamera();
  TouchEntry(Entry(StartAreaType::Menu, "Play"));
  EXPECT_EQ(ViewManager::currentView(), View::WorldSelect);
  EXPECT_FALSE(CinematicController::introCinematicIsPlaying);
}

TEST_F(TitleBootScenario, TappingAnEntryOfAnotherAreaIsRefused) {
  Boot();
  WaitForTheCamera();
  TouchEntry(Entry(StartAreaType::Menu, "Extras"));
  ASSERT_EQ(start->currentArea(), StartAreaType::Extras);
  // Entering Extras has set the camera moving again, so Back needs a wait of its own.
  WaitForTheCamera();
  TouchEntry(Entry(StartAreaType::Extras, "Back"));
  EXPECT_EQ(start->currentArea(), StartAreaType::Menu);
}

TEST_F(TitleTest, ARolledCreditsRollLeavesTheSevenAchievementsInTheSavedProgress) {
  Boot();
  Tap(Key::DownArrow);
  Tap(Key::DownArrow);
  Tap(Key::Return);  // Extras
  game.StepFrame();
  ASSERT_EQ(CurrentName(), "Credits");
  Tap(Key::Return);
  ASSERT_TRUE(start->isPlayingCredits());
  ASSERT_TRUE(game.StepUntil([&] { return !start->isPlayingCredits(); }));
  // Writes the progress out before the file is read. If there were still no file, ProgressInFile
  // would return null and the is_object check would stop the test.
  SaveManager::PushSaveData();
  const nlohmann::ordered_json progress = ProgressInFile(game.dataPath());
  ASSERT_TRUE(progress.is_object()) << progress.dump();
  std::vector<int> achievements = progress["completedAchievements"].get<std::vector<int>>();
  // Sorted, so the order in the file does not matter. Comparing the whole list also catches a
  // duplicate or an achievement that the credits should not have unlocked.
  std::sort(achievements.begin(), achievements.end());
  EXPECT_EQ(achievements, (std::vector<int>{55, 56, 57, 58, 59, 60, 61}));
  EXPECT_EQ(game.events.Count("EvReviewScreenRequest"), 1u) << "the Extras entry asks for the review";
}

}  // namespace
}  // namespace menus_test
