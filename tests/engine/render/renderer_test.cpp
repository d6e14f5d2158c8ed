// Renderers, materials and property blocks, through the null backend.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/cursor.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "tests/support/allocation_counter.h"

namespace engine {
namespace {

// Each test builds renderers with Add(), steps the engine or builds a frame, and reads the result
// from the null backend or from EffectiveColor(). The member order matters: render is constructed
// from engine and backend, so both must come before it.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& cam = scene.CreateGameObject("Camera");
    // The camera sits 10 units behind the origin and looks along +z, so an object's view depth is
    // its z plus 10.
    cam.transform().localPosition = {0, 0, -10};
    camera = &cam.AddComponent<Camera>();
  }

  // Materials are matched to the mesh's submeshes by index, so a test with a two-part mesh passes
  // two of them to fill both slots.
  MeshRenderer& Add(const char* name, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> materials,
                    glm::vec3 at = glm::vec3(0.0f)) {
    GameObject& go = scene.CreateGameObject(name);
    go.transform().localPosition = at;
    return go.AddComponent<MeshRenderer>(std::move(mesh), std::move(materials));
  }

  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  std::shared_ptr<NullRenderBackend> backend = std::make_shared<NullRenderBackend>();
  RenderSystem render{engine, backend};
  Camera* camera = nullptr;
  std::shared_ptr<Material> lit = Material::Create("Glaze/Lit", "Shared");
};

TEST_F(RendererTest, SlotBlocksOverRendererBlockOverMaterial) {
  MeshBuilder b;
  // The first argument picks the submesh. Two boxes in submeshes 0 and 1 give the renderer two
  // material slots that can be coloured apart.
  b.AddBox(0, glm::vec3(1));
  b.AddBox(1, glm::vec3(0.5f));
  MeshRenderer& r = Add("Two slots", b.Build("two"), {lit, lit});
  lit->SetColorValue(Color(0.1f, 0.2f, 0.3f, 1));
  int color = Shader::PropertyToID("_Color");
  EXPECT_EQ(r.EffectiveColor(0, color), Color(0.1f, 0.2f, 0.3f, 1));

  MaterialPropertyBlock block;
  block.SetColor("_Color", Color(1, 0, 0, 1));
  r.SetPropertyBlock(block);  // whole renderer
  // The renderer keeps its own copy of the values: clearing and refilling this block leaves the
  // red set above in force, as slot 0 shows below.
  block.Clear();
  block.SetColor("_Color", Color(0, 1, 0, 1));
  r.SetPropertyBlock(block, 1);
  // Slot 0 has no block of its own and takes the renderer's red. Slot 1 has one, and its green
  // wins over both the red and the material.
  EXPECT_EQ(r.EffectiveColor(0, color), Color(1, 0, 0, 1));
  EXPECT_EQ(r.EffectiveColor(1, color), Color(0, 1, 0, 1));

  // Read, change, write back: the pattern every colour controller uses.
  MaterialPropertyBlock read;
  // Starting from the slot's present block is what keeps its green while the emission colour is
  // added.
  r.GetPropertyBlock(read, 1);
  EXPECT_EQ(read.GetColor("_Color"), Color(0, 1, 0, 1));
  read.SetColor("_EmissionColor", Color(0, 0, 1, 1));
  r.SetPropertyBlock(read, 1);
  EXPECT_EQ(r.EffectiveColor(1, Shader::PropertyToID("_EmissionColor")), Color(0, 0, 1, 1));
  EXPECT_EQ(r.EffectiveColor(1, color), Color(0, 1, 0, 1));
  MaterialPropertyBlock none;
  // Asking for a slot gives only that slot's block. The renderer-wide red is not reported,
  // although slot 0 is still drawn with it.
  r.GetPropertyBlock(none, 0);
  EXPECT_TRUE(none.isEmpty());  // slot 0 never had its own block

  // The shared material stays untouched by blocks.
  EXPECT_EQ(lit->color(), Color(0.1f, 0.2f, 0.3f, 1));
}

