// The game scene as the player has it: the clear-save dialog wipes a save
// with completed stages, after which world select offers stage 1-1 only, and
// the controls screen remaps Undo to a new key through the keyboard; after a
// restart in the same data folder the new key is Undo, undoes a laid belt on
// stage 1-1, and the controls count as remapped.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "board/game_data_manager.h"
#include "engine/core/files.h"
#include "engine/core/scene.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "input/world_select_input_manager.h"
#include "menus/dialogs.h"
#include "menus/game_menu_controls_controller.h"
#include "platform/kwb_data.h"
#include "presentation/donut_box_view.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"
#include "tests/menus/saved_progress.h"
#include "tests/support/scene_harness.h"
#include "tests/support/temp_dir.h"
#include "tools/save_report.h"

namespace menus_test {
namespace {

using engine::Key;
using EventBus::EventManager;
using Id = GameInput::InputActionId;

void Tap(testing_support::SceneHarness& game, Key key) {
  game.input.PressKey(key);
  game.StepFrame();
  game.input.ReleaseKey(key);
  game.StepFrame();
}

void StartGame(testing_support::SceneHarness& game) {
  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  game.StepSeconds(1.0);
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

TEST(DialogsAndControlsScenario, ClearTheSaveAndRemapUndoThenRestart) {
  testing_support::TempDir kept;
  {
    testing_support::SceneHarness game;
    StartGame(game);

    // A save with progress.
    SaveManager::SetStageCompleted("Stage_1_1");
    SaveManager::SetStageCompleted("Stage_1_2");
    GameplayManager::SetCurrentWorldNumber(2);
    GameplayManager::SetCurrentStageNumber(3);
    SaveManager::PushSaveData();
    ASSERT_EQ(ProgressInFile(game.dataPath())["completedLevels"].size(), 2u);

    // The clear-save dialog, confirmed with Yes (its first entry).
    auto* clearSave = engine::SceneManager::FindFirstObjectOfType<ClearSaveConfirmationController>();
    ASSERT_NE(clearSave, nullptr);
    EventManager::SendEvent(EvClearSaveRequest());
    game.StepSeconds(0.5);
    ASSERT_TRUE(clearSave->isOpen());
    Tap(game, Key::Return);
    EXPECT_FALSE(clearSave->isOpen());
    EXPECT_FALSE(SaveManager::GetStageCompleted("Stage_1_1"));
    EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
    EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
    SaveManager::PushSaveData();
    nlohmann::ordered_json progress = ProgressInFile(game.dataPath());
    EXPECT_TRUE(progress["completedLevels"].empty()) << progress.dump();
    EXPECT_EQ(progress["currentWorld"], 1);
    EXPECT_EQ(progress["currentStage"], 1);

    // World select now offers stage 1-1 only: one plain donut, every other
    // stage an empty cake, and stage 2 chosen then confirmed starts nothing.
    ViewManager::instance()->GoToView(View::WorldSelect);
    auto* worldSelect = dynamic_cast<WorldSelectionManager*>(ViewManager::instance()->Controller(View::WorldSelect));
    ASSERT_NE(worldSelect, nullptr);
    ASSERT_TRUE(game.StepUntil([&] { return !worldSelect->viewTransitioning() && !worldSelect->loadingWorld(); }));
    ASSERT_TRUE(game.StepUntil([] { return DMInput::WorldSelectInputManager::hasControl; }, 120));
    ASSERT_EQ(GameplayManager::currentWorldNumber(), 1);
    DonutBoxView* box = worldSelect->currentBox();
    ASSERT_NE(box, nullptr);
    const auto stages = static_cast<std::size_t>(GameDataManager::GetStageCountForWorld(1));
    ASSERT_GE(box->donuts().size(), stages);
    for (std::size_t slot = 0; slot < stages; ++slot) {
      SCOPED_TRACE("stage " + std::to_string(slot + 1));
      const DonutView& donut = *box->donuts()[slot];
      EXPECT_EQ(donut._cakeRenderer->sharedMaterial() == donut._emptyCakeMaterial, slot != 0);
      EXPECT_FALSE(donut._frostingView->activeSelf()) << "no stage is completed";
    }
    game.events.Clear();
    Tap(game, Key::D);
    EXPECT_EQ(GameplayManager::currentStageNumber(), 2);
    Tap(game, Key::Return);
    game.StepSeconds(0.5);
    EXPECT_EQ(ViewManager::currentView(), View::WorldSelect);
    EXPECT_EQ(game.events.Count("EvLoadStage"), 0u);
    EXPECT_EQ(game.events.Count("EvViewChanged"), 0u);

    // The controls screen: down to the Undo row, confirm, press U, leave.
    auto* controls = engine::SceneManager::FindFirstObjectOfType<GameMenuControlsController>();
    ASSERT_NE(controls, nullptr);
    game.StepSeconds(0.5);
    EventManager::SendEvent(EvControlsScreenRequest());
    game.StepSeconds(0.5);
    ASSERT_TRUE(controls->isOpen());
    for (int i = 0; i < 9; ++i) Tap(game, Key::DownArrow);
    ASSERT_NE(controls->currentButton(), nullptr);
    EXPECT_EQ(controls->currentButton()->gameObject().name(), "UI/Controls/Undo");
    Tap(game, Key::Return);
    game.StepSeconds(0.2);
    ASSERT_TRUE(controls->inputMapper()->isRunning());
    Tap(game, Key::U);
    EXPECT_FALSE(controls->inputMapper()->isRunning());
    game.StepSeconds(0.1);
    Tap(game, Key::Backspace);
    EXPECT_FALSE(controls->isOpen());
    EXPECT_TRUE(SettingsManager::controlsRemapped());
    game.Quit();
    game.StepFrame();
    CopyFolder(game.dataPath(), kept.path());
  }

  testing_support::SceneHarness game;
  CopyFolder(kept.path(), game.dataPath());
  StartGame(game);
  EXPECT_TRUE(SettingsManager::controlsRemapped());
  auto undo = game.inputSystem.GetFirstElementMapWithAction(game.inputSystem.keyboard(), Id::UNDO);
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->element, engine::InputElement::FromKey(Key::U));
  game.input.PressKey(Key::U);
  game.StepFrame();
  EXPECT_TRUE(game.inputSystem.GetButtonDown(Id::UNDO));
  game.input.ReleaseKey(Key::U);
  game.StepFrame();
  EXPECT_FALSE(SaveManager::GetStageCompleted("Stage_1_1"));
  EXPECT_EQ(SaveManager::GetCurrentWorld(), 1);

  // On stage 1-1 in the Game view, the new key undoes a laid belt.
  ViewManager::instance()->GoToView(View::Game);
  ASSERT_TRUE(game.StepUntil([] {
    StageManager* s = GameplayManager::currentStage.get();
    return s && !s->stageLoading();
  }));
  // The camera's move onto the board holds input until it ends.
  ASSERT_TRUE(game.StepUntil([] { return !GameInput::InputManager::instance().ControlLocked(); }, 60 * 10));
  StageManager& stage = *GameplayManager::currentStage;
  std::optional<GridCell> empty;
  for (std::int32_t y = 1; y + 1 < stage.stageData()->boardHeight && !empty; ++y) {
    for (std::int32_t x = 1; x + 1 < stage.stageData()->boardWidth && !empty; ++x) {
      if (!stage.SpaceOccupied({x, y})) empty = GridCell{x, y};
    }
  }
  ASSERT_TRUE(empty);
  stage.AddConveyorBelt(*empty, *empty, Orientation::Right, false, false);
  ASSERT_EQ(stage.GetConveyorBelts().size(), 1u);
  ASSERT_TRUE(stage.CanUndo());
  Tap(game, Key::U);
  EXPECT_TRUE(stage.GetConveyorBelts().empty()) << "U, now Undo, takes the belt back";
}

}  // namespace
}  // namespace menus_test
