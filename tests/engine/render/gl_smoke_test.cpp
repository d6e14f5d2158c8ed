// Renders small known scenes through a real GL context. Without a display the
// offscreen video driver (EGL + Mesa's software renderer) stands in.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

struct Pixel {
  int r, g, b;
};

class GlSmokeTest : public ::testing::Test {
 protected:
  // The last argument is 0, so a driver already chosen in the environment is kept and offscreen is
  // only the default.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

  void SetUp() override {
    // Quality settings are shared by the whole process, so they are put back before the window
    // opens and again after it closes.
    QualitySettings::Reset();
    window = Window::Open(engine, {"test", 64, 64, false, false});
    // A fatal failure here skips the test body, which would otherwise use a null window.
    ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
    GameObject& camObject = scene.CreateGameObject("Camera");
    camObject.transform().localPosition = {0, 0, -10};
    camera = &camObject.AddComponent<Camera>();
    // Blue marks background: in these tests a strong blue channel means that nothing was drawn at
    // that pixel.
    camera->backgroundColor = Color(0, 0, 1, 1);
    // From 10 units away, half the picture height at z = 0 is 10 x tan 20, about 3.64 units. A
    // 2-unit quad at the origin therefore covers roughly pixels 23 to 41 of the 64.
    camera->fieldOfView = 40;
  }
  void TearDown() override {
    window.reset();
    QualitySettings::Reset();
  }

  MeshRenderer& AddQuad(const Color& color, const glm::vec3& at, const char* shader = "Glaze/Unlit") {
    GameObject& go = scene.CreateGameObject("Quad");
    go.transform().localPosition = at;
    // Each quad gets a material of its own, so changing the colour or queue of one leaves the
    // others alone.
    auto material = Material::Create(shader);
    material->SetColorValue(color);
    return go.AddComponent<MeshRenderer>(Meshes::Quad({2, 2}), std::vector<std::shared_ptr<Material>>{material});
  }

  // Pixels where some channel differs by more than `tolerance`.
  static int Mismatches(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance = 0) {
    // A size difference is recorded as a failure, but counting goes on over the part that both
    // buffers share.
    EXPECT_EQ(a.size(), b.size());
    int count = 0;
    for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
      bool differs = false;
      // Only red, green and blue are compared; alpha is passed over. Several differing channels
      // still count as one pixel.
      for (std::size_t c = 0; c < 3; ++c) differs |= std::abs(int(a[i + c]) - int(b[i + c])) > tolerance;
      count += differs;
    }
    return count;
  }

  std::vector<std::uint8_t> Frame() {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba));
    return rgba;
  }

  // Reads the whole frame back on each call and picks one pixel from it. The rows start at the top
  // with 4 bytes per pixel, so (32, 32) in a 64-wide frame is at byte (32 x 64 + 32) x 4 = 8320.
  Pixel At(int x, int yFromTop) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba));
    std::size_t i = (static_cast<std::size_t>(yFromTop) * w + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }

  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  std::unique_ptr<Window> window;
  Camera* camera = nullptr;
};

TEST_F(GlSmokeTest, DrawsAQuadFacingTheCameraOverTheBackground) {
  AddQuad(Color(1, 0, 0, 1), {0, 0, 0});
  engine.StepFrame();
  Pixel centre = At(32, 32);
  EXPECT_GT(centre.r, 240);
  EXPECT_LT(centre.b, 10);
  Pixel corner = At(1, 1);
  EXPECT_LT(corner.r, 10);
  EXPECT_GT(corner.b, 240);
}

TEST_F(GlSmokeTest, NearerGeometryHidesFartherAndBlocksRecolourPerSlot) {
  // At distance 12 this quad covers about pixels 25 to 39 across; the nearer one, shifted right,
  // covers about 30 to 48. Column 26 therefore shows only the far quad and column 40 shows the
  // near one.
  MeshRenderer& far = AddQuad(Color(1, 0, 0, 1), {0, 0, 2}, "Glaze/Lit");
  MeshRenderer& near = AddQuad(Color(0, 1, 0, 1), {0.8f, 0, 0}, "Glaze/Lit");
  // The block overrides values for one renderer's slot without touching its material: the green
  // base colour turns black and emission supplies the yellow.
  MaterialPropertyBlock block;
  block.SetColor("_Color", Color(0, 0, 0, 1));
  block.SetColor("_EmissionColor", Color(1, 1, 0, 1));
  near.SetPropertyBlock(block, 0);
  engine.StepFrame();
  Pixel left = At(26, 32);  // only the far quad there
  Pixel right = At(40, 32);
  EXPECT_GT(left.r, 100);
  EXPECT_LT(left.g, 30);
  EXPECT_GT(right.r, 240);  // emission yellow, no lit colour
  EXPECT_GT(right.g, 240);
  EXPECT_LT(right.b, 10);
  (void)far;
}

