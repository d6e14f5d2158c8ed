/*
 * Checks the numbers that canvas scaling, anchors and layout groups produce. The scaler is tested
 * alone on plain values, while the other tests put rectangles under the fixture's canvas. Some
 * read geometry straight after a setter; others first need a canvas update, a forced rebuild or a
 * whole engine frame. Many expected values are written as sums of the paddings, spacings and half
 * sizes that make them up.
 */
#include <gtest/gtest.h>

#include "engine/ui/layout_group.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

constexpr float kEps = 1e-3f;

// Compares each axis on its own, so one call can report two failures. They are reported at these
// lines rather than at the caller's.
void ExpectVec(glm::vec2 actual, glm::vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
}

struct ScaleCase {
  glm::vec2 screen;
  float match;
  float expected;
};

TEST(CanvasScalerTest, MatchBlendsWidthAndHeightInLogSpace) {
  CanvasScaler s;
  s.referenceResolution = {1920, 1080};
  // The blend interpolates the base-2 logarithms of the two ratios. For 960x1080 at 0.5 they are
  // -1 and 0, so the scale is 2^-0.5 = 0.70711, where a plain average of 0.5 and 1 would give
  // 0.75. For 1080x1920 at 0.8 they are about -0.83 and 0.83, which gives 2^0.498 = 1.4123.
  const ScaleCase cases[] = {
      {{1920, 1080}, 0.0f, 1.0f}, {{3840, 2160}, 0.5f, 2.0f}, {{960, 1080}, 0.0f, 0.5f},
      {{960, 1080}, 1.0f, 1.0f},  {{960, 1080}, 0.5f, 0.70711f}, {{1080, 1920}, 0.8f, 1.4123f},
  };
  for (const ScaleCase& c : cases) {
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.ComputeScaleFactor(c.screen), c.expected, 1e-3f) << c.screen.x << "x" << c.screen.y << " " << c.match;
  }
  // In this mode the screen size and the match value left over from the loop have no effect.
  s.uiScaleMode = ScaleMode::ConstantPixelSize;
  s.scaleFactor = 2.0f;
  EXPECT_EQ(s.ComputeScaleFactor({100, 100}), 2.0f);
}

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, RootCanvasFillsTheScreenInReferenceUnits) {
  ExpectVec(root().size(), {1920, 1080});
  UiScreen::Set({960, 540});
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(canvas->scaleFactor(), 0.5f, kEps);
  // The size is in canvas units, 960 / 0.5 = 1920, so it does not change with the screen.
  ExpectVec(root().size(), {1920, 1080});
  // A point at the canvas centre is the screen centre.
  RectTransform& r = Rect("r", root(), {100, 100});
  glm::vec3 corners[4];
  r.GetWorldCorners(corners);
  // World corners are in screen pixels: 100 units at scale 0.5 are 50 pixels, 25 to each side of
  // the centre. Corner 0 is the bottom left and corner 2 the top right.
  ExpectVec(glm::vec2(corners[0]), {480 - 25, 270 - 25});
  ExpectVec(glm::vec2(corners[2]), {480 + 25, 270 + 25});
}

TEST_F(LayoutTest, AnchorsPivotAndPositionPlaceTheRectangle) {
  RectTransform& panel = Rect("panel", root(), {400, 200});
  // Anchored to the top right corner, pivot at its own top right, inset by 10.
  RectTransform& badge = Rect("badge", panel, {50, 20});
  badge.SetAnchors({1, 1}, {1, 1});
  badge.SetPivot({1, 1});
  badge.SetAnchoredPosition({-10, -10});
  // The panel's space has its origin at its centred pivot, so its top right is (200, 100) and the
  // inset leaves (190, 90).
  ExpectVec(badge.PointInSpaceOf(panel, {0, 0}), {190, 90});
  glm::vec3 corners[4];
  badge.GetWorldCorners(corners);
  ExpectVec(glm::vec2(corners[2]), {960 + 190, 540 + 90});

  // Stretched between anchors: size is the anchors' span plus the size delta.
  RectTransform& bar = Rect("bar", panel, {0, 0});
  bar.SetAnchors({0, 0}, {1, 0.5f});
  // The anchors span 400 x 100 of the panel, and the delta takes 20 off the width.
  bar.SetSizeDelta({-20, 0});
  ExpectVec(bar.size(), {380, 100});
  // Anchors stay as they are, so a height of 30 on a span of 100 means a vertical size delta of
  // -70.
  bar.SetSizeWithCurrentAnchors(RectAxis::Vertical, 30);
  ExpectVec(bar.size(), {380, 30});

  panel.SetSizeDelta({600, 200});  // children follow their anchors
  ExpectVec(bar.size(), {580, 30});
  ExpectVec(badge.PointInSpaceOf(panel, {0, 0}), {290, 90});
}

TEST_F(LayoutTest, MovingTheTransformIsReadBackAsAnchoredPosition) {
  RectTransform& r = Rect("r", root(), {10, 10}, {5, 5});
  r.transform().localPosition.x = 100;  // what a tween on the transform does
  // The untouched y still reads 5, and the update below must not put the old x back.
  ExpectVec(r.anchoredPosition(), {100, 5});
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(r.transform().localPosition.x, 100, kEps);
}

