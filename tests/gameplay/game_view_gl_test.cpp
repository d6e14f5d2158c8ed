// The phone build's Game view drawn by the GL backend on the offscreen
// driver: a real board with belts laid by touch, the board cursor and the
// pointer strip. The frame is kept in the build's artefacts folder (or
// GLAZEWORKS_SCREENSHOT_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/window/window.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "input/cursor_manager.h"
#include "input/input_manager.h"
#include "input/mouse_controls_controller.h"
#include "platform/phone_build.h"
#include "tests/support/player_finger.h"
#include "tests/support/scene_harness.h"

namespace {

TEST(GameViewGlTest, ARealBoardWithLaidBeltsTheCursorAndThePointerStrip) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testing_support::SceneHarness game;
  game.WriteCatalogue({{{"_shot", "WinOrder: 1; Plain\n------\n-'----\n----\"-\n------\n"}}});
  KWB::SetPhoneBuildForTests(true);
  auto window = engine::Window::Open(game.engine, {"game", 540, 960, false, false});
  ASSERT_NE(window, nullptr) << "no GL context";
  engine::gl::GlUiRenderer ui(game.engine, window->renderer());
  ASSERT_TRUE(ui.ok());

  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  game.StepFrames(2);
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(1);
  ViewManager::instance()->GoToView(View::Game);
  ASSERT_TRUE(game.StepUntil([&] {
    StageManager* s = GameplayManager::currentStage.get();
    return s && !s->stageLoading();
  }));
  // The camera's move onto the board holds input until it ends.
  ASSERT_TRUE(game.StepUntil([] { return !GameInput::InputManager::instance().ControlLocked(); }, 60 * 10));
  game.StepSeconds(0.2);

  // A finger from the oven's right across and down to the exit at (4, 1).
  StageManager& stage = *GameplayManager::currentStage;
  testing_support::PlayerFinger finger(game, [] { return engine::Camera::main(); },
                                      [&] { return stage.gridObjectsContainer.get(); });
  finger.Touch(2, 2);
  finger.Drag(3, 2);
  finger.Drag(3, 1);
  finger.Lift();
  EXPECT_EQ(stage.conveyorCount(), 3);
  CursorManager* cursor = CursorManager::instance();
  ASSERT_NE(cursor, nullptr);
  cursor->SetCursorVisibility(true);
  cursor->SetCursorPosition({4, 2});
  game.StepSeconds(0.6);
  MouseControlsController* strip = MouseControlsController::instance();
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->IsShown(strip->playButton));

  const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
  const std::filesystem::path dir = folder ? std::filesystem::path(folder) : std::filesystem::path(GLAZE_TEST_ARTEFACT_DIR);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(window->Screenshot((dir / "game_view.png").string()));
  KWB::SetPhoneBuildForTests(std::nullopt);
}

}  // namespace