TEST_F(GlSmokeTest, BackFacesAreNotDrawn) {
  MeshRenderer& quad = AddQuad(Color(1, 0, 0, 1), {0, 0, 0});
  // Half a turn about y leaves the quad in the same place with its back to the camera, so the blue
  // background must show through.
  quad.transform().localRotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
  engine.StepFrame();
  EXPECT_GT(At(32, 32).b, 240);
}

TEST_F(GlSmokeTest, QualityChangesKeepRenderingAndScreenshotsArePng) {
  AddQuad(Color(1, 0, 0, 1), {0, 0, 0}, "Glaze/Lit");
  // The counts go up and down, so the renderer has to switch targets in both directions, and 4
  // comes last because samples() is checked against it after the loop.
  for (int samples : {0, 2, 8, 4}) {
    ASSERT_TRUE(QualitySettings::SetAntiAliasing(samples));
    for (ShadowQuality shadows : {ShadowQuality::Disable, ShadowQuality::HardOnly, ShadowQuality::All}) {
      QualitySettings::SetShadows(shadows);
      engine.StepFrame();
      // The threshold is lower than for the unlit quad because lighting and shadows may darken the
      // red.
      EXPECT_GT(At(32, 32).r, 100) << samples << " samples, shadows " << static_cast<int>(shadows);
      EXPECT_GT(At(1, 1).b, 240);
    }
  }
  EXPECT_EQ(window->renderer().samples(), 4);

  testing_support::TempDir dir;
  std::string path = (dir.path() / "frame.png").string();
  ASSERT_TRUE(window->Screenshot(path));
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels fixes the stride at 4 bytes per pixel whatever the file holds; channels
  // receives the file's own count.
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  EXPECT_GT(png[(32 * 64 + 32) * 4], 100);  // red in the middle
  EXPECT_GT(png[2], 240);                   // blue top-left
  // The pixels belong to stb_image and have to be released through it.
  stbi_image_free(png);
}