TEST_F(LayoutTest, SizeChangesAreReported) {
  RectTransform& r = Rect("r", root(), {10, 10});
  r.SetAnchors({0, 0}, {1, 1});
  int changes = 0;
  // Added after the anchors are set, so the resize they cause is not counted.
  r.AddDimensionsChangedListener([&] { ++changes; });
  r.SetAnchoredPosition({3, 3});
  EXPECT_EQ(changes, 0);
  // The anchors stretch over the root, so its new size in canvas units resizes r as well.
  UiScreen::Set({1080, 1920});  // the window turns to portrait
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(changes, 1);
  // Nothing has changed since the last update, so a second one must stay silent.
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(changes, 1);
}

TEST_F(LayoutTest, VerticalGroupStacksChildrenFromTheTop) {
  RectTransform& list = Rect("list", root(), {200, 300});
  auto& group = list.gameObject().AddComponent<VerticalLayoutGroup>();
  group.padding = {10, 10, 20, 0};
  group.spacing = 5;
  group.childControlWidth = true;
  group.childControlHeight = false;
  group.childForceExpandHeight = false;
  RectTransform& a = Rect("a", list, {0, 40});
  RectTransform& hidden = Rect("hidden", list, {0, 40});
  // An inactive child takes neither height nor spacing. If it did, b would sit 40 + 5 lower.
  hidden.gameObject().SetActive(false);
  RectTransform& b = Rect("b", list, {0, 60});
  LayoutRebuilder::ForceRebuildLayoutImmediate(list);

  ExpectVec(a.size(), {180, 40});  // width controlled: full inner width
  // Centres in the list's space (pivot at its centre, 150 above to its top).
  ExpectVec(a.PointInSpaceOf(list), {0, 150 - 20 - 20});
  // From the top: padding 20, a's 40, spacing 5, then half of b's 60, which puts the centre at 55.
  ExpectVec(b.PointInSpaceOf(list), {0, 150 - 20 - 40 - 5 - 30});
  EXPECT_NEAR(group.preferredHeight(), 20 + 40 + 5 + 60, kEps);
}

TEST_F(LayoutTest, HorizontalGroupSharesSpaceAndAligns) {
  RectTransform& row = Rect("row", root(), {300, 50});
  auto& group = row.gameObject().AddComponent<HorizontalLayoutGroup>();
  group.childControlWidth = true;
  group.childControlHeight = true;
  group.childForceExpandWidth = true;
  group.childForceExpandHeight = false;
  RectTransform& a = Rect("a", row, {0, 0});
  auto& ea = a.gameObject().AddComponent<LayoutElement>();
  ea.preferredWidthValue = 50;
  ea.preferredHeightValue = 20;
  RectTransform& b = Rect("b", row, {0, 0});
  b.gameObject().AddComponent<LayoutElement>().preferredWidthValue = 150;
  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  // 100 spare split evenly between the two expanding children.
  ExpectVec(a.size(), {100, 20});
  // The preferred widths 50 and 150 leave 100 of 300, so each child gains 50. No preferred height
  // is set for b and heights do not expand, so its height is 0.
  ExpectVec(b.size(), {200, 0});

  group.childForceExpandWidth = false;
  group.childAlignment = TextAnchor::MiddleRight;
  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  ExpectVec(a.size(), {50, 20});
  // The children now take 200 and end at the row's right edge, 150. They start at -50, and a's
  // centre is at -25.
  EXPECT_NEAR(a.PointInSpaceOf(row).x, 150 - 200 + 25, kEps);  // pushed right
  EXPECT_NEAR(a.PointInSpaceOf(row).y, 0, kEps);               // centred vertically
}

TEST_F(LayoutTest, FitterSizesABoxToItsGroupAndMarkedLayoutsRebuildBeforeDrawing) {
  RectTransform& box = Rect("box", root(), {10, 10});
  auto& group = box.gameObject().AddComponent<HorizontalLayoutGroup>();
  group.padding = {4, 4, 2, 2};
  group.spacing = 2;
  group.childForceExpandWidth = false;
  auto& fitter = box.gameObject().AddComponent<ContentSizeFitter>();
  fitter.horizontalFit = FitMode::PreferredSize;
  fitter.verticalFit = FitMode::PreferredSize;
  Rect("n1", box, {30, 20});
  RectTransform& n2 = Rect("n2", box, {12, 16});
  engine.StepFrame();  // the render pass rebuilds marked layouts
  // Widths add up along the row, but the height comes from the tallest child, 20, plus padding.
  ExpectVec(box.size(), {4 + 30 + 2 + 12 + 4, 2 + 20 + 2});

  n2.SetSizeDelta({40, 16});
  LayoutRebuilder::ForceRebuildLayoutImmediate(box);
  ExpectVec(box.size(), {4 + 30 + 2 + 40 + 4, 24});
}

}  // namespace
}  // namespace engine
