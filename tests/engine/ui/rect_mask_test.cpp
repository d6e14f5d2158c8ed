// A mask over a scrolled list: what lies under it draws clipped to its
// rectangle and takes pointer hits only inside it.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/rect_mask.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

class RectMaskTest : public UiFixture {
 protected:
  RectMaskTest() {
    events = &scene.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    viewport = &Rect("Viewport", root(), {400, 200});
    viewport->gameObject().AddComponent<RectMask>();
    // A row half inside the viewport's top edge, and one wholly below it.
    ImageRect("Edge", *viewport, {300, 100}, {0, 100});
    ImageRect("Below", *viewport, {300, 100}, {0, -250});
    ImageRect("Behind", root(), {1000, 1000}, {0, 0}).gameObject().transform().SetSiblingIndex(0);
    Canvas::ForceUpdateCanvases();
  }
  // Screen point of a canvas position (the canvas is 1920 x 1080 at scale 1).
  static glm::vec2 At(float x, float y) { return {960 + x, 540 + y}; }
  std::string HitAt(float x, float y) {
    GameObject* hit = events->RaycastAt(At(x, y));
    return hit ? hit->name() : "none";
  }

  EventSystem* events = nullptr;
  RectTransform* viewport = nullptr;
};

TEST_F(RectMaskTest, HitsUnderTheMaskCountOnlyInsideItsRectangle) {
  struct Case {
    glm::vec2 point;
    const char* hit;
  };
  const Case cases[] = {
      {{0, 80}, "Edge"},      // the row's visible half
      {{0, 130}, "Behind"},   // the row's half above the viewport
      {{0, -250}, "Behind"},  // the row wholly below it
      {{0, 0}, "Behind"},     // inside, between the rows: the viewport itself draws nothing
      {{190, 90}, "Behind"},  // inside the viewport, beside the row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitAt(c.point.x, c.point.y), c.hit) << c.point.x << ", " << c.point.y;
  }
  viewport->gameObject().GetComponent<RectMask>()->SetEnabled(false);
  EXPECT_EQ(HitAt(0, 130), "Edge") << "a disabled mask clips nothing";
  EXPECT_EQ(HitAt(0, -250), "Below");
}

TEST_F(RectMaskTest, CommandsUnderTheMaskCarryItsScreenRectangleAndNestedMasksIntersect) {
  UiDrawList list;
  UiSystem::BuildDrawList(list);
  const UiRect viewportOnScreen{760, 440, 400, 200};
  int clipped = 0, unclipped = 0;
  for (const UiDrawCommand& c : list.commands()) {
    if (c.clip) {
      EXPECT_EQ(*c.clip, viewportOnScreen);
      ++clipped;
    } else {
      ++unclipped;
    }
  }
  EXPECT_EQ(clipped, 1) << "both rows batch into one clipped command";
  EXPECT_EQ(unclipped, 1) << "the image behind the viewport";

  RectTransform& inner = Rect("Inner", *viewport, {100, 400}, {150, 0});
  inner.gameObject().AddComponent<RectMask>();
  ImageRect("InnerRow", inner, {50, 50});
  Canvas::ForceUpdateCanvases();
  list.Clear();
  UiSystem::BuildDrawList(list);
  ASSERT_FALSE(list.commands().empty());
  ASSERT_TRUE(list.commands().back().clip);
  EXPECT_EQ(*list.commands().back().clip, (UiRect{1060, 440, 100, 200}));
  EXPECT_FALSE(list.clip()) << "the list ends unclipped";
}

}  // namespace
}  // namespace engine