TEST_F(GlSmokeTest, InstancedRunsDrawTheSamePixelsAsOneDrawPerItem) {
  // Repeats of one mesh and material, each moved, turned, scaled and recoloured
  // its own way, plus a see-through run whose order matters.
  camera->transform().localPosition = {0, 0, -14};
  auto tile = Material::Create("Glaze/Lit");
  tile->SetColorValue(Color(0.8f, 0.7f, 0.6f, 1));
  auto glass = Material::Create("Glaze/Lit");
  glass->SetColorValue(Color(0.2f, 0.9f, 0.3f, 0.5f));
  glass->renderQueue = 3000;
  auto mesh = Meshes::RoundedBox({0.9f, 0.9f, 0.3f}, 0.1f);
  for (int i = 0; i < 24; ++i) {
    GameObject& go = scene.CreateGameObject("Tile");
    // Six columns and four rows, one unit apart and centred on the origin: i = 8 sits in column 2,
    // row 1, at (-0.5, -0.5).
    go.transform().localPosition = {static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) - 1.5f, 0};
    go.transform().localRotation = glm::angleAxis(0.2f * static_cast<float>(i), glm::normalize(glm::vec3(1, 2, 0)));
    // Only y is scaled, from 0.6 up to 1.06, so normals need more than the plain rotation to come
    // out the same on both paths.
    go.transform().localScale = glm::vec3(1.0f, 0.6f + 0.02f * static_cast<float>(i), 1.0f);
    auto& r = go.AddComponent<MeshRenderer>(mesh, std::vector<std::shared_ptr<Material>>{tile});
    // Tiles 0, 5, 10, 15 and 20 carry their own colours. They must still share the one instanced
    // call with the plain tiles, or the draw counts below would not hold.
    if (i % 5 == 0) {
      MaterialPropertyBlock block;
      block.SetColor("_Color", Color(0.1f * static_cast<float>(i % 7), 0.2f, 0.9f, 1));
      block.SetColor("_EmissionColor", Color(0.3f, 0, 0, 1));
      r.SetPropertyBlock(block, 0);
    }
  }
  auto pane = Meshes::Quad({3, 3});
  for (int i = 0; i < 3; ++i) {
    GameObject& go = scene.CreateGameObject("Glass");
    // The panes overlap and each one is nearer the camera than the last, at z = -1.0, -1.3 and
    // -1.6. Blending them in another order would change the pixels.
    go.transform().localPosition = {0.5f * static_cast<float>(i) - 0.5f, 0, -1.0f - 0.3f * static_cast<float>(i)};
    go.AddComponent<MeshRenderer>(pane, std::vector<std::shared_ptr<Material>>{glass});
  }
  // With shadows the 24 opaque tiles also go into the shadow map, as one call.
  struct Case {
    int samples;
    ShadowQuality shadows;
    int singleDraws, instancedDraws;
  };
  // Drawn singly, 24 tiles and 3 panes make 27 calls, and the shadow pass adds 24 more for 51.
  // Instanced, there is one call for the tiles and one for the panes, plus one for shadows. The
  // sample count must not change these numbers.
  for (const Case& c : {Case{0, ShadowQuality::Disable, 27, 2}, Case{4, ShadowQuality::Disable, 27, 2},
                        Case{0, ShadowQuality::HardOnly, 51, 3}, Case{4, ShadowQuality::All, 51, 3}}) {
    ASSERT_TRUE(QualitySettings::SetAntiAliasing(c.samples));
    QualitySettings::SetShadows(c.shadows);
    // Merging is switched off so that the two frames differ in instancing alone.
    window->renderer().merging = false;
    window->renderer().instancing = false;
    engine.StepFrame();
    std::vector<std::uint8_t> single = Frame();
    // Read before the next frame is drawn, because the counter describes only the latest one.
    int singleDraws = window->renderer().lastDrawCalls();
    window->renderer().instancing = true;
    engine.StepFrame();
    std::vector<std::uint8_t> instanced = Frame();
    std::string what = std::to_string(c.samples) + " samples, shadows " + std::to_string(static_cast<int>(c.shadows));
    EXPECT_EQ(singleDraws, c.singleDraws) << what;
    EXPECT_EQ(window->renderer().lastDrawCalls(), c.instancedDraws) << what;
    ASSERT_EQ(single.size(), instanced.size());
    int differing = 0;
    // Every byte is compared, alpha included, with no tolerance: instancing has to be exact.
    for (std::size_t i = 0; i < single.size(); ++i) differing += single[i] != instanced[i];
    EXPECT_EQ(differing, 0) << what;
  }
}

// Boards for the merged-run tests: 6 x 6 two-slot tiles (a slab and its grout
// face) under one object, changed step by step the ways a running game
// changes them.
class GlBoardTest : public GlSmokeTest {
 protected:
  void SetUp() override {
    // The base opens the window and creates the camera, which the next line moves.
    GlSmokeTest::SetUp();
    camera->transform().localPosition = {0, 0, -16};
    auto top = Material::Create("Glaze/Lit");
    top->SetColorValue(Color(0.8f, 0.75f, 0.7f, 1));
    auto grout = Material::Create("Glaze/Lit");
    grout->SetColorValue(Color(0.3f, 0.25f, 0.2f, 1));
    MeshBuilder builder;
    builder.AddBox(0, {0.9f, 0.9f, 0.2f});
    // The slab ends at z = 0.1, so the grout lies just behind it as seen from the camera. At 1.0
    // wide against 0.9 it fills the gaps between neighbouring tiles.
    builder.AddQuad(1, {1.0f, 1.0f}, glm::translate(glm::mat4(1.0f), {0, 0, 0.12f}));
    // One mesh and one pair of materials are shared by the 36 tiles, which is what lets each slot
    // form a single run.
    auto mesh = builder.Build("tile");
    for (int i = 0; i < 36; ++i) {
      GameObject& go = scene.CreateGameObject("Tile");
      // Tiles are placed in the board's own space, so moving or turning the board moves them all
      // and leaves their arrangement as it was.
      go.transform().SetParent(&board.transform(), false);
      go.transform().localPosition = {static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) - 2.5f, 0};
      tiles.push_back(&go.AddComponent<MeshRenderer>(mesh, std::vector<std::shared_ptr<Material>>{top, grout}));
    }
    pink.SetColor("_Color", Color(0.95f, 0.5f, 0.7f, 1));
    pink.SetColor("_EmissionColor", Color(0.1f, 0, 0.05f, 1));
  }

  struct Step {
    const char* what;
    // Called once for each sample count, so twice in all. A relative change such as adding 0.8 to
    // a position adds up, and the second pass starts from whatever the first one left.
    std::function<void()> change;
    int expected;  // what `observe` reads after the frame that follows the change
  };
  // At 0 and 4 samples, for each step: applies its change, draws a reference
  // frame with `use(false)`, then a frame with `use(true)`, and compares them;
  // at 0 samples also checks `observe()` against the step.
  void RunSteps(const std::vector<Step>& steps, const std::function<void(bool)>& use,
                const std::function<int()>& observe) {
    for (int samples : {0, 4}) {
      ASSERT_TRUE(QualitySettings::SetAntiAliasing(samples));
      for (const Step& step : steps) {
        // The change comes before both frames, so the reference and the tested frame show the same
        // scene.
        step.change();
        // This extra frame runs between tested ones, and the expected values count on it: runs and
        // pictures built up with the feature on must survive a frame with it off.
        use(false);
        engine.StepFrame();
        std::vector<std::uint8_t> reference = Frame();
        use(true);
        engine.StepFrame();
        std::string what = std::string(step.what) + ", " + std::to_string(samples) + " samples";
        // Only the first pass starts from a fresh board, so the expected values are written for
        // that pass; the pictures are compared in both.
        if (samples == 0) {
          EXPECT_EQ(observe(), step.expected) << what;
        }
        // Positions made on the CPU may round apart from the GPU's: a few edge pixels.
        EXPECT_LE(Mismatches(reference, Frame(), 2), 8) << what;
      }
    }
  }

  // Created through the scene of the base class, whose members are ready before this one is
  // initialised.
  GameObject& board = scene.CreateGameObject("Board");
  std::vector<MeshRenderer*> tiles;
  MaterialPropertyBlock pink;
};

