// A typed line in the text box under a board, in the 540 x 960 phone window,
// drawn by the GL backend on the offscreen driver: the narrative manager
// shows a stage tutorial from a guidance record, its line types out, and the
// finished box is read back. Screenshots go to the build's artefacts folder
// (or GLAZEWORKS_SCREENSHOT_DIR when it is set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input_system.h"
#include "engine/localization/localization.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/text/rich_text.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "gameplay/gameplay_manager.h"
#include "guidance/guidance_record.h"
#include "guidance/guidance_scene.h"
#include "guidance/guidance_services.h"
#include "guidance/narrative_display_controller.h"
#include "guidance/narrative_manager.h"
#include "guidance/stage_tutorial_base.h"
#include "guidance/type_out_text.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "scenes/scene_parts.h"

namespace guidance_test {
namespace {

// The window is opened at this size and Brightness checks the pixels read back against it, so the
// fixed sample points in the test hold only for 540 x 960.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

class ShotTutorial : public StageTutorialBase {
 public:
  // World 1, stage 1 has to agree with the current numbers the test sets, because a stage tutorial
  // shows only on its own stage.
  std::int32_t worldNumber() const override { return 1; }
  std::int32_t stageNumber() const override { return 1; }
  bool allowManualAdvancement() const override { return false; }

 protected:
  bool ShouldShowStageTutorial() override { return true; }
};

class GuidanceGlTest : public ::testing::Test {
 protected:
  // The final 0 keeps a driver already set in the environment, so a developer can run the test in
  // a visible window. It runs before any window is opened, when the driver is chosen.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
  void SetUp() override {
    // The order matters: the UI renderer is built on the window's renderer, so the window has to
    // exist and be checked first.
    window = engine::Window::Open(engine, {"guidance", kWidth, kHeight, false, false});
    ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
    ui = std::make_unique<engine::gl::GlUiRenderer>(engine, window->renderer());
    ASSERT_TRUE(ui->ok());
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    // Set back along z so that the board, which lies at z = 0, is in front of the camera. The pale
    // background is what the test samples as sky.
    cameraObject.transform().localPosition = {0, 0, -18};
    cameraObject.AddComponent<engine::Camera>().backgroundColor = engine::Color(0.98f, 0.78f, 0.72f, 1);
    GameInput::InputManager::instance();
    NarrativeRegistry::ClassInfo info;
    info.isTutorial = true;
    info.create = [](engine::GameObject& o, const GuidanceEntry&, std::string&) -> NarrativeBase* {
      return &o.AddComponent<ShotTutorial>();
    };
    NarrativeRegistry::Register("ShotTutorial", info);
  }
  // Undoes the process-wide state first, then releases the UI renderer before the window whose
  // renderer it uses.
  void TearDown() override {
    NarrativeRegistry::Unregister("ShotTutorial");
    GuidanceServices::ResetForTests();
    GameInput::InputManager::ResetForTests();
    GameplayManager::ResetForTests();
    ui.reset();
    window.reset();
  }
  void Run(double seconds) {
    // Steps fixed frames of 1/60 s, so the result doesn't depend on the machine's speed. The small
    // tolerance keeps rounding in the running sum from adding a frame: Run(0.5) gives 30 steps,
    // not 31.
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) engine.StepFrame(1.0 / 60.0);
  }
  // The folder is created when needed, so an override may name one that doesn't exist yet. A
  // failed write is reported under the picture's name and the test carries on.
  void Shot(const std::string& name) {
    const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
    std::filesystem::path dir = folder ? std::filesystem::path(folder) : std::filesystem::path(GLAZE_TEST_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(window->Screenshot((dir / name).string())) << name;
  }
  // Brightness of a pixel, rows counted from the top.
  int Brightness(int x, int yFromTop) {
    // Adds red, green and blue and ignores alpha, so the range is 0 to 765. Rows are stored one
    // after another at four bytes a pixel: (40, 760) starts at byte (760 * 540 + 40) * 4 =
    // 1641760. If the size read back differs, it returns -1 before indexing.
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba));
    if (w != kWidth || h != kHeight) return -1;
    std::size_t i = (static_cast<std::size_t>(yFromTop) * w + x) * 4;
    return rgba[i] + rgba[i + 1] + rgba[i + 2];
  }
  // A five-by-five board of rounded tiles standing in for the stage's board.
  void AddBoard() {
    // One mesh and one material are shared by all 25 cells.
    auto tile = engine::Meshes::RoundedBox({0.9f, 0.9f, 0.3f}, 0.12f);
    auto material = engine::Material::Create("Glaze/Unlit", "Board");
    material->SetColor("_Color", engine::Color(0.55f, 0.36f, 0.3f, 1));
    for (int x = 0; x < 5; ++x) {
      for (int y = 0; y < 5; ++y) {
        engine::GameObject& cell = scene.CreateGameObject("Cell");
        // Columns run from x = -2 to 2 and rows from y = -1 to 3, which puts the lower left cell
        // at (-2, -1, 0). The test gives that same point as the stage's origin cell, so the text
        // box is placed under this board; move both together.
        cell.transform().localPosition = {static_cast<float>(x) - 2.0f, static_cast<float>(y) - 1.0f, 0.0f};
        cell.AddComponent<engine::MeshRenderer>(tile, std::vector<std::shared_ptr<engine::Material>>{material});
      }
    }
  }

