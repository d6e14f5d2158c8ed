// The scrim and the backdrop drawn by the GL backend on the offscreen driver,
// through the game's own components: the scrim at full strength over a known
// frame and gone again, and the gradient quad's top and bottom rows against
// the look's colours before and after a world change. Screenshots go to
// GLAZEWORKS_SCREENSHOT_DIR when it is set (else a temporary folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/window/window.h"
#include "events/event_manager.h"
#include "presentation/background_manager.h"
#include "presentation/environment_particle_manager.h"
#include "presentation/scrim_controller.h"
#include "engine/render/timeline.h"
#include "scenes/presentation_parts.h"
#include "scenes/scene_parts.h"
#include "tests/presentation/test_looks.h"
#include "tests/support/temp_dir.h"

namespace presentation_test {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;

// The probes below are given in framebuffer pixels of this size, so changing either constant moves
// what they hit.
constexpr int kWidth = 270;
constexpr int kHeight = 480;

struct Pixel {
  int r, g, b;
};

class PresentationGlTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already set in the environment. This has to happen before
  // SetUp opens the first window.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

  // The UI renderer is built on the window's renderer, so the window must exist first. A failed
  // assertion here skips the test body, but TearDown still runs, and there resetting an empty
  // pointer does nothing.
  void SetUp() override {
    engine::QualitySettings::Reset();
    window = engine::Window::Open(engine, {"presentation", kWidth, kHeight, false, false});
    ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
    ui = std::make_unique<engine::gl::GlUiRenderer>(engine, window->renderer());
    ASSERT_TRUE(ui->ok());
    cameraObject = &scene.CreateGameObject("Main Camera");
    cameraObject->transform().localPosition = {0, 0, -18};
    camera = &cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = 40;
    camera->backgroundColor = Color(0, 0, 0, 1);
  }
  // Reverse order of SetUp: the UI renderer goes while the window's renderer it was built on is
  // still alive.
  void TearDown() override {
    ui.reset();
    window.reset();
    engine::QualitySettings::Reset();
  }

  // ReadPixels gives four bytes per pixel with the top row first, so the row is flipped: At(20,
  // 20) reads row 480 - 1 - 20 = 459, byte (459 * 270 + 20) * 4 = 495800. An unexpected size
  // yields black instead of an index outside the buffer.
  Pixel At(int x, int yFromBottom) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba));
    if (w != kWidth || h != kHeight) return {0, 0, 0};
    std::size_t i = (static_cast<std::size_t>(h - 1 - yFromBottom) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }

  void Shot(const std::string& name) {
    const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR");
    std::filesystem::path dir = folder ? std::filesystem::path(folder) : shots.path();
    EXPECT_TRUE(window->Screenshot((dir / name).string())) << name;
  }

  // The 1e-9 keeps rounding in the summed steps from adding a frame: 0.4 seconds is 24 frames, not
  // 25.
  void Run(double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) engine.StepFrame(1.0 / 60.0);
  }

  engine::RectTransform& Canvas(const char* name, int order) {
    GameObject& go = scene.CreateGameObject(name);
    auto& r = go.AddComponent<engine::RectTransform>();
    go.AddComponent<engine::Canvas>().sortingOrder = order;
    return r;
  }
  // Anchors on opposite corners with a zero size delta make the rectangle match its parent at
  // whatever size that has.
  static engine::RectTransform& FullScreen(GameObject& go) {
    auto& rect = *go.GetComponent<engine::RectTransform>();
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    return rect;
  }

  // Members are built in this order and destroyed in reverse, so the engine exists before the
  // scene is created and outlives the window and the UI renderer.
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("PresentationGl");
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::gl::GlUiRenderer> ui;
  GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
  testing_support::TempDir shots;
  TestLooks looks;
};