TEST_F(GlBoardTest, MergedRunsDrawWhatInstancesDrawAsTheBoardChanges) {
  board.transform().localRotation = glm::angleAxis(0.3f, glm::vec3(1, 0, 0));
  // Tinted from the start so that a later step can take a tint off a run that is already merged.
  tiles[7]->SetPropertyBlock(pink, 0);
  auto still = [] {};
  gl::GlRenderer& renderer = window->renderer();
  renderer.keepStillLayer = false;  // every merged run drawn, to be counted
  // The expected number is 2 when both runs, the slabs and the grout, are drawn merged, and 0 when
  // neither is. Tints and moves of the whole board keep 2, because the tiles stay put relative to
  // each other. A tile that moves by itself or is hidden gives 0 for one frame, until the new
  // arrangement has been seen again.
  RunSteps(
      {
          {"first sight: recorded, drawn instanced", still, 0},
          {"seen again in place: merged", still, 2},
          {"still: the same buffers", still, 2},
          {"one tile tinted", [&] { tiles[20]->SetPropertyBlock(pink, 0); }, 2},
          {"tint taken off", [&] { tiles[7]->SetPropertyBlock(MaterialPropertyBlock(), 0); }, 2},
          {"the board moves as one", [&] { board.transform().localPosition = {0.7f, -0.4f, 1.5f}; }, 2},
          {"and turns", [&] { board.transform().localRotation = glm::angleAxis(-0.4f, glm::vec3(0, 1, 0)); }, 2},
          {"one tile lifts out of line", [&] { tiles[3]->transform().localPosition.z = -0.5f; }, 0},
          {"it stays there: merged again", still, 2},
          {"one tile hidden", [&] { tiles[30]->gameObject().SetActive(false); }, 0},
          {"the rest merged again", still, 2},
          {"the tile back: the run as it was, its buffer used again", [&] { tiles[30]->gameObject().SetActive(true); }, 2},
          {"merged again", still, 2},
          {"the board mirrored", [&] { board.transform().localScale = {-1.0f, 1.0f, 1.0f}; }, 2},
          {"and back", [&] { board.transform().localScale = glm::vec3(1.0f); }, 2},
          // The merged buffers also cast into the shadow map.
          {"hard shadows", [] { QualitySettings::SetShadows(ShadowQuality::HardOnly); }, 2},
          {"soft shadows", [] { QualitySettings::SetShadows(ShadowQuality::All); }, 2},
          {"the board moves in them", [&] { board.transform().localPosition.x -= 0.5f; }, 2},
          {"shadows off", [] { QualitySettings::SetShadows(ShadowQuality::Disable); }, 2},
      },
      [&](bool on) { renderer.merging = on; }, [&] { return renderer.lastMergedRuns(); });
}