  // Declared first, so it is destroyed last, after the window and UI renderer that were created
  // with it.
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("GuidanceGl");
  engine::InputSystem inputSystem{GameInput::GameActionTable()};
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::gl::GlUiRenderer> ui;
};

TEST_F(GuidanceGlTest, ATypedLineUnderTheBoard) {
  // The term key must match the one in the record below. The text has no comma, which would split
  // it into another column.
  engine::Localization::LoadTermsFromText("Key,English\nShot/Line,Drag from the oven to the exit to lay a belt.\n");
  engine::Localization::SetCurrentLanguage("English");
  GuidanceServices::Hooks hooks;
  // These hooks stand in for the real view and stage, so the tutorial can show without a loaded
  // game scene. They must be in place before the first frames run.
  hooks.currentView = [] { return View::Game; };
  hooks.currentStage = [] {
    GuidanceServices::StageFacts facts;
    facts.originCellPosition = {-2.0f, -1.0f, 0.0f};
    return std::optional<GuidanceServices::StageFacts>(facts);
  };
  GuidanceServices::SetHooks(std::move(hooks));
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(1);
  GameScenes::ScenePlatformObjects(scene);
  AddBoard();
  const GuidanceRecord record = GuidanceRecordLoader::Parse(nlohmann::json::parse(R"({"narratives": [
    {"id": "shot", "class": "ShotTutorial", "priorityBucket": 100,
     "segments": {"Default": [{"term": "Shot/Line"}]}}]})"));
  // Checked before building, so a record that didn't parse fails here and not as an empty text
  // box.
  ASSERT_TRUE(record.errors.empty());
  GuidanceScene::Built built = GuidanceScene::Build(scene, record);
  NarrativeDisplayController& display = *built.gameTextBox->GetComponent<NarrativeDisplayController>();

  // Half a second is long enough for the box to appear but too short for the 45 characters to
  // finish, so the first picture catches the line half typed. The further three seconds cover the
  // rest of it.
  Run(0.5);
  ASSERT_TRUE(NarrativeManager::narrativeShowing());
  EXPECT_TRUE(display.isTypingOut());
  Shot("guidance_text_box_typing.png");
  Run(3.0);
  EXPECT_FALSE(display.isTypingOut());
  Shot("guidance_text_box.png");
  EXPECT_EQ(display.typeOutText->text()->text(), "Drag from the oven to the exit to lay a belt.");
  // The box's dark plate stands in the lower part of the window, below the board.
  EXPECT_LT(Brightness(40, 760), 200) << "the plate";
  // The camera's background comes to about 632 out of 765 (0.98 + 0.78 + 0.72, times 255), well
  // over the limit of 500, while a sample on the board or the dark plate would fall below it.
  EXPECT_GT(Brightness(40, 80), 500) << "the sky above the board";
}

}  // namespace
}  // namespace guidance_test
