// The UI drawn over a real GL frame (offscreen driver without a display):
// images, sprites whose pixels change, text with the font material's outline
// and underlay, and text placed in the scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/text/rich_text.h"
#include "engine/text/world_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_mesh_view.h"
#include "engine/ui/ui_particles.h"
#include "engine/window/window.h"

namespace engine {
namespace {

constexpr int kSize = 128;

struct Pixel {
  int r, g, b;
};

class GlUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

  void SetUp() override {
    QualitySettings::Reset();
    window = Window::Open(engine, {"test", kSize, kSize, false, false});
    ASSERT_NE(window, nullptr) << "no GL context: is SDL_VIDEODRIVER=offscreen available?";
    ui = std::make_unique<gl::GlUiRenderer>(engine, window->renderer());
    ASSERT_TRUE(ui->ok());
    GameObject& camObject = scene.CreateGameObject("Camera");
    camObject.transform().localPosition = {0, 0, -10};
    Camera& camera = camObject.AddComponent<Camera>();
    camera.backgroundColor = Color(0, 0, 1, 1);
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>();
  }
  void TearDown() override {
    ui.reset();
    window.reset();
    QualitySettings::Reset();
  }

  RectTransform& Rect(glm::vec2 size, glm::vec2 position) {
    GameObject& go = CreateUiObject("Element", *canvasObject.GetComponent<RectTransform>());
    auto& r = *go.GetComponent<RectTransform>();
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return r;
  }

  // The last frame, rows bottom up as the canvas counts them.
  std::vector<Pixel> Frame() {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(window->renderer().ReadPixels(w, h, rgba));
    std::vector<Pixel> pixels(static_cast<std::size_t>(kSize) * kSize, Pixel{0, 0, 0});
    if (w != kSize || h != kSize) return pixels;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
        pixels[static_cast<std::size_t>(y) * w + x] = {rgba[i], rgba[i + 1], rgba[i + 2]};
      }
    }
    return pixels;
  }

  Pixel At(int x, int yFromBottom) { return Frame()[static_cast<std::size_t>(yFromBottom) * kSize + x]; }

  // Pixels of the box [x0, x1) x [y0, y1) (from the bottom left) that match.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& match) {
    std::vector<Pixel> frame = Frame();
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += match(frame[static_cast<std::size_t>(y) * kSize + x]) ? 1 : 0;
    }
    return n;
  }

  RichText& Text(const std::string& content) {
    RichText& t = Rect({120, 60}, {0, 0}).gameObject().AddComponent<RichText>();
    t.SetFontSize(40);
    t.SetAlignment(TextAnchor::MiddleCenter);
    t.SetText(content);
    return t;
  }

  // Opaque and lit by its emission alone, so its pixels are exactly `c`.
  static std::shared_ptr<Material> Glowing(Color c) {
    auto m = Material::Create("Glaze/Lit");
    m->SetColorValue(Color(0, 0, 0, 1));
    m->SetColor("_EmissionColor", c);
    return m;
  }

  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  std::unique_ptr<Window> window;
  std::unique_ptr<gl::GlUiRenderer> ui;
  GameObject& canvasObject = scene.CreateGameObject("Canvas");
};

TEST_F(GlUiTest, ImagesDrawOverTheSceneInTheSameFrame) {
  // A red quad in the scene, a green image over part of it.
  GameObject& quad = scene.CreateGameObject("Quad");
  auto material = Material::Create("Glaze/Unlit");
  material->SetColorValue(Color(1, 0, 0, 1));
  quad.AddComponent<MeshRenderer>(Meshes::Quad({20, 20}), std::vector<std::shared_ptr<Material>>{material});
  Image& image = Rect({40, 40}, {-30, 30}).gameObject().AddComponent<Image>();
  image.SetColor({0, 1, 0, 1});
  Image& half = Rect({20, 20}, {30, -30}).gameObject().AddComponent<Image>();
  half.SetColor({1, 1, 1, 0.5f});

  engine.StepFrame();
  Pixel inside = At(64 - 30, 64 + 30);
  EXPECT_LT(inside.r, 10);
  EXPECT_GT(inside.g, 240);
  Pixel scene3d = At(64 + 30, 64 + 30);
  EXPECT_GT(scene3d.r, 240);
  EXPECT_LT(scene3d.g, 10);
  // Half-transparent white over red.
  Pixel blended = At(64 + 30, 64 - 30);
  EXPECT_GT(blended.r, 240);
  EXPECT_NEAR(blended.g, 128, 8);
  EXPECT_GT(window->renderer().lastDrawCalls(), 0);
  EXPECT_GE(ui->lastDrawCalls(), 1);
}

