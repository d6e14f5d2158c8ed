// The game view's windows drawn by the GL backend on the offscreen driver in
// the phone's 540 x 960 window: a fail popup over a jammed run, the pause menu
// over it, and the win popup with the objective row. The frames are kept in
// the build's artefacts folder (or GLAZEWORKS_SCREENSHOT_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board/stage_parser.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/window/window.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "input/input_manager.h"
#include "menus/game_menu_controller.h"
#include "menus/result_popups.h"
#include "platform/phone_build.h"
#include "presentation/camera_controller.h"
#include "tests/menus/game_view_fixture.h"
#include "tests/support/scene_harness.h"

namespace {

using game_view_test::LayAsStored;

// One harness and one window serve all three pictures, so each step depends on the state left by
// the one before: the jammed run opens the popup, the menu goes over it, and both must be closed
// before the second stage is entered.
TEST(GameViewGlTest, AFailPopupThePauseMenuAndTheWinPopupInThePhoneWindow) {
  // The final 0 keeps a driver already set in the environment. It has to be set before the window
  // is opened.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testing_support::SceneHarness game;
  game.WriteCatalogue({{{"_jam", "WinOrder: 1; Plain\n-------\n-'---1-\n-----\"-\n-------\n"},
                        {"_win", "WinOrder: 1; Plain\n-------\n-'----\"\n-------\n"}}});
  // Set before the window and the scene exist, so both are created under the phone setting. The
  // last line of the test clears the override again.
  KWB::SetPhoneBuildForTests(true);
  auto window = engine::Window::Open(game.engine, {"game", 540, 960, false, false});
  ASSERT_NE(window, nullptr) << "no GL context";
  engine::gl::GlUiRenderer ui(game.engine, window->renderer());
  ASSERT_TRUE(ui.ok());
  const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
  const std::filesystem::path dir = folder ? std::filesystem::path(folder) : std::filesystem::path(GLAZE_TEST_ARTEFACT_DIR);
  std::filesystem::create_directories(dir);

  ASSERT_TRUE(game_view_test::BootGameScene(game));
  ASSERT_TRUE(game_view_test::EnterGameView(game, 1, 1));
  game.StepSeconds(1.0);

  // The rows match the stage's own map in size and position, 7 cells by 4, with belts in place of
  // the three free cells between the end pieces.
  LayAsStored(*GameplayManager::currentStage, "-------\n-'III1-\n-----\"-\n-------\n");
  ASSERT_TRUE(GameplayManager::StartSimulation());
  // Waits at most 60 * 30 = 1800 frames, so a run that never jams fails the test and does not hang
  // it.
  ASSERT_TRUE(game.StepUntil([] { return FailPopupOwnsInput(); }, 60 * 30));
  game.StepSeconds(1.0);
  EXPECT_TRUE(window->Screenshot((dir / "fail_popup.png").string()));

  // The menu is asked for by event, not by key, and must be open by the time SendEvent returns,
  // since no frame is stepped before the check.
  EventBus::EventManager::SendEvent(EvMainMenuRequest(false));
  auto& menu = *engine::SceneManager::FindFirstObjectOfType<GameMenuController>(true);
  ASSERT_TRUE(menu.isOpen());
  game.StepSeconds(0.6);
  EXPECT_TRUE(window->Screenshot((dir / "pause_menu.png").string()));
  menu.ClosePopup();
  game.StepSeconds(0.5);
  // With the menu gone the fail popup should own input again. The cast gives null for any other
  // handler, and the assert stops the test before it is used.
  auto* fail = dynamic_cast<FailPopupController*>(GameInput::InputManager::instance().GetCurrentController());
  ASSERT_NE(fail, nullptr);
  fail->RequestClosePopup();

  ASSERT_TRUE(game_view_test::EnterGameView(game, 1, 2));
  game.StepSeconds(1.0);
  LayAsStored(*GameplayManager::currentStage, "-------\n-'IIII\"\n-------\n");
  ASSERT_TRUE(GameplayManager::StartSimulation());
  auto& win = *engine::SceneManager::FindFirstObjectOfType<WinPopupController>(true);
  ASSERT_TRUE(game.StepUntil([&] { return win.isOpen(); }, 60 * 30));
  // The wait above ends on the frame the popup reports itself open, so this gives its opening time
  // to finish before the picture.
  game.StepSeconds(0.8);
  EXPECT_TRUE(window->Screenshot((dir / "win_popup.png").string()));
  KWB::SetPhoneBuildForTests(std::nullopt);
}

}  // namespace
