// The world-select view drawn by the GL backend on the offscreen driver, in
// the game scene with the shipped catalogue: world 1's box with its first
// stage completed, its second available and the rest locked. The frame is
// kept in the build's artefacts folder (or GLAZEWORKS_SCREENSHOT_DIR) for a
// person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "board/game_data_manager.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/window/window.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "save/save_manager.h"
#include "tests/support/scene_harness.h"

namespace {

TEST(WorldSelectGlTest, TheBoxShowsACompletedAnAvailableAndLockedStages) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testing_support::SceneHarness game;
  std::unique_ptr<engine::Window> window = engine::Window::Open(game.engine, {"world select", 540, 960, false, false});
  ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
  auto ui = std::make_unique<engine::gl::GlUiRenderer>(game.engine, window->renderer());
  ASSERT_TRUE(ui->ok());

  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  game.StepFrames(2);
  SaveManager::SetStageCompleted(GameDataManager::GetStageName(1, 1));
  SaveManager::SetStageVisited(GameDataManager::GetStageName(1, 1));
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(2);
  ViewManager::instance()->GoToView(View::WorldSelect);
  auto* manager = dynamic_cast<WorldSelectionManager*>(ViewManager::instance()->Controller(View::WorldSelect));
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(game.StepUntil([&] { return !manager->viewTransitioning() && !manager->loadingWorld(); }));
  game.StepSeconds(1.0);

  const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
  std::filesystem::path dir = folder ? std::filesystem::path(folder) : std::filesystem::path(GLAZE_TEST_ARTEFACT_DIR);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(window->Screenshot((dir / "world_select.png").string()));
  ui.reset();
  window.reset();
}

}  // namespace
