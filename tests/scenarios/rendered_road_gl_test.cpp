// The first stage's road once more, drawn by the OpenGL backend on the
// offscreen driver in the phone's portrait window: screenshots at the title,
// in the Game view with the laid belts, mid-run and at the win popup, each
// checked for a drawn frame and, on the board, for the world's floor and belt
// colours at the projected centres of known cells. The pictures are kept in
// the build folder (scenario-screenshots/) for a person to look at. The
// renderer changes nothing the game does: the events and bytes are those of
// the headless run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/color.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/window/window.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "presentation/world_view_data.h"
#include "presentation/world_view_data_manager.h"
#include "tests/scenarios/first_stage_road.h"
#include "tests/support/window_pixels.h"

namespace scenarios {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

int Distance(const testing_support::WindowPixel& p, const engine::Color& c) {
  auto d = [](int have, float want) { return std::abs(have - static_cast<int>(want * 255.0f + 0.5f)); };
  return d(p.r, c.r) + d(p.g, c.g) + d(p.b, c.b);
}

class RenderedRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

  // The share of the picture that differs from its commonest colour.
  double DrawnShare() {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!window->renderer().ReadPixels(w, h, rgba) || w == 0 || h == 0) return 0.0;
    std::map<std::uint32_t, int> counts;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
      ++counts[(std::uint32_t(rgba[i]) << 16) | (std::uint32_t(rgba[i + 1]) << 8) | rgba[i + 2]];
    }
    int common = 0;
    for (const auto& [colour, n] : counts) common = std::max(common, n);
    return 1.0 - static_cast<double>(common) / (w * h);
  }

  // The pixel at the centre of a board cell of the stage being played.
  testing_support::WindowPixel CellPixel(ScenarioGame& s, int x, int y) {
    const glm::vec2 p = s.Finger().PointAt(x, y);
    return testing_support::PixelAt(*window, static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // A floor cell shows the world's floor colour rather than its belt colour; a belt cell the reverse.
  void ExpectBoardColours(ScenarioGame& s, const char* shot, std::initializer_list<GridCell> floor,
                          std::initializer_list<GridCell> belts) {
    const WorldViewData* look = WorldViewDataManager::GetWorldViewData(1);
    ASSERT_NE(look, nullptr);
    for (const GridCell& c : floor) {
      const auto p = CellPixel(s, c.x, c.y);
      EXPECT_LT(Distance(p, look->colorFloorGeneric), Distance(p, look->colorConveyorBelt))
          << shot << ": floor at (" << c.x << ", " << c.y << ") is " << p.r << " " << p.g << " " << p.b;
    }
    for (const GridCell& c : belts) {
      const auto p = CellPixel(s, c.x, c.y);
      EXPECT_LT(Distance(p, look->colorConveyorBelt), Distance(p, look->colorFloorGeneric))
          << shot << ": belt at (" << c.x << ", " << c.y << ") is " << p.r << " " << p.g << " " << p.b;
    }
  }

  void Shot(const std::string& name) {
    const std::filesystem::path dir(GLAZE_SCENARIO_SCREENSHOT_DIR);
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(window->Screenshot((dir / name).string())) << name;
    EXPECT_GT(DrawnShare(), 0.2) << name << " is blank";
  }

  // The test's own window, made after its game and gone before it.
  engine::Window* window = nullptr;
};

TEST_F(RenderedRoad, TheFirstStageDrawnFromTheTitleToTheWinPopup) {
  ScenarioGame s(kFirstStageContent);
  s.UseSharedDataFolder(true);
  std::unique_ptr<engine::Window> opened = engine::Window::Open(s.game.engine, {"Glazeworks", kWidth, kHeight, false, false});
  ASSERT_NE(opened, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
  window = opened.get();
  engine::gl::GlUiRenderer ui(s.game.engine, window->renderer());
  ASSERT_TRUE(ui.ok());

  RoadRecord record;
  PlayFirstStageRoad(s, RoadDevices::Touch, record, [&](RoadPoint point) {
    switch (point) {
      case RoadPoint::Title:
        Shot("1_title.png");
        break;
      case RoadPoint::BeltsLaid:
        Shot("2_belts_laid.png");
        ExpectBoardColours(s, "belts laid", {{0, 0}, {2, 4}, {4, 0}}, {{1, 2}, {2, 2}, {3, 2}});
        break;
      case RoadPoint::MidRun:
        Shot("3_mid_run.png");
        ExpectBoardColours(s, "mid-run", {{0, 0}, {2, 4}, {4, 0}}, {{3, 2}});
        break;
      case RoadPoint::WinPopup:
        Shot("4_win_popup.png");
        break;
    }
  });
  ASSERT_FALSE(HasFatalFailure());
  CheckFirstStageRecord(s, record);
  s.KeepAndCompareTrace("rendered_road", s.Trace(kRoadEvents));
}

}  // namespace
}  // namespace scenarios
