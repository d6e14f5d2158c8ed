// Objects drawn with the shared materials on a real GL frame (offscreen
// driver, no display) change colour when the world colours are set, with the
// shipped looks. The two frames are kept as PNG files for a person to look
// at: in GLAZEWORKS_SCREENSHOT_DIR when set, else in the build's artefacts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "presentation/material_manager.h"
#include "presentation/shared_materials.h"
#include "presentation/world_view_data_manager.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

struct Pixel {
  int r, g, b;
};

// Unlike the other GL fixture, this one uses the shipped looks and opens its window in the test
// body. The shared materials and the look data are static state, so they are reset both before and
// after a test to keep tests independent.
class SharedMaterialsGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
  SharedMaterialsGl() {
    SharedMaterials::ResetForTests();
    WorldViewDataManager::ResetForTests();
  }
  ~SharedMaterialsGl() override {
    // The window goes first, so its renderer is gone before the materials it drew are reset.
    window.reset();
    engine::QualitySettings::Reset();
    SharedMaterials::ResetForTests();
    WorldViewDataManager::ResetForTests();
  }

  // Rows arrive top first, so no flip is needed: At(79, 88) reads byte (88 * 320 + 79) * 4 =
  // 112956.
  Pixel At(int x, int yFromTop) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba));
    std::size_t i = (static_cast<std::size_t>(yFromTop) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  static std::filesystem::path ArtefactDir() {
    if (const char* folder = std::getenv("GLAZEWORKS_SCREENSHOT_DIR")) return folder;
    return GLAZE_TEST_ARTEFACT_DIR;
  }

  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Looks");
  std::unique_ptr<engine::Window> window;
};

TEST_F(SharedMaterialsGl, SharedMaterialObjectsTakeTheNewWorldsColours) {
  window = engine::Window::Open(engine, {"shared materials", kWidth, kHeight, false, false});
  ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
  engine::GameObject& cameraObject = scene.CreateGameObject("Camera");
  cameraObject.transform().localPosition = {0, 0, -10};
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.backgroundColor = engine::Color(0.1f, 0.1f, 0.15f, 1);
  camera.fieldOfView = 40;

  // A row of balls, one per topping material, over a strip of belt bed.
  const std::string_view toppings[] = {SharedMaterials::CAKE,          SharedMaterials::FROSTING,
                                       SharedMaterials::SPRINKLES,     SharedMaterials::LIGHT_SPRINKLES,
                                       SharedMaterials::WHIPPED_CREAM, SharedMaterials::CHERRY_LIGHT,
                                       SharedMaterials::CHERRY_DARK};
  // The count must match the toppings array. Steps of 1.4 from -4.2 to 4.2 centre the row, and the
  // frosting ball, at index 1, sits at x = -2.8.
  for (int i = 0; i < 7; ++i) {
    engine::GameObject& ball = scene.CreateGameObject(std::string(toppings[i]));
    ball.transform().localPosition = {-4.2f + 1.4f * i, 0.6f, 0};
    // The ball gets the material that Get returns and nothing here recolours it later, so a change
    // in its pixels has to come through that material.
    ball.AddComponent<engine::MeshRenderer>(engine::Meshes::Sphere(0.6f),
                                            std::vector{SharedMaterials::Get(toppings[i])});
  }
  engine::GameObject& belt = scene.CreateGameObject("Belt");
  belt.transform().localPosition = {0, -1.2f, 0};
  belt.AddComponent<engine::MeshRenderer>(engine::Meshes::Quad({9, 1}),
                                          std::vector{SharedMaterials::Get(SharedMaterials::BELT_BED)});
  // Nothing else in this scene passes the world colours on to the shared materials.
  scene.CreateGameObject("MaterialManager").AddComponent<MaterialManager>();

  engine.StepFrames(2);
  // The frosting ball, near the middle of the frame's left half.
  const int x = kWidth / 2 - static_cast<int>(kWidth * 2.8f / 11.0f);
  const int y = kHeight / 2 - 12;
  Pixel title = At(x, y);
  std::filesystem::create_directories(ArtefactDir());
  EXPECT_TRUE(window->Screenshot((ArtefactDir() / "shared_materials_world0.png").string()));

  // The materials were assigned before this event, so the second picture shows whether objects
  // already in the scene follow the change.
  EventBus::EventManager::SendEvent(EvWorldColorsSet(7));
  engine.StepFrames(2);
  Pixel autumn = At(x, y);
  EXPECT_TRUE(window->Screenshot((ArtefactDir() / "shared_materials_world7.png").string()));

  // Sums the change over the three channels, out of at most 765. More than 12 means an average of
  // over 4 per channel, so a tiny rendering difference does not pass as a new look.
  int difference = std::abs(title.r - autumn.r) + std::abs(title.g - autumn.g) + std::abs(title.b - autumn.b);
  EXPECT_GT(difference, 12) << "title " << title.r << "," << title.g << "," << title.b << " autumn " << autumn.r
                            << "," << autumn.g << "," << autumn.b;
  // This also catches a probe that misses the ball, because the camera's background has more blue
  // than red.
  EXPECT_GT(title.r, title.b) << "the frosting ball is pink";
}

}  // namespace
