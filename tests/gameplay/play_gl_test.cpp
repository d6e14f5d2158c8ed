// A run in the game scene drawn by the GL backend on the offscreen driver, at
// the phone's portrait size: frosted donuts caught between two cells in the
// middle of a move, then the belt before the wall flashing after the jam. The
// frames are kept in the build's artefacts folder (or GLAZEWORKS_SCREENSHOT_DIR)
// for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/window/window.h"
#include "gameplay/donut_manager.h"
#include "gameplay/offending_point_manager.h"
#include "presentation/donut_view.h"
#include "tests/gameplay/play_fixture.h"

namespace play_test {
namespace {

// A line under a frosting station into a wall before the exit, the oven and
// the exit in the wall ring as on the shipped stages: the donuts are frosted
// on their way and the first one jams at the wall.
const std::string kFrostJam = "WinOrder: 3; Frosting\n-------\n--s----\n'----1\"\n-------\n";
const std::string kFrostJamLayout = "-------\n-------\n'IIII1\"\n-------\n";

class PlayGl : public PlayTest {};

TEST_F(PlayGl, DonutsBetweenCellsWithTheirToppingsThenAFlashingJam) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::unique_ptr<engine::Window> window = engine::Window::Open(game.engine, {"run", 540, 960, false, false});
  ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
  auto ui = std::make_unique<engine::gl::GlUiRenderer>(game.engine, window->renderer());
  ASSERT_TRUE(ui->ok());
  game.WriteCatalogue({{{"_frost_jam", kFrostJam}}});
  Boot();
  Enter(1, 1);
  Lay(kFrostJamLayout);
  game.StepSeconds(1.0);

  const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
  const std::filesystem::path dir = folder ? std::filesystem::path(folder) : std::filesystem::path(GLAZE_TEST_ARTEFACT_DIR);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(window->Screenshot((dir / "run_editing.png").string()));

  ASSERT_TRUE(GameplayManager::StartSimulation());
  // Halfway through the move after the fourth step.
  ASSERT_TRUE(game.StepUntil([&] { return simulation().StepNumber() >= 4; }));
  game.StepFrames(6);
  ASSERT_EQ(simulation().StepNumber(), 4);
  int frosted = 0;
  for (const auto& donut : simulation().donuts()) {
    const DonutView* view = stage().donutManager()->ViewOf(donut->ID());
    ASSERT_NE(view, nullptr);
    frosted += view->_frostingView && view->_frostingView->activeSelf();
  }
  EXPECT_GT(frosted, 0);
  EXPECT_TRUE(window->Screenshot((dir / "run_mid_move.png").string()));

  ASSERT_TRUE(StepUntilResult());
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::Jammed);
  game.StepSeconds(0.3);
  EXPECT_TRUE(OffendingPointManager::IsOffendingPoint({4, 1}));
  EXPECT_TRUE(window->Screenshot((dir / "run_jammed.png").string()));
  ui.reset();
  window.reset();
}

}  // namespace
}  // namespace play_test