TEST_F(GlUiTest, SpriteTexturesUploadAgainWhenTheirVersionChanges) {
  auto texture = std::make_shared<UiTexture>(2, 2);
  auto fill = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (std::size_t i = 0; i < texture->rgba.size(); i += 4) {
      texture->rgba[i] = r, texture->rgba[i + 1] = g, texture->rgba[i + 2] = b, texture->rgba[i + 3] = 255;
    }
    ++texture->version;
  };
  fill(255, 255, 0);
  Image& image = Rect({40, 40}, {0, 0}).gameObject().AddComponent<Image>();
  image.sprite = std::make_shared<Sprite>(Sprite{texture, {0, 0, 1, 1}, {2, 2}});
  image.SetColor({1, 1, 1, 1});
  engine.StepFrame();
  Pixel yellow = At(64, 64);
  EXPECT_GT(yellow.r, 240);
  EXPECT_GT(yellow.g, 240);
  EXPECT_LT(yellow.b, 10);

  fill(0, 255, 255);
  engine.StepFrame();
  Pixel cyan = At(64, 64);
  EXPECT_LT(cyan.r, 10);
  EXPECT_GT(cyan.b, 240);
}

TEST_F(GlUiTest, TextDrawsItsGlyphsInVertexColours) {
  RichText& text = Text("<color=#FF0000>H</color>H");
  ASSERT_NE(text.font(), nullptr);
  engine.StepFrame();
  auto red = [](Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; };
  auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  // The left letter is red, the right one white, and nothing outside the box.
  EXPECT_GT(Count(4, 34, 64, 94, red), 50);
  EXPECT_EQ(Count(4, 34, 64, 94, white), 0);
  EXPECT_GT(Count(64, 34, 124, 94, white), 50);
  EXPECT_EQ(Count(0, 0, kSize, 30, [](Pixel p) { return p.b < 200; }), 0);
}

TEST_F(GlUiTest, FontMaterialOutlineAndUnderlayShowAroundTheGlyphs) {
  RichText& text = Text("HI");
  engine.StepFrame();
  auto green = [](Pixel p) { return p.g > 120 && p.r < 80 && p.b < 80; };
  auto red = [](Pixel p) { return p.r > 120 && p.g < 80 && p.b < 80; };
  auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  int faceBefore = Count(0, 0, kSize, kSize, white);
  EXPECT_GT(faceBefore, 100);
  // The default material has colours but no widths: nothing but the face.
  EXPECT_EQ(Count(0, 0, kSize, kSize, green), 0);

  std::shared_ptr<UiMaterial> m = text.fontMaterial();
  m->SetColor("_OutlineColor", {0, 1, 0, 1});
  m->SetFloat("_OutlineWidth", 3);
  engine.StepFrame();
  int outline = Count(0, 0, kSize, kSize, green);
  EXPECT_GT(outline, 100);
  EXPECT_GT(Count(0, 0, kSize, kSize, white), faceBefore / 2) << "the face stays on top of its outline";

  m->SetFloat("_OutlineWidth", 0);
  m->SetColor("_UnderlayColor", {1, 0, 0, 1});
  m->SetFloat("_UnderlayOffsetX", 4);
  m->SetFloat("_UnderlayOffsetY", -4);
  engine.StepFrame();
  // The shadow shows below and to the right of the letters, never above them.
  EXPECT_GT(Count(64, 0, kSize, 64, red), 20);
  EXPECT_EQ(Count(0, 0, kSize, kSize, green), 0);
  // The shared material is untouched.
  EXPECT_EQ(text.fontSharedMaterial()->GetFloat("_OutlineWidth"), 0.0f);
}