// Property blocks are meant to be rewritten each frame, so the cost after the first write must be
// zero. The ids are looked up beforehand and a single block is reused for both slots, which keeps
// name lookups and new blocks out of the measured part.
TEST_F(RendererTest, RepaintingASlotEveryFrameAllocatesNothingOnceItHoldsItsProperties) {
  MeshBuilder b;
  b.AddBox(0, glm::vec3(1));
  b.AddBox(1, glm::vec3(0.5f));
  MeshRenderer& r = Add("Flashing", b.Build("two"), {lit, lit});
  const int color = ShaderProperty::Color(), emission = ShaderProperty::EmissionColor();
  MaterialPropertyBlock block;
  auto repaint = [&](float t) {
    for (int slot = 0; slot < 2; ++slot) {
      r.GetPropertyBlock(block, slot);
      block.SetColor(color, Color(t, 0, 0, 1));
      block.SetColor(emission, Color(0, t, 0, 1));
      r.SetPropertyBlock(block, slot);
    }
  };
  repaint(0.0f);  // the first write makes the slots' storage
  // The count covers what happens while scope is alive, so it has to be created after the first
  // repaint has built the storage.
  test_support::AllocationScope scope;
  // The last pass uses t = 100 / 100, exactly 1, so the final colours can be compared without a
  // tolerance.
  for (int frame = 1; frame <= 100; ++frame) repaint(frame / 100.0f);
  EXPECT_EQ(scope.count(), 0);
  EXPECT_EQ(r.EffectiveColor(1, color), Color(1, 0, 0, 1));
  EXPECT_EQ(r.EffectiveColor(0, emission), Color(0, 1, 0, 1));
}

// Light settings are written on the render system and reach the backend with the next frame, so
// nothing can be checked there before StepFrame().
TEST_F(RendererTest, SceneCodeSetsTheFrameLightThroughTheCurrentRenderSystem) {
  ASSERT_EQ(RenderSystem::Current(), &render);
  RenderSystem::Current()->light.shadowDistance = 150.0f;
  RenderSystem::Current()->light.direction = glm::vec3(0, 0, 1);
  engine.StepFrame();
  EXPECT_FLOAT_EQ(backend->light.shadowDistance, 150.0f);
  EXPECT_EQ(backend->light.direction, glm::vec3(0, 0, 1));
  {
    // Constructing a render system makes it the current one, and destroying it brings the earlier
    // one back. The inner block exists to end its life before the last check.
    RenderSystem inner{engine, std::make_shared<NullRenderBackend>()};
    EXPECT_EQ(RenderSystem::Current(), &inner);
  }
  EXPECT_EQ(RenderSystem::Current(), &render);
}

TEST_F(RendererTest, SharedMaterialsChangeEveryUserAndInstancesOnlyTheirOwner) {
  MeshRenderer& a = Add("a", Meshes::Box(), {lit});
  MeshRenderer& b = Add("b", Meshes::Box(), {lit});
  int color = ShaderProperty::Color();
  lit->SetColorValue(Color(0, 0, 1, 1));
  EXPECT_EQ(b.EffectiveColor(0, color), Color(0, 0, 1, 1));

  // The first call to material() copies the shared material and gives the copy to this renderer,
  // so the yellow stays with a while b keeps showing the blue of lit.
  a.material()->SetColorValue(Color(1, 1, 0, 1));
  EXPECT_EQ(a.EffectiveColor(0, color), Color(1, 1, 0, 1));
  EXPECT_EQ(b.EffectiveColor(0, color), Color(0, 0, 1, 1));
  EXPECT_NE(a.sharedMaterial(), lit);
  EXPECT_EQ(a.material(), a.sharedMaterial().get());  // one copy, made once
  // A slot the renderer doesn't have gives null, so callers must check the result when the index
  // may be out of range.
  EXPECT_EQ(a.material(7), nullptr);
}

