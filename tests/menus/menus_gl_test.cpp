// Menus in the 540 x 960 phone window, drawn by the GL backend on the
// offscreen driver: a two-entry menu over the scrim (the list faded in, the
// clouds behind it, the scene under the game's scrim dimmed), and the
// controls screen scrolled, its rows clipped to the list's viewport. The
// pictures go to GLAZEWORKS_SCREENSHOT_DIR when it is set (else a temporary
// folder).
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
#include "engine/localization/localization.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/window/window.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "menus/dialogs.h"
#include "menus/game_menu_controls_controller.h"
#include "menus/menu_builders.h"
#include "menus/menu_services.h"
#include "presentation/scrim_controller.h"
#include "scenes/menu_parts.h"
#include "scenes/scene_parts.h"
#include "tests/support/temp_dir.h"

namespace menus_test {
namespace {

using engine::GameObject;

// Used both to open the window and to check the size of the frame read back, so pixel positions in
// the tests hold for this size only.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Pixel {
  int r, g, b;
};

class PlainMenu : public MenuControllerBase {};

class MenusGlTest : public ::testing::Test {
 protected:
  // Runs once, before the first window is opened. A driver already set in the environment is kept.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
  // The window comes first because the UI renderer is built on the window's renderer. If either
  // assert fails, gtest skips the test body and goes on to TearDown, where resetting an empty
  // pointer does nothing.
  void SetUp() override {
    window = engine::Window::Open(engine, {"menus", kWidth, kHeight, false, false});
    ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
    ui = std::make_unique<engine::gl::GlUiRenderer>(engine, window->renderer());
    ASSERT_TRUE(ui->ok());
    GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.transform().localPosition = {0, 0, -18};
    cameraObject.AddComponent<engine::Camera>().backgroundColor = engine::Color(0.55f, 0.75f, 1.0f, 1);
    GameInput::InputManager::instance();
  }
  void TearDown() override {
    MenuServices::ResetForTests();
    GameInput::InputManager::ResetForTests();
    // The UI renderer was built on the window's renderer, so it has to go before the window does.
    ui.reset();
    window.reset();
  }
  // Reads the whole frame back and picks one pixel, four bytes each, with rows counted from the
  // top: At(20, 100) starts at byte (100 * 540 + 20) * 4 = 216080. A frame of another size gives
  // black, so the index cannot run past the buffer.
  Pixel At(int x, int yFromTop) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba));
    if (w != kWidth || h != kHeight) return {0, 0, 0};
    std::size_t i = (static_cast<std::size_t>(yFromTop) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // Steps at 60 frames a second. The small margin absorbs the rounding error that builds up in t:
  // 0.6 seconds is 36 steps, and a sum ending just under 0.6 would otherwise add a 37th.
  void Run(double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) engine.StepFrame(1.0 / 60.0);
  }

  // Declared first, so it is built before the scene and the input system and destroyed after every
  // other member here.
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("MenusGl");
  engine::InputSystem inputSystem{GameInput::GameActionTable()};
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::gl::GlUiRenderer> ui;
  testing_support::TempDir shots;
};