TEST_F(GlUiTest, CanvasGroupAlphaAndSortingOrderReachThePixels) {
  Image& low = Rect({60, 60}, {0, 0}).gameObject().AddComponent<Image>();
  low.SetColor({1, 0, 0, 1});
  GameObject& topCanvas = scene.CreateGameObject("Top");
  topCanvas.AddComponent<RectTransform>();
  topCanvas.AddComponent<Canvas>().sortingOrder = 5;
  GameObject& g = CreateUiObject("Green", *topCanvas.GetComponent<RectTransform>());
  g.GetComponent<RectTransform>()->SetSizeDelta({60, 60});
  g.AddComponent<Image>().SetColor({0, 1, 0, 1});
  engine.StepFrame();
  EXPECT_GT(At(64, 64).g, 240);
  g.AddComponent<CanvasGroup>().alpha = 0.0f;
  engine.StepFrame();
  EXPECT_GT(At(64, 64).r, 240);
  EXPECT_LT(At(64, 64).g, 10);
}

TEST_F(GlUiTest, WorldTextIsHiddenByNearerGeometryAndDrawnOverFartherGeometry) {
  // A red wall across the view at z 0; the camera stands at z -10.
  struct Case {
    float textZ;
    bool visible;
  };
  for (Case c : {Case{2.0f, false}, Case{-2.0f, true}}) {
    GameObject& wall = scene.CreateGameObject("Wall");
    wall.AddComponent<MeshRenderer>(Meshes::Quad({40, 40}), std::vector<std::shared_ptr<Material>>{Glowing(Color(1, 0, 0, 1))});
    GameObject& label = scene.CreateGameObject("Label");
    label.transform().localPosition = {0, 0, c.textZ};
    label.transform().localScale = glm::vec3(0.05f);
    WorldText& text = label.AddComponent<WorldText>();
    text.SetFontSize(40);
    text.SetAlignment(TextAnchor::MiddleCenter);
    text.SetText("HH");
    engine.StepFrame();
    auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    int shown = Count(0, 0, kSize, kSize, white);
    if (c.visible) {
      // Around the centre, as the origin it is laid out from.
      EXPECT_GT(shown, 60) << "z " << c.textZ;
      EXPECT_GT(Count(32, 32, 96, 96, white), shown * 9 / 10);
    } else {
      EXPECT_EQ(shown, 0) << "z " << c.textZ;
    }
    EXPECT_GT(At(4, 4).r, 240) << "the text leaves the wall's depth alone";
    DestroyImmediate(wall);
    DestroyImmediate(label);
  }
}

