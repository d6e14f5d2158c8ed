// The wave of a selected entry's label: offsets by visible character, the
// pushed geometry with the text's own rendering off, flat when stopped.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/text/rich_text.h"
#include "engine/ui/ui_draw.h"
#include "menus/animate_text.h"
#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

// Puts the wave and the text on one UI object, as the wave moves the vertices of the text beside
// it. The helpers read the result back from the text's own mesh.
class AnimateTextTest : public MenusTest {
 protected:
  AnimateTextTest() {
    engine::GameObject& go = engine::CreateUiObject("Label", *canvas);
    go.GetComponent<engine::RectTransform>()->SetSizeDelta({800, 200});
    text = &go.AddComponent<engine::RichText>();
    wave = &go.AddComponent<AnimateText>();
  }
  // Vertical offset of each character's first vertex from its rest position.
  std::vector<float> Offsets() {
    // The wave moves the mesh vertices but leaves the character's bottomLeft at rest, so their
    // difference is the offset. Hidden characters are skipped, which makes the index in the result
    // a count of visible characters.
    const engine::TextInfo& info = text->mutableTextInfo();
    std::vector<float> out;
    for (int i = 0; i < info.characterCount; ++i) {
      const engine::CharacterInfo& ci = info.characterInfo[static_cast<std::size_t>(i)];
      if (!ci.isVisible) continue;
      out.push_back(info.meshInfo[static_cast<std::size_t>(ci.materialReferenceIndex)]
                        .vertices[static_cast<std::size_t>(ci.vertexIndex)].y -
                    ci.bottomLeft.y);
    }
    return out;
  }
  // From the bottom of the line's first character to the top of its last. The expected amplitudes
  // are fractions of this height, so both sides have to measure it alike.
  float LineHeight() {
    const engine::TextInfo& info = text->textInfo();
    const engine::LineInfo& l = info.lineInfo[0];
    return std::abs(info.characterInfo[static_cast<std::size_t>(l.lastCharacterIndex)].topRight.y -
                    info.characterInfo[static_cast<std::size_t>(l.firstCharacterIndex)].bottomLeft.y);
  }
  engine::RichText* text = nullptr;
  AnimateText* wave = nullptr;
};

TEST_F(AnimateTextTest, VisibleCharactersRiseByTheirPlaceAndBlanksAndTagsDoNotCount) {
  // The blank and the tag come before c, yet its place in the wave is 2. Counting the blank would
  // make it 3 and shift its phase.
  text->SetText("ab <color=#FF0000>c</color>");
  text->ForceMeshUpdate();
  const float h = LineHeight();
  ASSERT_GT(h, 0.0f);
  // Two moments, 7 frames in and then 23 more, so that a wave standing still cannot pass.
  for (int frames : {7, 23}) {
    game.StepFrames(frames);
    // Read with no frame before UpdateText, so both work from the same time.
    const double t = engine::Time::fixedUnscaledTime();
    wave->UpdateText(true);
    const std::vector<float> offsets = Offsets();
    ASSERT_EQ(offsets.size(), 3u);
    for (int d = 0; d < 3; ++d) {
      // A tenth of the line height, 6 radians a second, each character one radian behind the last.
      // At t = 0.5 and d = 1 the angle is 3 - 1 = 2, giving about 0.091 of the height.
      const float expected = 0.1f * h * static_cast<float>(std::sin(t * 6.0 - d));
      EXPECT_NEAR(offsets[static_cast<std::size_t>(d)], expected, 1e-3f) << "t=" << t << " d=" << d;
    }
  }
  wave->overrideAmplitude = true;
  // Turning the object off and on enables the component anew with the changed flag; the amplitude
  // is then half the line height.
  wave->gameObject().SetActive(false);
  wave->gameObject().SetActive(true);
  wave->UpdateText(true);
  EXPECT_NEAR(Offsets()[0], 0.5f * h * static_cast<float>(std::sin(engine::Time::fixedUnscaledTime() * 6.0)), 1e-3f);
}

TEST_F(AnimateTextTest, WithDisableRenderTheOffsetsReachTheDrawListAndAStoppedTextIsFlat) {
  text->SetText("ab");
  wave->disableRender = true;
  game.StepFrames(5);
  wave->StartAnimating();
  EXPECT_FALSE(text->renderingEnabled());
  game.StepFrame();  // the wave's Update pushes this frame's offsets
  const std::vector<float> offsets = Offsets();
  ASSERT_EQ(offsets.size(), 2u);
  // One character may be near its zero crossing at this time, but two that are a radian apart
  // cannot both be, so the sum is what gets checked.
  EXPECT_GT(std::abs(offsets[0]) + std::abs(offsets[1]), 0.1f);
  engine::UiDrawList list;
  // The text's own rendering is off, yet its quads must still carry the moved vertices, one quad
  // for each letter.
  text->PopulateDraw(list);
  ASSERT_EQ(list.QuadCount(), 2u);
  const engine::CharacterInfo& first = text->mutableTextInfo().characterInfo[0];
  EXPECT_NEAR(list.commands()[0].vertices[0].position.y,
              text->transform().TransformPoint({0, first.bottomLeft.y + offsets[0], 0}).y, 1e-2f);

  wave->StopAnimating();
  EXPECT_TRUE(text->renderingEnabled());
  // Further frames after the stop must not push offsets again; a wave still running would lift the
  // letters here.
  game.StepFrames(3);
  for (float o : Offsets()) EXPECT_FLOAT_EQ(o, 0.0f);
}

TEST_F(AnimateTextTest, ATextWithNoVisibleCharacterChangesNothing) {
  text->SetText("  ");
  // Taken after SetText but before the rebuild, which UpdateText sets off. That accounts for the
  // one step expected below; pushed offsets would add another.
  const std::uint64_t version = text->geometryVersion();
  wave->UpdateText(true);
  EXPECT_EQ(text->geometryVersion(), version + 1) << "only the rebuild, no push";
  // An empty string has no characters at all, where the blanks above had only invisible ones.
  // Several frames of animation must get through that as well.
  text->SetText("");
  wave->StartAnimating();
  game.StepFrames(3);
  EXPECT_TRUE(Offsets().empty());
}

}  // namespace
}  // namespace menus_test