// Three of the four renderers each miss one condition: enabled, on an active object, or on a layer
// the camera includes. That leaves a single draw item.
TEST_F(RendererTest, OnlyLiveRenderersSeenByTheCameraAreDrawn) {
  MeshRenderer& shown = Add("shown", Meshes::Box(), {lit});
  MeshRenderer& disabled = Add("disabled", Meshes::Box(), {lit});
  MeshRenderer& inactive = Add("inactive", Meshes::Box(), {lit});
  MeshRenderer& otherLayer = Add("other layer", Meshes::Box(), {lit});
  disabled.SetEnabled(false);
  inactive.gameObject().SetActive(false);
  otherLayer.layer = 5;
  // The mask has one bit per layer. Inverting 1 << 5 leaves all layers on except 5.
  camera->cullingMask = ~(1u << 5);
  engine.StepFrame();
  EXPECT_EQ(backend->framesRendered, 1);
  EXPECT_EQ(backend->cameras, 1);
  EXPECT_EQ(backend->drawItems, 1);

  inactive.gameObject().SetActive(true);
  disabled.SetEnabled(true);
  Destroy(shown.gameObject());
  engine.StepFrame();  // destruction takes effect at the end of this frame
  engine.StepFrame();
  // The two revived renderers are drawn, the destroyed one is gone and the one on layer 5 is still
  // masked out. drawItems describes the latest frame and is not a running total.
  EXPECT_EQ(backend->drawItems, 2);
}

// The glass is added as near, far, mid so that insertion order can't pass for sorting. With the
// camera at z = -10 the depths are 11, 15 and 13, and the expected order is 15, 13, 11. The box
// shares a z with the middle pane but goes to the opaque list.
TEST_F(RendererTest, TransparentItemsComeBackToFrontAfterOpaqueOnes) {
  auto glass = Material::Create("Glaze/Unlit", "Glass");
  Add("near glass", Meshes::Quad(), {glass}, {0, 0, 1});
  Add("far glass", Meshes::Quad(), {glass}, {0, 0, 5});
  Add("box", Meshes::Box(), {lit}, {0, 0, 3});
  Add("mid glass", Meshes::Quad(), {glass}, {0, 0, 3});
  RenderFrame frame = render.BuildFrame();
  ASSERT_EQ(frame.cameras.size(), 1u);
  const CameraView& v = frame.cameras[0];
  ASSERT_EQ(v.opaque.size(), 1u);
  ASSERT_EQ(v.transparent.size(), 3u);
  EXPECT_NEAR(v.transparent[0].viewDepth, 15.0f, 1e-4f);
  EXPECT_NEAR(v.transparent[1].viewDepth, 13.0f, 1e-4f);
  EXPECT_NEAR(v.transparent[2].viewDepth, 11.0f, 1e-4f);
}

TEST_F(RendererTest, MissingMaterialsSkipTheirSlotsAndUnknownShadersFallBack) {
  MeshBuilder b;
  b.AddBox(0, glm::vec3(1));
  b.AddBox(1, glm::vec3(1));
  // The mesh has two submeshes but only one material, so the second is left out and one item is
  // drawn.
  Add("one material", b.Build("two"), {lit});
  // The capture must exist before the material is created, because the error is logged during
  // creation. The material is still usable, with Glaze/Lit as its shader.
  LogCapture log;
  auto odd = Material::Create("Nope/Shader");
  EXPECT_TRUE(log.Contains(LogType::Error, "Unknown shader Nope/Shader"));
  EXPECT_EQ(odd->shader()->name(), "Glaze/Lit");
  engine.StepFrame();
  EXPECT_EQ(backend->drawItems, 1);
  EXPECT_FALSE(render.Screenshot("/nonexistent/never.png"));  // the null backend keeps no frame
}

// The settings are static and outlive the test, so they are reset at both ends.
TEST(QualitySettingsTest, RefusesSampleCountsOtherThanZeroTwoFourEight) {
  QualitySettings::Reset();
  LogCapture log;
  for (int ok : {0, 2, 4, 8}) {
    EXPECT_TRUE(QualitySettings::SetAntiAliasing(ok));
    EXPECT_EQ(QualitySettings::antiAliasing(), ok);
  }
  EXPECT_FALSE(QualitySettings::SetAntiAliasing(3));
  EXPECT_FALSE(QualitySettings::SetAntiAliasing(16));
  // A refused value changes nothing: 8 was the last one accepted, and 3 and 16 each leave one
  // warning.
  EXPECT_EQ(QualitySettings::antiAliasing(), 8);
  EXPECT_EQ(log.Count(LogType::Warning), 2u);
  // The swap count is limited instead of refused, so 4 becomes 1.
  QualitySettings::SetVSyncCount(4);
  EXPECT_EQ(QualitySettings::vSyncCount(), 1);
  QualitySettings::Reset();
}