TEST_F(GlBoardTest, CamerasThatSeePartsOfARunEachKeepTheirMergedPart) {
  // A second camera, drawn over the first in a corner, sees only the tiles of
  // layer 1: each camera's part of the run is merged and stays merged.
  for (std::size_t i = 0; i < tiles.size() / 2; ++i) tiles[i]->layer = 1;
  GameObject& second = scene.CreateGameObject("Corner camera");
  second.transform().localPosition = {0, 0, -16};
  Camera& corner = second.AddComponent<Camera>();
  corner.depth = 1;
  // The upper right quarter of the view, 32 x 32 of the window's 64 x 64 pixels.
  corner.rect = {0.5f, 0.5f, 0.5f, 0.5f};
  // Bit 1 alone is set, so tiles left on another layer are invisible to this camera.
  corner.cullingMask = 1u << 1;
  // Colour is not cleared, so the first camera's picture stays under this one, while fresh depth
  // keeps the first camera's geometry from hiding the tiles.
  corner.clearFlags = CameraClearFlags::Depth;
  gl::GlRenderer& renderer = window->renderer();
  renderer.keepStillLayer = false;  // every merged run drawn, to be counted
  // A run is merged only when it is seen again in place, so one frame is not enough; the further
  // frames check that the two cameras do not keep undoing each other's part.
  for (int frame = 0; frame < 4; ++frame) engine.StepFrame();
  // Tile faces and grout faces: both halves for the first camera, one for the second.
  EXPECT_EQ(renderer.lastMergedRuns(), 4);
}

TEST_F(GlBoardTest, AKeptStillLayerDrawsWhatDrawingEverythingDraws) {
  // A piece that moves over the board and a see-through pane in front.
  MeshRenderer& piece = AddQuad(Color(0.9f, 0.2f, 0.1f, 1), {-1.5f, 0, -0.3f}, "Glaze/Lit");
  MeshRenderer& pane = AddQuad(Color(0.2f, 0.9f, 0.3f, 0.5f), {1.0f, 1.0f, -1.0f}, "Glaze/Lit");
  // The material belongs to this pane alone. Its later queue draws it after the opaque board and
  // keeps it out of the stored picture, which is why fading it does not spoil that picture.
  pane.sharedMaterial()->renderQueue = 3000;
  auto still = [] {};
  gl::GlRenderer& renderer = window->renderer();
  // A reference into the render system, so the step that turns the light changes what the next
  // frame uses.
  LightSettings& light = window->renderSystem().light;
  // True means that the frame was built on the stored picture. That takes merged runs that have
  // held still, so the first three steps are false. The moving piece and the pane are drawn on top
  // and leave it usable, while a tint, the camera, the light or the board makes it stale. A camera
  // or light change costs one frame; a tint or a sliding board costs two, since the runs have to
  // settle before a new picture is taken.
  RunSteps(
      {
          {"first sight", still, false},
          {"runs merged", still, false},
          {"runs still: the picture taken", still, false},
          {"the picture used", still, true},
          {"a piece moves over the board", [&] { piece.transform().localPosition.x += 0.8f; }, true},
          {"the pane fades", [&] { pane.sharedMaterial()->SetColorValue(Color(0.2f, 0.9f, 0.3f, 0.3f)); }, true},
          {"a tile tinted", [&] { tiles[14]->SetPropertyBlock(pink, 0); }, false},
          {"the new tint kept", still, false},
          {"and used", still, true},
          {"the camera moves", [&] { camera->transform().localPosition.x = 0.6f; }, false},
          {"taken from there", still, true},
          {"the light turns", [&] { light.direction = glm::normalize(glm::vec3(-0.3f, -0.5f, 0.8f)); }, false},
          {"taken in that light", still, true},
          {"the board slides", [&] { board.transform().localPosition.y = 0.7f; }, false},
          {"it stops", still, false},
          {"taken where it stopped", still, true},
          {"shadows on", [] { QualitySettings::SetShadows(ShadowQuality::HardOnly); }, false},
          {"shadows off", [] { QualitySettings::SetShadows(ShadowQuality::Disable); }, true},
      },
      [&](bool on) { renderer.merging = renderer.keepStillLayer = on; },
      [&] { return static_cast<int>(renderer.lastFrameFromStillLayer()); });
}

}  // namespace
}  // namespace engine
