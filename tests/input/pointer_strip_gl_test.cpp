// The pointer strip in the Game view of the 540 x 960 phone window, drawn by
// the GL backend on the offscreen driver, at the standard and the large
// interface size. The pictures go to GLAZEWORKS_SCREENSHOT_DIR when it is set
// (else the build's artefacts folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/tween/tween.h"
#include "engine/window/window.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/board_input_seams.h"
#include "input/input_action_id.h"
#include "input/mouse_controls_controller.h"
#include "input/pointer_strip_builder.h"
#include "platform/phone_build.h"
#include "save/player_prefs_wrapper.h"
#include "settings/settings_manager.h"
#include "tests/input/board_input_fakes.h"
#include "tests/support/window_pixels.h"

namespace GameInput::input_test {
namespace {

// Builds the strip on a fake stage in a real window, sends the view and settings events that show
// and resize it, and reads single pixels back to see where the buttons landed. Probe points are
// worked out from the slot number, the interface scale and the window's pixels per canvas unit, so
// they depend on the strip's spacing and edge distance. A pixel counts as button face, icon or sky
// by the sum of its channels. Frames have to run after each event before a probe, because the
// strip moves over time.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

class PointerStripGlTest : public ::testing::Test {
 protected:
  // The last argument, 0, keeps a driver already chosen in the environment. It is set before the
  // first SetUp opens a window.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
  // The set-up is here and not in a constructor because ASSERT macros return from the function; a
  // failure here skips the test body, while TearDown still runs.
  void SetUp() override {
    // A stored interface size would shift the slots, so the stored values are cleared first and
    // the settings cache after them.
    KWB::PlayerPrefsWrapper::ResetForTests();
    SettingsManager::ResetForTests();
    KWB::SetPhoneBuildForTests(true);
    window = engine::Window::Open(engine, {"strip", kWidth, kHeight, false, false});
    ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
    ui = std::make_unique<engine::gl::GlUiRenderer>(engine, window->renderer());
    ASSERT_TRUE(ui->ok());
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.transform().localPosition = {0, 0, -18};
    cameraObject.AddComponent<engine::Camera>().backgroundColor = engine::Color(0.55f, 0.75f, 1.0f, 1);
    gameplay->stage = std::make_shared<FakeStage>(log, "----\n'--\"\n", "_strip");
    // With both moves available the strip has five slots filled, redo being the last.
    gameplay->stage->canUndo = true;
    gameplay->stage->canRedo = true;
    InputSeams::SetGameplay(gameplay);
  }
  void TearDown() override {
    engine::Tweens::KillAll();
    InputSeams::ResetForTests();
    KWB::SetPhoneBuildForTests(std::nullopt);
    KWB::PlayerPrefsWrapper::ResetForTests();
    SettingsManager::ResetForTests();
    // The UI renderer was built on the window's renderer, so it goes before the window.
    ui.reset();
    window.reset();
  }
  testing_support::WindowPixel At(int x, int yFromTop) { return testing_support::PixelAt(*window, x, yFromTop); }
  void Run(double seconds) { testing_support::RunFrames(engine, seconds); }
  std::filesystem::path Shot(const std::string& name) {
    const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
    const std::filesystem::path dir = folder ? std::filesystem::path(folder) : std::filesystem::path(GLAZE_TEST_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    return dir / name;
  }

  engine::Engine engine;
  // Members are built in the order declared: the engine before the scene, and the log before the
  // gameplay fake that is given it.
  engine::Scene& scene = engine::SceneManager::CreateScene("StripGl");
  engine::InputSystem inputSystem{GameActionTable()};
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::gl::GlUiRenderer> ui;
  std::vector<std::string> log;
  std::shared_ptr<FakeGameplay> gameplay = std::make_shared<FakeGameplay>(log);
};

// Window pixels per canvas unit: the 1080 x 1920 canvas in a 540 x 960 window.
constexpr float kPixelsPerUnit = 0.5f;

TEST_F(PointerStripGlTest, TheStripSlidesInDownTheRightEdgeAtItsSize) {
  MouseControlsController& strip = PointerStrip::AddPointerStrip(scene);
  engine.StepFrame();
  // Taken before the strip slides in, at (510, 80): 20 pixels right of and below the menu button's
  // centre at (490, 60). The same point is compared again once the button should cover it.
  const testing_support::WindowPixel skyAtMenu = At(kWidth - 50 + 20, 60 + 20);
  EventBus::EventManager::SendEvent(EvViewChanged(View::Game));
  Run(0.6);
  EXPECT_TRUE(window->Screenshot(Shot("pointer_strip_standard.png").string()));
  ASSERT_TRUE(strip.IsShown(strip.undoButton));

  // Slot i sits SPACING × i below the top, 100 units in from the right edge;
  // the face is light, the icon dark.
  const auto centre = [](float scale, int slot) {
    // At scale 1 slot 5 is at (540 - 50, 300) = (490, 300); at 1.3 it is at (540 - 65, 390) =
    // (475, 390).
    return glm::ivec2(kWidth - static_cast<int>(100 * scale * kPixelsPerUnit),
                      static_cast<int>(120 * scale * slot * kPixelsPerUnit));
  };
  for (int slot = 1; slot <= 5; ++slot) {
    const glm::ivec2 c = centre(1.0f, slot);
    // Off the centre on both axes, so the probe lands on the face beside the icon.
    const testing_support::WindowPixel face = At(c.x + 19, c.y + 19);
    // The sky behind sums to about 586 (140 + 191 + 255), so a limit of 700 tells a light face
    // from an empty slot.
    EXPECT_GT(face.sum(), 700) << "slot " << slot;
  }
  const testing_support::WindowPixel menuBar = At(centre(1.0f, 1).x, centre(1.0f, 1).y);
  EXPECT_LT(menuBar.sum(), 300) << "the menu icon's middle bar";
  EXPECT_NE(At(kWidth - 50 + 20, 60 + 20).sum(), skyAtMenu.sum());

  // The large interface: 1.3 times the spacing, the place and the size.
  KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_UI_SIZE, 1);
  // Settings are read through a cache, so it is dropped after the write and before the event;
  // otherwise the strip could be laid out with the old size.
  SettingsManager::ResetForTests();
  EventBus::EventManager::SendEvent(EvSettingsUpdated(SettingType::UIScale));
  Run(0.2);
  EXPECT_TRUE(window->Screenshot(Shot("pointer_strip_large.png").string()));
  for (int slot = 1; slot <= 5; ++slot) {
    const glm::ivec2 c = centre(1.3f, slot);
    // The probe offset grows with the buttons, 20 × 1.3 = 26 pixels, to stay on the face and off
    // the larger icon.
    EXPECT_GT(At(c.x + 26, c.y + 26).sum(), 700) << "slot " << slot;
  }
  const glm::ivec2 redo = centre(1.3f, 5);
  // At (475, 440), between slot 5's centre at 390 and 468, where a sixth slot would be centred.
  const testing_support::WindowPixel belowRedo = At(redo.x, redo.y + 50);
  EXPECT_LT(belowRedo.sum(), 700) << "nothing below the last button";
}

}  // namespace
}  // namespace GameInput::input_test