// Records what the platform would see, and whether the previous texture was
// still alive when the new cursor went up.
class RecordingCursor : public ICursorBackend {
 public:
  void SetCursor(const Texture2D* texture, glm::vec2) override {
    // A weak_ptr that was never set counts as expired, so the first call records false. Only the
    // entry for the second cursor is meaningful.
    previousAlive.push_back(!watched.expired());
    // A null texture is recorded as width 0.
    sizes.push_back(texture ? texture->width() : 0);
  }
  void SetVisible(bool v) override { visible = v; }
  // It is weak so that the recorder doesn't keep the old texture alive and falsify the result.
  std::weak_ptr<Texture2D> watched;
  std::vector<bool> previousAlive;
  std::vector<int> sizes;
  bool visible = true;
};

// The platform may still be using the old image while the new one goes up, so the old texture has
// to stay alive through the backend call and may be released only afterwards. The recorder
// captures that moment from inside SetCursor.
TEST(CursorTest, NewCursorIsSetBeforeTheOldTextureGoes) {
  auto backend = std::make_shared<RecordingCursor>();
  Cursor::SetBackend(backend);
  auto first = std::make_shared<Texture2D>(16, 16);
  Cursor::SetCursor(first, {0, 0});
  backend->watched = first;
  first.reset();  // only the cursor holds it now
  Cursor::SetCursor(std::make_shared<Texture2D>(32, 32), {4, 4});
  EXPECT_EQ(backend->sizes, (std::vector<int>{16, 32}));
  EXPECT_TRUE(backend->previousAlive.back());
  EXPECT_TRUE(backend->watched.expired());  // and released after
  Cursor::SetVisible(false);
  EXPECT_FALSE(backend->visible);
  EXPECT_FALSE(Cursor::visible());
  // Cursor state is static, so visibility, backend and texture are put back before the test ends.
  Cursor::SetVisible(true);
  Cursor::SetBackend(nullptr);
  Cursor::SetCursor(nullptr, {0, 0});
}

// Reads an image as float colours, tints the channels, writes it to a second texture and checks
// the stored bytes, which covers both conversions.
TEST(TextureTest, PixelsRoundTripAndTintKeepsAlpha) {
  auto arrow = Textures::Arrow(32);
  std::vector<Color> pixels = arrow->GetPixels();
  ASSERT_EQ(pixels.size(), 32u * 32u);
  Color tint(0.5f, 1.0f, 0.25f, 1.0f);
  Texture2D tinted(arrow->width(), arrow->height());
  std::vector<Color> out = pixels;
  for (Color& c : out) c = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a);
  ASSERT_TRUE(tinted.SetPixels(out));
  // The tip (top left in the image) is opaque, the bottom right clear.
  EXPECT_EQ(tinted.GetPixel32(0, 29).a, 255);
  // Rows count from the bottom, so y = 0 is the lowest row and y = 29 is two below the top one of
  // 32.
  EXPECT_EQ(tinted.GetPixel32(31, 0).a, 0);
  // The arrow is white at this pixel, so the stored bytes are the tint itself: red is the byte for
  // 0.5 and green is 255.
  EXPECT_EQ(tinted.GetPixel32(3, 20).r, Color32::ToByte(0.5f));
  EXPECT_EQ(tinted.GetPixel32(3, 20).g, 255);
  LogCapture log;
  // The pixel count must match the texture's, here 32 x 32 = 1024. Three pixels are refused with
  // an error.
  EXPECT_FALSE(tinted.SetPixels(std::vector<Color>(3)));
  EXPECT_TRUE(log.Contains(LogType::Error, "SetPixels of 3 pixels"));
}

}  // namespace
}  // namespace engine