TEST_F(GlUiTest, MeshViewDrawsItsLayerInsideItsRectangleOverThePanelBeforeIt) {
  constexpr int kIconLayer = 8;
  Camera& mainCamera = *Camera::main();
  mainCamera.cullingMask &= ~(1u << kIconLayer);
  auto quad = [&](const char* name, glm::vec3 at, Color c, int layer) {
    GameObject& go = scene.CreateGameObject(name);
    go.transform().localPosition = at;
    go.AddComponent<MeshRenderer>(Meshes::Quad({20, 20}), std::vector<std::shared_ptr<Material>>{Glowing(c)}).layer = layer;
  };
  // Close to the main camera: its depth would hide the icon without the view's own clear.
  quad("Near wall", {0, 0, -8}, Color(1, 1, 0, 1), 0);
  quad("Icon", {0, 0, 0}, Color(1, 0, 0, 1), kIconLayer);
  // In the icon camera's way, but on a layer it does not draw.
  quad("Other", {0, 0, -1}, Color(0, 1, 1, 1), 0);

  GameObject& eye = scene.CreateGameObject("Icon camera");
  eye.transform().localPosition = {0, 0, -5};
  Camera& iconCamera = eye.AddComponent<Camera>();
  iconCamera.cullingMask = 1u << kIconLayer;
  iconCamera.SetEnabled(false);

  Rect({80, 80}, {0, 0}).gameObject().AddComponent<Image>().SetColor({0, 1, 0, 1});
  UiMeshView& view = Rect({40, 40}, {0, 0}).gameObject().AddComponent<UiMeshView>();
  view.camera = iconCamera;
  engine.StepFrame();

  auto red = [](Pixel p) { return p.r > 240 && p.g < 10 && p.b < 10; };
  // The rectangle [44, 84) is all icon, and the icon shows nowhere else.
  EXPECT_EQ(Count(45, 45, 83, 83, red), 38 * 38);
  EXPECT_EQ(Count(0, 0, kSize, 43, red) + Count(0, 85, kSize, kSize, red), 0);
  EXPECT_EQ(Count(0, 0, 43, kSize, red) + Count(85, 0, kSize, kSize, red), 0);
  auto green = [](Pixel p) { return p.g > 240 && p.r < 10 && p.b < 10; };
  auto yellow = [](Pixel p) { return p.r > 240 && p.g > 240 && p.b < 10; };
  EXPECT_TRUE(green(At(30, 64))) << "the panel around the view";
  EXPECT_TRUE(yellow(At(10, 10))) << "the scene around the panel";

  // Faded out with its canvas group, it draws nothing, and the panel shows through.
  view.gameObject().AddComponent<CanvasGroup>().alpha = 0.0f;
  engine.StepFrame();
  EXPECT_EQ(Count(0, 0, kSize, kSize, red), 0);
  EXPECT_TRUE(green(At(64, 64)));
}

TEST_F(GlUiTest, UiParticlesDrawInTheirCanvasOrder) {
  Rect({100, 100}, {0, 0}).gameObject().AddComponent<Image>().SetColor({1, 0, 0, 1});
  auto canvas = [&](const char* name, int order) -> RectTransform& {
    GameObject& go = scene.CreateGameObject(name);
    auto& r = go.AddComponent<RectTransform>();
    go.AddComponent<Canvas>().sortingOrder = order;
    return r;
  };
  GameObject& emitter = CreateUiObject("Sparks", canvas("Particles", 1));
  ParticleSystem& ps = emitter.AddComponent<ParticleSystem>();
  ps.main.playOnAwake = false;
  ps.main.startSpeed = 0.0f;
  ps.main.startLifetime = 100.0f;
  ps.main.startSize = 40.0f;
  ps.main.startColor = Color(0, 1, 0, 1);
  emitter.AddComponent<UiParticles>();
  ps.Emit(3);
  GameObject& cover = CreateUiObject("Cover", canvas("Top", 2));
  cover.GetComponent<RectTransform>()->SetSizeDelta({60, 20});
  cover.GetComponent<RectTransform>()->SetAnchoredPosition({0, 10});
  cover.AddComponent<Image>().SetColor({1, 1, 1, 1});
  engine.StepFrame();

  // Over the lower canvas, under the higher one, and only as large as a particle.
  auto green = [](Pixel p) { return p.g > 240 && p.r < 10 && p.b < 10; };
  EXPECT_EQ(Count(0, 0, kSize, kSize, green), 40 * 40 - 40 * 20);
  EXPECT_EQ(Count(44, 44, 84, 64, green), 40 * 20);
  Pixel covered = At(64, 74);
  EXPECT_GT(covered.r + covered.g + covered.b, 3 * 240);
  EXPECT_GT(At(64, 100).r, 240);
}

