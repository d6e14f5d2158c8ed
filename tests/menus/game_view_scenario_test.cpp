// The first shipped stage played as a new player plays it on the phone: the
// objective row slides in, a layout that jams shows the fail popup, the menu
// and its settings pages work by touch, the winning layout completes the
// icon and opens the win popup, and its button moves on to the next stage.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "input/input_manager.h"
#include "input/mouse_controls_controller.h"
#include "menus/game_menu_controller.h"
#include "menus/progress_entry.h"
#include "menus/result_popups.h"
#include "presentation/camera_controller.h"
#include "settings/settings_manager.h"
#include "tests/support/player_finger.h"
#include "tests/support/scene_harness.h"

namespace {

using testing_support::PlayerFinger;

engine::RectTransform& RectOf(engine::GameObject& go) { return *go.GetComponent<engine::RectTransform>(); }

// The entry of a menu's list labelled with `term`.
engine::RectTransform& Entry(MenuControllerBase& menu, const std::string& term) {
  engine::Transform* entry = menu._window->transform().Find("List")->Find(term);
  EXPECT_NE(entry, nullptr) << term;
  return RectOf(entry->gameObject());
}

TEST(GameViewScenarioTest, TheFirstStageFromTheObjectiveRowToTheNextStage) {
  testing_support::SceneHarness game;
  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  game.StepFrames(2);
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(1);
  ViewManager::instance()->GoToView(View::Game);
  ASSERT_TRUE(game.StepUntil([&] {
    StageManager* s = GameplayManager::currentStage.get();
    return s && !s->stageLoading() && !CameraController::isTransitioning();
  }));
  game.StepSeconds(1.0);
  StageManager& stage = *GameplayManager::currentStage;
  ASSERT_EQ(stage.stageData()->stageName, "Stage_1_1");
  PlayerFinger finger(game, [] { return engine::Camera::main(); }, [&] { return stage.gridObjectsContainer.get(); });
  MouseControlsController& strip = *MouseControlsController::instance();
  auto& menu = *engine::SceneManager::FindFirstObjectOfType<GameMenuController>(true);
  auto& win = *engine::SceneManager::FindFirstObjectOfType<WinPopupController>(true);

  // The row: one icon, slid in onto its placeholder.
  ProgressEntryManager& row = *engine::SceneManager::FindFirstObjectOfType<ProgressEntryManager>(true);
  ASSERT_EQ(row.progressEntries().size(), 1u);
  ProgressEntry& icon = *row.progressEntries()[0];
  EXPECT_EQ(RectOf(icon.gameObject()).anchoredPosition(), row.placeholders()[0]->anchoredPosition());

  // A layout that runs off the belts: the run jams and its popup opens.
  finger.Touch(1, 3);
  finger.Drag(2, 3);
  finger.Drag(3, 3);
  finger.Lift();
  ASSERT_GT(stage.conveyorCount(), 0);
  PlayerFinger::TouchButton(game, *strip.playButton);
  ASSERT_TRUE(game.StepUntil([&] { return stage.activeSimulationResult() != SimulationResult::None; }, 60 * 30));
  ASSERT_EQ(stage.activeSimulationResult(), SimulationResult::Jammed);
  game.StepFrames(3);
  auto* fail = dynamic_cast<FailPopupController*>(GameInput::InputManager::instance().GetCurrentController());
  ASSERT_NE(fail, nullptr) << "the fail popup owns input";
  EXPECT_EQ(fail->_windowType, SimulationResult::Jammed);
  game.StepSeconds(0.6);

  // The menu over it, its settings page and the audio page, by touch.
  game.input.PressKey(engine::Key::Escape);
  game.StepFrame();
  game.input.ReleaseKey(engine::Key::Escape);
  game.StepSeconds(0.5);
  ASSERT_TRUE(menu.isOpen());
  PlayerFinger::TouchButton(game, Entry(menu, "UI/Menu/Settings"));
  game.StepSeconds(0.5);
  auto& settingsPage = *engine::SceneManager::FindFirstObjectOfType<GameMenuSettingsController>(true);
  ASSERT_TRUE(settingsPage.isOpen());
  PlayerFinger::TouchButton(game, Entry(settingsPage, "UI/Settings/Page/Audio"));
  game.StepSeconds(0.5);
  auto& audioPage = *engine::SceneManager::FindFirstObjectOfType<GameMenuAudioController>(true);
  ASSERT_TRUE(audioPage.isOpen());
  const int music = SettingsManager::GetMusicLevel();
  engine::RectTransform& musicRow = Entry(audioPage, "UI/Settings/MusicVolume");
  PlayerFinger::TouchButton(game, RectOf(musicRow.transform().Find("Step<")->gameObject()));
  EXPECT_EQ(SettingsManager::GetMusicLevel(), music - 1) << "the music row's step down";
  PlayerFinger::TouchButton(game, Entry(audioPage, "UI/Settings/Page/Back"));
  game.StepSeconds(0.5);
  EXPECT_FALSE(audioPage.isOpen());
  PlayerFinger::TouchButton(game, Entry(settingsPage, "UI/Settings/Page/Back"));
  game.StepSeconds(0.5);
  EXPECT_FALSE(settingsPage.isOpen());
  PlayerFinger::TouchButton(game, Entry(menu, "UI/Menu/Continue"));
  game.StepSeconds(0.5);
  EXPECT_FALSE(menu.isOpen());
  EXPECT_EQ(GameInput::InputManager::instance().GetCurrentController(), fail) << "the fail popup is on top again";
  EXPECT_EQ(stage.activeSimulationResult(), SimulationResult::Jammed) << "the failed run stayed paused";

  // Try again: back to editing; the reset button clears the belts.
  PlayerFinger::TouchButton(game, RectOf(*fail->_defaultFocusObject));
  EXPECT_FALSE(fail->isOpen());
  EXPECT_FALSE(GameplayManager::isPlaying);
  game.StepSeconds(0.6);
  PlayerFinger::TouchButton(game, *strip.resetButton);
  game.StepSeconds(0.3);
  EXPECT_EQ(stage.conveyorCount(), 0);

  // The winning layout: the icon completes, then the win popup opens.
  finger.Touch(1, 3);
  finger.Drag(1, 2);
  finger.Drag(1, 1);
  finger.Lift();
  PlayerFinger::TouchButton(game, *strip.playButton);
  bool completedBeforeWin = false;
  ASSERT_TRUE(game.StepUntil([&] {
    if (icon.complete && !win.isOpen()) completedBeforeWin = true;
    return win.isOpen();
  }, 60 * 30)) << "result " << static_cast<int>(stage.activeSimulationResult());
  EXPECT_TRUE(completedBeforeWin) << "the icon completes while the donut is counted";
  game.StepSeconds(0.6);

  PlayerFinger::TouchButton(game, RectOf(*win._defaultFocusObject));
  EXPECT_FALSE(win.isOpen());
  ASSERT_TRUE(game.StepUntil([&] {
    StageManager* s = GameplayManager::currentStage.get();
    return s && s->stageData()->stageName == "Stage_1_2" && !s->stageLoading();
  }, 60 * 10)) << "the next stage loads";
  EXPECT_EQ(GameplayManager::currentStageNumber(), 2);
}

}  // namespace
