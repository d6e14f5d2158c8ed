/*
 * Drives a RichText component on a label under a canvas, from its string through layout to the
 * quads it emits. The fixture builds the engine, scene, canvas and a 400 x 200 label; a test then
 * sets text, reads the resulting TextInfo and collects draw commands in a fresh UiDrawList. Edits
 * made through mutableTextInfo are pushed with UpdateVertexData or UpdateGeometry before drawing,
 * and ForceMeshUpdate replaces them with a new layout.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/localization/localization.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"

namespace engine {
namespace {

class RichTextTest : public ::testing::Test {
 protected:
  RichTextTest() {
    UiScreen::Set({1920, 1080});
    // The canvas object needs its RectTransform before the label is created, because the label is
    // parented to it two lines below.
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>();
    GameObject& go = CreateUiObject("label", *canvasObject.GetComponent<RectTransform>());
    go.GetComponent<RectTransform>()->SetSizeDelta({400, 200});
    text = &go.AddComponent<RichText>();
  }

  std::size_t DrawnQuads() {
    UiDrawList list;
    text->PopulateDraw(list);
    return list.QuadCount();
  }

  // Members initialise in this order: the engine must exist before CreateScene runs, and the scene
  // reference must be bound before an object is created in it.
  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  GameObject& canvasObject = scene.CreateGameObject("Canvas");
  RichText* text = nullptr;
};

TEST_F(RichTextTest, RealFontLaysOutGlyphsFromItsAtlas) {
  ASSERT_NE(text->font(), nullptr) << "DejaVu Sans from fonts-dejavu-core";
  text->SetText("Hello world");
  const TextInfo& info = text->textInfo();
  ASSERT_EQ(info.characterCount, 11);
  EXPECT_TRUE(info.characterInfo[0].isVisible);
  // Index 5 is the space: it counts towards the 11 characters but yields no quad, hence 10 quads
  // below.
  EXPECT_FALSE(info.characterInfo[5].isVisible);
  EXPECT_GT(info.characterInfo[1].bottomLeft.x, info.characterInfo[0].bottomLeft.x);
  EXPECT_GT(info.characterInfo[0].topRight.y, info.characterInfo[0].bottomLeft.y);
  EXPECT_EQ(DrawnQuads(), 10u);

  text->maxVisibleCharacters = 3;
  EXPECT_EQ(DrawnQuads(), 3u);
  text->maxVisibleCharacters = 0;
  EXPECT_EQ(DrawnQuads(), 0u);
}

TEST_F(RichTextTest, IconCodePointsDrawFromTheIconFace) {
  text->SetText("A\u03B1");
  const TextInfo& info = text->textInfo();
  ASSERT_EQ(info.characterCount, 2);
  EXPECT_EQ(info.characterInfo[0].materialReferenceIndex, 0);
  EXPECT_EQ(info.characterInfo[1].materialReferenceIndex, 1);
  auto atlas = text->font()->Atlas(1);
  int inked = 0;
  // Pixels take four bytes, so starting at 3 and stepping by 4 visits the alpha bytes.
  for (std::size_t i = 3; i < atlas->rgba.size(); i += 4) inked += atlas->rgba[i] > 0;
  EXPECT_GT(inked, 100);
}

TEST_F(RichTextTest, RewrittenVertexColoursAreDrawnUntilTheNextRebuild) {
  text->SetText("ab");
  TextInfo& info = text->mutableTextInfo();
  for (auto& c : info.meshInfo[0].colors32) c.a = 51;
  text->UpdateVertexData();
  UiDrawList list;
  text->PopulateDraw(list);
  EXPECT_EQ(list.commands()[0].vertices[0].color.a, 51);
  text->ForceMeshUpdate();  // back to rest
  EXPECT_EQ(text->textInfo().meshInfo[0].colors32[0].a, 255);

  // 0.5 * 255 is 127.5, stored rounded up as 128.
  text->SetAlpha(0.5f);  // whole-text alpha goes into the vertex colours
  EXPECT_EQ(text->textInfo().meshInfo[0].colors32[0].a, 128);
}

// A text whose own rendering is off draws the offsets another component
// pushed, and does not lay itself out again over them.
TEST_F(RichTextTest, WithRenderingOffPushedOffsetsReachTheDrawList) {
  text->SetText("ab");
  // Copied out as a float, since the vertices are edited in place further down.
  float rest = text->textInfo().meshInfo[0].vertices[0].y;
  text->SetRenderingEnabled(false);
  EXPECT_EQ(DrawnQuads(), 0u) << "nothing pushed yet";
  TextInfo& info = text->mutableTextInfo();
  for (auto& v : info.meshInfo[0].vertices) v.y += 7.0f;
  text->UpdateGeometry(0);
  // The second pass shows that drawing does not use up the pushed geometry.
  for (int frame = 0; frame < 2; ++frame) {
    UiDrawList list;
    text->PopulateDraw(list);
    ASSERT_EQ(list.QuadCount(), 2u);
    const Transform& t = text->transform();
    // Mesh vertices are local to the label and the draw list holds transformed positions, so the
    // expected height goes through TransformPoint.
    EXPECT_NEAR(list.commands()[0].vertices[0].position.y, t.TransformPoint({0, rest + 7.0f, 0}).y, 1e-3f);
  }
  text->SetRenderingEnabled(true);
  text->ForceMeshUpdate();
  UiDrawList list;
  text->PopulateDraw(list);
  EXPECT_NEAR(list.commands()[0].vertices[0].position.y, text->transform().TransformPoint({0, rest, 0}).y, 1e-3f);
}

TEST_F(RichTextTest, MaterialsRenderingSwitchAndPreferredSize) {
  text->SetText("x");
  auto shared = text->fontSharedMaterial();
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->HasProperty("_OutlineColor"));
  // fontMaterial() hands out a material of the text's own, which the text draws with from then on.
  text->fontMaterial()->SetColor("_OutlineColor", {1, 0, 0, 1});
  EXPECT_EQ(shared->GetColor("_OutlineColor"), glm::vec4(0, 0, 0, 1));  // the shared one is untouched
  UiDrawList list;
  text->PopulateDraw(list);
  EXPECT_EQ(list.commands()[0].material, text->fontMaterial());

  text->SetRenderingEnabled(false);
  EXPECT_EQ(DrawnQuads(), 0u);
  text->SetRenderingEnabled(true);

  float one = text->preferredWidth();
  text->SetText("xx");
  EXPECT_NEAR(text->preferredWidth(), 2 * one, 0.01f);
  text->SetFontSize(72.0f);
  // Twice the characters at twice the earlier font size give four times the width.
  EXPECT_NEAR(text->preferredWidth(), 4 * one, 0.01f);
}

TEST_F(RichTextTest, ABoxFitsItsTextAndLocalisedTextsWriteIntoIt) {
  auto& fitter = text->gameObject().AddComponent<ContentSizeFitter>();
  fitter.horizontalFit = FitMode::PreferredSize;
  text->SetWordWrapping(false);
  text->SetText("12");
  LayoutRebuilder::ForceRebuildLayoutImmediate(*text->rectTransform());
  EXPECT_NEAR(text->rectTransform()->size().x, text->preferredWidth(), 0.01f);

  // Terms are held in static state, so they are cleared on both sides of the test to keep them
  // from mixing with those of other tests.
  Localization::Reset();
  Localization::LoadTermsFromText("Key,English\nWorld/Title,Sprinkle Fields\n");
  text->gameObject().AddComponent<LocalizedText>("World/Title");
  EXPECT_EQ(text->text(), "Sprinkle Fields");
  Localization::Reset();
}

}  // namespace
}  // namespace engine