TEST_F(GlUiTest, ScrimMultipliesTheFrameUnderItByItsColourAndDimming) {
  // A known frame: a grey panel; the scrim covers its left half only.
  Rect({128, 128}, {0, 0}).gameObject().AddComponent<Image>().SetColor({0.8f, 0.8f, 0.8f, 1});
  Image& scrim = Rect({64, 128}, {-32, 0}).gameObject().AddComponent<Image>();
  auto material = std::make_shared<UiMaterial>("UI/Scrim");
  material->SetColor("_MultiplyColor", {1.0f, 0.5f, 1.0f, 0.04f});
  material->SetFloat("_Size", 2.0f);
  scrim.material = material;
  scrim.SetColor({0, 0, 0, 1});  // not used: only the material counts
  engine.StepFrame();
  // 0.8 of 255, times 40 % kept, times the tint.
  Pixel dimmed = At(20, 64);
  EXPECT_NEAR(dimmed.r, 82, 3);
  EXPECT_NEAR(dimmed.g, 41, 3);
  EXPECT_NEAR(dimmed.b, 82, 3);
  Pixel outside = At(100, 64);
  EXPECT_NEAR(outside.r, 204, 2);
  EXPECT_NEAR(outside.g, 204, 2);

  // Size 0 and white: the frame stays exactly as it was.
  material->SetColor("_MultiplyColor", {1, 1, 1, 1});
  material->SetFloat("_Size", 0.0f);
  engine.StepFrame();
  Pixel clear = At(20, 64);
  EXPECT_NEAR(clear.r, 204, 2);
  EXPECT_NEAR(clear.g, 204, 2);
  EXPECT_NEAR(clear.b, 204, 2);

  // Images after the scrim blend by alpha again.
  Image& after = Rect({20, 20}, {32, 32}).gameObject().AddComponent<Image>();
  after.SetColor({0, 1, 0, 0.5f});
  engine.StepFrame();
  EXPECT_NEAR(At(96, 96).g, 230, 4);
  EXPECT_NEAR(At(96, 96).r, 102, 4);
}

TEST_F(GlUiTest, GradientRunsFromItsBottomColourToItsTopColour) {
  Image& image = Rect({128, 128}, {0, 0}).gameObject().AddComponent<Image>();
  auto material = std::make_shared<UiMaterial>("UI/Gradient");
  material->SetColor("_ColorTop", {1, 0, 0, 1});
  material->SetColor("_ColorBottom", {0, 0, 1, 1});
  image.material = material;
  engine.StepFrame();
  Pixel top = At(64, kSize - 1), bottom = At(64, 0), middle = At(64, 64);
  EXPECT_GT(top.r, 250);
  EXPECT_LT(top.b, 5);
  EXPECT_LT(bottom.r, 5);
  EXPECT_GT(bottom.b, 250);
  EXPECT_NEAR(middle.r, 128, 4);
  EXPECT_NEAR(middle.b, 128, 4);
}

TEST_F(GlUiTest, AMaskClipsWhatIsDrawnUnderItToItsRectangle) {
  // A 40 x 40 mask at the centre over a green image twice its size, and a red
  // image beside it, outside the mask, which draws whole.
  RectTransform& mask = Rect({40, 40}, {0, 0});
  mask.gameObject().AddComponent<RectMask>();
  GameObject& inside = CreateUiObject("Inside", mask);
  inside.GetComponent<RectTransform>()->SetSizeDelta({80, 80});
  inside.AddComponent<Image>().SetColor({0, 1, 0, 1});
  Image& outside = Rect({20, 20}, {-50, 0}).gameObject().AddComponent<Image>();
  outside.SetColor({1, 0, 0, 1});
  engine.StepFrame();
  auto green = [](Pixel p) { return p.g > 240 && p.r < 10; };
  EXPECT_EQ(Count(44, 44, 84, 84, green), 40 * 40) << "the mask's rectangle is drawn";
  EXPECT_EQ(Count(0, 0, kSize, kSize, green), 40 * 40) << "nothing of the image outside it";
  EXPECT_GT(At(14, 64).r, 240) << "a graphic beside the mask is not clipped";
}

}  // namespace
}  // namespace engine