// The expected values are the frame times 0.4 times the tint. The panel is 0.8 * 255 = 204, which
// gives 204 * 0.4 = 82 in red and blue and half of that, 41, in green. The white bar gives 255 *
// 0.4 = 102 in red.
TEST_F(PresentationGlTest, TheScrimDimsAndTintsTheFrameAtFullStrengthAndLeavesNoTrace) {
  looks[0].scrimColor = Color(1.0f, 0.5f, 1.0f, 0.04f);
  // The known frame: a grey panel with a white bar.
  engine::RectTransform& play = Canvas("Play UI", 0);
  FullScreen(engine::CreateUiObject("Panel", play)).gameObject().AddComponent<engine::Image>().SetColor({0.8f, 0.8f, 0.8f, 1});
  auto& bar = engine::CreateUiObject("Bar", play);
  bar.GetComponent<engine::RectTransform>()->SetSizeDelta({200, 40});
  bar.AddComponent<engine::Image>().SetColor({1, 1, 1, 1});

  engine::RectTransform& scrimCanvas = Canvas("Scrim Canvas", 10);
  // The canvas stays inactive until scrimImage is assigned, so the controller never becomes active
  // without its image.
  scrimCanvas.gameObject().SetActive(false);
  engine::Image& image = FullScreen(engine::CreateUiObject("Scrim", scrimCanvas)).gameObject().AddComponent<engine::Image>();
  image.SetEnabled(false);
  auto& scrim = scrimCanvas.gameObject().AddComponent<ScrimController>();
  scrim.scrimImage = Ref<engine::Image>(&image);
  scrimCanvas.gameObject().SetActive(true);

  engine.StepFrame();
  // This point near the lower left corner lies on the panel, clear of the centred bar.
  Pixel before = At(20, 20);
  EXPECT_NEAR(before.r, 204, 2);

  scrim.SetScrimActive(true);
  Run(0.4);
  Pixel dimmed = At(20, 20);
  EXPECT_NEAR(dimmed.r, 82, 3);
  EXPECT_NEAR(dimmed.g, 41, 3);
  EXPECT_NEAR(dimmed.b, 82, 3);
  Pixel barDimmed = At(kWidth / 2, kHeight / 2);
  EXPECT_NEAR(barDimmed.r, 102, 3);
  Shot("scrim_shown.png");

  scrim.SetScrimActive(false);
  Run(0.4);
  Pixel after = At(20, 20);
  // The tint halves green alone, so a leftover of it would show as green falling below red and
  // blue.
  EXPECT_NEAR(after.r, 204, 2);
  EXPECT_NEAR(after.g, 204, 2);
  EXPECT_NEAR(after.b, 204, 2);
  Shot("scrim_hidden.png");
}