TEST_F(MenusGlTest, ATwoEntryMenuFadesInOverCloudsAndTheDimmedScene) {
  engine::Localization::LoadTerms();
  UiRandom::Seed(3);
  GameScenes::ScenePlatformObjects(scene);
  // The scene under the menu: a band of warm colour across the play screen.
  engine::RectTransform& play = GameScenes::AddScreenCanvas(scene, "Play UI");
  GameObject& band = engine::CreateUiObject("Band", play);
  band.GetComponent<engine::RectTransform>()->SetSizeDelta({1080, 260});
  // Places the band under the pixel sampled below. At two canvas units to a pixel, 760 units above
  // the middle is 380 pixels, which is row 100 in a window whose middle is row 480.
  band.GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 760});
  band.AddComponent<engine::Image>().SetColor({1.0f, 0.8f, 0.4f, 1});

  engine::RectTransform& scrimCanvas = GameScenes::AddScreenCanvas(scene, "Scrim Canvas");
  scrimCanvas.gameObject().GetComponent<engine::Canvas>()->sortingOrder = 50;
  // The canvas stays inactive until the controller has its image, so the controller is never
  // active with scrimImage unset.
  scrimCanvas.gameObject().SetActive(false);
  GameObject& scrimObject = engine::CreateUiObject("Scrim", scrimCanvas);
  auto& scrimRect = *scrimObject.GetComponent<engine::RectTransform>();
  // Anchors in opposite corners and a zero size delta stretch the scrim over its whole canvas.
  scrimRect.SetAnchors({0, 0}, {1, 1});
  scrimRect.SetSizeDelta({0, 0});
  engine::Image& scrimImage = scrimObject.AddComponent<engine::Image>();
  scrimImage.material = std::make_shared<engine::UiMaterial>("UI/Scrim");
  scrimImage.SetEnabled(false);
  ScrimController& scrim = scrimCanvas.gameObject().AddComponent<ScrimController>();
  scrim.scrimImage = &scrimImage;
  scrimCanvas.gameObject().SetActive(true);

  engine::RectTransform& canvas = MenuBuilders::AddOrientationCanvas(scene, "Menus", MenuBuilders::kMenuCanvasOrder);
  auto& portrait = *canvas.transform().Find("Portrait")->gameObject().GetComponent<engine::RectTransform>();
  PlainMenu& menu = MenuBuilders::AddMenu<PlainMenu>(portrait, "Menu");
  MenuBuilders::AddMenuEntry(menu, "UI/Menu/Resume");
  MenuBuilders::AddMenuEntry(menu, "UI/Menu/Options");

  // Draws the scene once with the menu closed, to give the brightness that the dimmed frame is
  // compared with.
  engine.StepFrame();
  const Pixel bandBefore = At(20, 100);
  menu.ShowPopup();
  // Long enough for the fade to finish: the alpha is expected to be exactly 1 afterwards, not
  // merely close to it.
  Run(0.6);
  const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
  std::filesystem::path dir = folder ? std::filesystem::path(folder) : shots.path();
  EXPECT_TRUE(window->Screenshot((dir / "menu_over_scrim.png").string()));

  EXPECT_FLOAT_EQ(menu.canvasGroup->alpha, 1.0f);
  EXPECT_EQ(scrim.uses(), 1);
  const Pixel bandDimmed = At(20, 100);
  // Compares the sum of the three channels. The band's colour is 255, 204, 102, a sum of 561, so
  // the dimmed pixel must come out below 501. The margin keeps a slight change of shade from
  // passing as dimming.
  EXPECT_LT(bandDimmed.r + bandDimmed.g + bandDimmed.b, bandBefore.r + bandBefore.g + bandBefore.b - 60)
      << "the scene under the scrim is dimmed";
  // Samples x = 120 in the middle row, well to the left of the centre but still on the entry's
  // plate.
  const Pixel entry = At(kWidth / 2 - 150, kHeight / 2);
  EXPECT_GT(entry.r, 200) << "the first entry's plate, faded in";
  EXPECT_GT(entry.g, 200);
}

TEST_F(MenusGlTest, TheControlsScreenClipsItsScrolledRowsToTheViewport) {
  engine::Localization::LoadTerms();
  UiRandom::Seed(3);
  MenuServices::Hooks hooks;
  // Gives the clouds a fixed colour that the plate test below can tell from a row. The hooks are
  // installed before the screens are built, and TearDown removes them.
  hooks.cloudColor = [] { return engine::Color(0.9f, 0.6f, 0.7f, 1); };
  MenuServices::SetHooksForTests(std::move(hooks));
  GameScenes::ScenePlatformObjects(scene);
  engine::RectTransform& canvas = GameScenes::AddScreenCanvas(scene, "Menus");
  canvas.gameObject().GetComponent<engine::Canvas>()->sortingOrder = MenuBuilders::kMenuCanvasOrder;
  // The dialogs share the canvas with the controls screen, and the search below finds the
  // clear-save dialog among them.
  GameScenes::AddDialogs(canvas);
  GameMenuControlsController& controls = GameScenes::AddControlsScreen(canvas);
  engine.StepFrame();

  const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
  std::filesystem::path dir = folder ? std::filesystem::path(folder) : shots.path();
  auto* clearSave = engine::SceneManager::FindFirstObjectOfType<ClearSaveConfirmationController>();
  ASSERT_NE(clearSave, nullptr);
  clearSave->ShowPopup();
  Run(0.6);
  EXPECT_TRUE(window->Screenshot((dir / "clear_save_dialog.png").string()));
  // The dialog is closed and given time to fade, so it is not left in the controls picture.
  clearSave->ClosePopup();
  Run(0.6);

  controls.ShowPopup();
  Run(0.6);
  // The ninth row chosen with the navigation buttons scrolls the list by 220:
  // the second row now straddles the viewport's top edge, 125 pixels down.
  MenuButton& ninth = *controls._remapButtons[8]->gameObject().GetComponent<MenuButton>();
  // Asks for the selection directly, without a key press. The second argument marks it as made
  // with the navigation buttons, which is the case that scrolls the list.
  controls.RequestSelectButton(ninth, true);
  Run(0.1);
  EXPECT_TRUE(window->Screenshot((dir / "controls_screen.png").string()));
  // A plate is nearly white, so all three channels must be high. The cloud colour set above is
  // about 230, 153, 179: its red passes, but its green and blue do not.
  auto plate = [](Pixel p) { return p.r > 225 && p.g > 215 && p.b > 205; };
  // Rows 140 and 118 lie on either side of the edge at 125 and in the same column, so the same
  // list row is seen once inside the viewport and once where it must be cut off.
  EXPECT_TRUE(plate(At(440, 140))) << "the row's part inside the viewport";
  EXPECT_FALSE(plate(At(440, 118))) << "its part above the viewport is clipped";
  EXPECT_FALSE(plate(At(440, 60))) << "the first row, scrolled out, is not drawn";
}

}  // namespace
}  // namespace menus_test
