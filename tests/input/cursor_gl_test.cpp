// The board cursor drawn by the GL backend on the offscreen driver: the
// template over a plain board, in the look's normal colours and then in the
// error colours over a fixed piece. The screenshot is kept in the build's
// artefacts folder (or GLAZEWORKS_SCREENSHOT_DIR) for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "input/board_input_seams.h"
#include "input/cursor_manager.h"
#include "input/cursor_template.h"
#include "tests/input/board_input_fakes.h"

namespace GameInput::input_test {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

class CursorGlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
  void SetUp() override {
    window = engine::Window::Open(engine, {"cursor", kWidth, kHeight, false, false});
    ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
    engine::GameObject& eye = scene.CreateGameObject("Main Camera");
    eye.transform().localPosition = {0, 0, -9};
    camera = &eye.AddComponent<engine::Camera>();
    camera->backgroundColor = engine::Color(0, 0, 0, 1);
  }
  void TearDown() override {
    InputSeams::ResetForTests();
    window.reset();
  }
  // The colour under a stage-space point.
  std::array<int, 3> PixelAt(glm::vec3 world) {
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba));
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    const std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  void Shot(const std::string& name) {
    const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
    std::filesystem::path dir = folder ? std::filesystem::path(folder) : std::filesystem::path(GLAZE_TEST_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(window->Screenshot((dir / name).string())) << name;
  }

  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("CursorGl");
  std::unique_ptr<engine::Window> window;
  engine::Camera* camera = nullptr;
  std::vector<std::string> calls;
};

TEST_F(CursorGlTest, TheCursorShowsOnItsCellInTheLooksColoursAndTurnsRedOverAFixedPiece) {
  auto gameplay = std::make_shared<FakeGameplay>(calls);
  gameplay->stage = std::make_shared<FakeStage>(calls, "-----\n-----\n--1--\n-----\n-----\n");
  InputSeams::SetGameplay(gameplay);
  auto look = std::make_shared<FakeWorldLook>();
  const CursorColorSet normal{{engine::Color(0.2f, 0.5f, 1, 1), engine::Color(0, 0, 0, 1)},
                              {engine::Color(0.9f, 0.9f, 0.9f, 1), engine::Color(0, 0, 0, 1)},
                              {engine::Color(0.5f, 0.5f, 0.55f, 1), engine::Color(0, 0, 0, 1)},
                              {engine::Color(0.3f, 0.3f, 0.3f, 1), engine::Color(0, 0, 0, 1)},
                              {engine::Color(1, 1, 0.3f, 1), engine::Color(0.2f, 0.2f, 0, 1)}};
  CursorColorSet error = normal;
  error.selection = {engine::Color(1, 0.15f, 0.1f, 1), engine::Color(0.3f, 0, 0, 1)};
  error.belt = {engine::Color(1, 0.2f, 0.2f, 1), engine::Color(0.2f, 0, 0, 1)};
  look->colors = {normal, error};
  InputSeams::SetWorldLook(look);

  // A grey board under the cursor.
  engine::GameObject& floor = scene.CreateGameObject("Floor");
  auto material = engine::Material::Create("Glaze/Lit", "Floor");
  material->SetColorValue(engine::Color(0.25f, 0.22f, 0.3f, 1));
  engine::MeshBuilder quad;
  quad.AddQuad(0, {5, 5});
  floor.AddComponent<engine::MeshRenderer>(quad.Build("Floor"), std::vector<std::shared_ptr<engine::Material>>{material});

  CursorTemplate::Register();
  engine::GameObject& root = engine::Instantiate(*engine::Templates::Find(CursorTemplate::Name));
  CursorManager& cursor = *root.GetComponent<CursorManager>();
  cursor.SetCursorVisibility(true);
  cursor.MoveAndFaceCursor({1, 1}, Orientation::Right);
  engine.StepFrame(1.0 / 60.0);
  Shot("cursor_normal.png");
  // The cell (1, 1) of the 5 x 5 board is centred on stage-space (-1, -1).
  // Beside the bed and the arrow, inside the frame: the selection highlight.
  const auto highlight = PixelAt({-0.7f, -0.7f, -0.13f});
  EXPECT_GT(highlight[0], 120) << "the selection's yellow";
  EXPECT_GT(highlight[1], 120);

  cursor.MoveAndFaceCursor({2, 2}, Orientation::Up);  // the wall
  engine.StepFrame(1.0 / 60.0);
  Shot("cursor_error.png");
  const auto red = PixelAt({0.3f, 0.3f, -0.13f});
  EXPECT_GT(red[0], 120) << "the error red";
  EXPECT_LT(red[1], 90);
}

}  // namespace
}  // namespace GameInput::input_test
