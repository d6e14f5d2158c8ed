// The shipped game drawn by the GL backend on the offscreen driver in the
// phone's 540 x 960 window, as a player sees it: the title, then one stage of
// each world running its solution in the world's look; and, in French, the
// title, world select, a tutorial line on the frosting stage and the pause
// menu. The frames are kept (GLAZEWORKS_SCREENSHOT_DIR, else the build's
// artefacts folder) for a person to look at; the test holds that no two looks
// give the same picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/localization/localization.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/window/window.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "guidance/narrative_base.h"
#include "guidance/narrative_manager.h"
#include "input/developer_solution.h"
#include "menus/game_menu_controller.h"
#include "platform/phone_build.h"
#include "tests/menus/game_view_fixture.h"
#include "tests/support/scene_harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class GameViewPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    KWB::SetPhoneBuildForTests(true);
    window = engine::Window::Open(game.engine, {"game", kWidth, kHeight, false, false});
    ASSERT_NE(window, nullptr) << "no GL context";
    ui = std::make_unique<engine::gl::GlUiRenderer>(game.engine, window->renderer());
    ASSERT_TRUE(ui->ok());
    const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
    dir = folder ? fs::path(folder) : fs::path(GLAZE_TEST_ARTEFACT_DIR);
    fs::create_directories(dir);
    ASSERT_TRUE(game_view_test::BootGameScene(game));
    game.StepSeconds(2.0);
  }
  void TearDown() override { KWB::SetPhoneBuildForTests(std::nullopt); }

  // The frame on screen, kept under `name`, and its pixels.
  std::vector<std::uint8_t> Shot(const std::string& name) {
    EXPECT_TRUE(window->Screenshot((dir / name).string())) << name;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba)) << name;
    return rgba;
  }

  testing_support::SceneHarness game;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::gl::GlUiRenderer> ui;
  fs::path dir;
};

// Mean difference of two frames, per channel, from 0 to 255.
double Difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    for (int c = 0; c < 3; ++c) sum += std::abs(a[i + c] - b[i + c]);
  }
  return sum / (a.size() / 4 * 3.0);
}

TEST_F(GameViewPictures, TheTitleAndAStageOfEachWorldInItsOwnLook) {
  std::vector<std::vector<std::uint8_t>> pictures;
  pictures.push_back(Shot("World00.png"));
  for (int world = 1; world <= 12; ++world) {
    SCOPED_TRACE(world);
    // The last stage: the world's mechanics together, toppings of every kind on its belts.
    ASSERT_TRUE(game_view_test::EnterGameView(game, world, 12));
    game.StepSeconds(1.0);
    ASSERT_TRUE(GameInput::LayDeveloperSolution());
    ASSERT_TRUE(GameplayManager::StartSimulation());
    game.StepSeconds(4.0);
    pictures.push_back(Shot(fmt::format("World{:02}.png", world)));
    GameplayManager::StopSimulation(false);
    game.StepSeconds(0.5);
  }
  for (std::size_t a = 0; a < pictures.size(); ++a) {
    for (std::size_t b = a + 1; b < pictures.size(); ++b) {
      EXPECT_GE(Difference(pictures[a], pictures[b]), 4.0) << "worlds " << a << " and " << b << " look alike";
    }
  }
}

TEST_F(GameViewPictures, TheTitleATutorialLineAndThePauseMenuInFrench) {
  ASSERT_TRUE(engine::Localization::SetCurrentLanguage("French"));
  game.StepSeconds(1.0);
  Shot("title_fr.png");

  ViewManager::instance()->GoToView(View::WorldSelect);
  auto* worldSelect = dynamic_cast<WorldSelectionManager*>(ViewManager::instance()->Controller(View::WorldSelect));
  ASSERT_NE(worldSelect, nullptr);
  ASSERT_TRUE(game.StepUntil([&] { return !worldSelect->viewTransitioning() && !worldSelect->loadingWorld(); }));
  game.StepSeconds(1.0);
  Shot("world_select_fr.png");

  ASSERT_TRUE(game_view_test::EnterGameView(game, 1, 2));
  ASSERT_TRUE(game.StepUntil([] {
    const NarrativeBase* shown = NarrativeManager::currentNarrative();
    return shown && shown->displayController && !shown->isTypingOut();
  }, 60 * 20)) << "no guidance line on the frosting stage";
  game.StepSeconds(0.5);
  Shot("tutorial_fr.png");

  EventBus::EventManager::SendEvent(EvMainMenuRequest(false));
  game.StepSeconds(0.8);
  auto* menu = engine::SceneManager::FindFirstObjectOfType<GameMenuController>(true);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isOpen());
  Shot("pause_menu_fr.png");
  EXPECT_EQ(engine::Localization::CurrentLanguage(), "French");
}

}  // namespace