// Pure red over pure blue makes a flipped gradient fail at once. Reading the outermost rows also
// proves the quad reaches the edges of the view.
TEST_F(PresentationGlTest, TheGradientQuadFillsTheViewWithTheLooksColoursBeforeAndAfterAWorldChange) {
  looks[0].colorBackgroundGradientTop = Color(1, 0, 0, 1);
  looks[0].colorBackgroundGradientBottom = Color(0, 0, 1, 1);
  looks[0].particleType = ParticleType::TwilightStars;
  looks[1].colorBackgroundGradientTop = Color::FromBytes(40, 200, 120);
  looks[1].colorBackgroundGradientBottom = Color::FromBytes(250, 220, 90);
  looks[1].particleType = ParticleType::AutumnLeaves;

  GameObject& quadObject = scene.CreateGameObject("Gradient", &cameraObject->transform(), false);
  // At distance 40 a 40 degree view is 2 * 40 * tan(20°), about 29 units high. The 1 by 1 quad
  // therefore covers the rows read below only if the background component enlarges it.
  quadObject.transform().localPosition = {0, 0, 40};
  auto& quad = quadObject.AddComponent<engine::MeshRenderer>(engine::Meshes::Quad({1, 1}),
                                                            std::vector{engine::Material::Create("Glaze/Gradient")});
  quad.castShadows = false;
  auto& background = quadObject.AddComponent<BackgroundManager>();
  background._backgroundRenderer = Ref<engine::Renderer>(&quad);
  quadObject.SetActive(true);

  // Ambient particles in front of the gradient, for the person looking at the pictures.
  GameObject& environment = scene.CreateGameObject("Environment", nullptr, false);
  environment.transform().localPosition = {0, 0, 10};
  GameObject& container = scene.CreateGameObject("Particles", &environment.transform());
  // Builds one particle system that does not start by itself, leaving the choice of kind to the
  // manager. The fixed seed keeps the pictures repeatable, and the 30 second lifetime outlasts the
  // roughly 12 seconds the test covers.
  auto kind = [&](const char* name, Color color, float size) -> engine::ParticleSystem& {
    auto& ps = scene.CreateGameObject(name, &container.transform()).AddComponent<engine::ParticleSystem>();
    ps.main.playOnAwake = false;
    ps.main.startColor = color;
    ps.main.startSize = size;
    ps.main.startLifetime = 30.0f;
    ps.main.startSpeed = 0.0f;
    ps.main.startVelocity = {0.3f, -0.5f, 0};
    ps.emission.rateOverTime = 4.0f;
    ps.shape.shapeType = engine::ParticleSystemShapeType::Rectangle;
    ps.shape.scale = {10, 10, 1};
    ps.randomSeed = 7;
    ps.material = engine::Material::Create("Glaze/Unlit");
    return ps;
  };
  auto& manager = environment.AddComponent<EnvironmentParticleManager>();
  manager._particleContainer = Ref<GameObject>(&container);
  manager._twilightStarsParticles = Ref<engine::ParticleSystem>(&kind("Stars", Color(1, 1, 0.8f, 1), 0.3f));
  manager._autumnLeavesParticles = Ref<engine::ParticleSystem>(&kind("Leaves", Color(0.9f, 0.45f, 0.1f, 1), 0.6f));
  environment.SetActive(true);
  // Ten seconds at 4 particles a second put about 40 stars in the first picture, which would
  // otherwise be nearly empty.
  manager._twilightStarsParticles->Simulate(10.0f);

  engine.StepFrames(2);
  Pixel top = At(kWidth / 2, kHeight - 1), bottom = At(kWidth / 2, 0);
  EXPECT_GT(top.r, 245);
  EXPECT_LT(top.b, 10);
  EXPECT_LT(bottom.r, 10);
  EXPECT_GT(bottom.b, 245);
  Shot("backdrop_world0.png");

  // The components are already active when the event is sent. The 2.2 seconds after it let a
  // gradual colour change finish before the rows are read again.
  EventBus::EventManager::SendEvent(EvWorldColorsSet(1));
  Run(2.2);
  top = At(kWidth / 2, kHeight - 1);
  bottom = At(kWidth / 2, 0);
  EXPECT_NEAR(top.r, 40, 4);
  EXPECT_NEAR(top.g, 200, 4);
  EXPECT_NEAR(top.b, 120, 4);
  EXPECT_NEAR(bottom.r, 250, 4);
  EXPECT_NEAR(bottom.g, 220, 4);
  EXPECT_NEAR(bottom.b, 90, 4);
  Shot("backdrop_world1.png");
}

// Registration comes first because the result of Find is dereferenced directly. The timeline must
// be playing straight after instantiation, with no call to start it, and must have stopped after
// 3.8 + 1.4 = 5.2 seconds.
TEST_F(PresentationGlTest, TheIntroDrawsItsSequenceOverTheScrim) {
  GameScenes::RegisterCinematicTemplates();
  // Laid out as the game's screen canvases are.
  engine::RectTransform& canvas = GameScenes::AddScreenCanvas(scene, "Cinematic Canvas");
  GameObject& intro = engine::Instantiate(*engine::Templates::Find(GameScenes::INTRO_CINEMATIC), &canvas.transform());
  auto* timeline = intro.GetComponent<engine::Timeline>();
  ASSERT_NE(timeline, nullptr);
  EXPECT_TRUE(timeline->isPlaying()) << "plays by itself";
  Run(3.8);
  // The donut sits in the middle: its frosting covers the centre's sides, its hole shows the sky.
  Pixel frosting = At(kWidth / 2 - 30, kHeight / 2);
  // Green separates the two probes: the sky in the hole is above 200, the frosting 30 pixels to
  // the left is below 180.
  Pixel hole = At(kWidth / 2, kHeight / 2);
  EXPECT_GT(hole.g, 200);
  EXPECT_GT(frosting.r, 200);
  EXPECT_LT(frosting.g, 180);
  Shot("intro.png");
  Run(1.4);
  EXPECT_FALSE(timeline->isPlaying());
}

}  // namespace
}  // namespace presentation_test
