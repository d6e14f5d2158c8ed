// World texts without a renderer: which ones the UI system hands over, in
// which order, and in which units.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/text/world_text.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

class WorldTextTest : public ::testing::Test {
 protected:
  WorldText& Label(const char* text, glm::vec3 at, GameObject* parent = nullptr) {
    GameObject& go = scene.CreateGameObject(text, parent ? &parent->transform() : nullptr);
    go.transform().localPosition = at;
    go.transform().localScale = glm::vec3(0.01f);
    WorldText& t = go.AddComponent<WorldText>();
    t.SetText(text);
    return t;
  }
  // The x of the first glyph of each text, in drawing order.
  std::vector<float> DrawnAt(glm::vec3 eye) {
    UiDrawList list;
    UiSystem::BuildWorldDrawList(list, eye);
    std::vector<float> xs;
    for (const UiDrawCommand& c : list.commands()) xs.push_back(c.vertices.front().position.x);
    return xs;
  }

  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
};

TEST_F(WorldTextTest, FarthestTextComesFirstAndDisabledTextsNotAtAll) {
  WorldText& near = Label("A", {0, 0, 1});
  Label("B", {10, 0, 8});
  // Distinct materials keep the texts in commands of their own.
  near.fontMaterial();
  std::vector<float> order = DrawnAt({0, 0, 0});
  ASSERT_EQ(order.size(), 2u);
  EXPECT_GT(order[0], 5.0f);
  EXPECT_LT(order[1], 5.0f);
  // World units: a 36-unit font at scale 0.01 is well under a unit high.
  UiDrawList list;
  near.PopulateWorldDraw(list);
  ASSERT_FALSE(list.commands().empty());
  const std::vector<UiVertex>& v = list.commands()[0].vertices;
  EXPECT_GT(v[1].position.y - v[0].position.y, 0.05f);
  EXPECT_LT(v[1].position.y - v[0].position.y, 0.5f);

  near.SetEnabled(false);
  EXPECT_EQ(DrawnAt({0, 0, 0}).size(), 1u);
  near.SetEnabled(true);
  near.gameObject().SetActive(false);
  EXPECT_EQ(DrawnAt({0, 0, 0}).size(), 1u);
}

TEST_F(WorldTextTest, WithRenderingOffItDrawsThePushedGeometry) {
  WorldText& t = Label("ab", {0, 0, 0});
  UiDrawList rest;
  t.PopulateWorldDraw(rest);
  ASSERT_FALSE(rest.commands().empty());
  t.SetRenderingEnabled(false);
  for (auto& v : t.mutableTextInfo().meshInfo[0].vertices) v.y += 10.0f;
  t.UpdateVertexData();
  UiDrawList list;
  t.PopulateWorldDraw(list);
  ASSERT_FALSE(list.commands().empty());
  // 10 units at scale 0.01.
  EXPECT_NEAR(list.commands()[0].vertices[0].position.y - rest.commands()[0].vertices[0].position.y, 0.1f, 1e-3f);
}

TEST_F(WorldTextTest, UnderACanvasItStaysOutOfTheCanvasList) {
  GameObject& canvasObject = scene.CreateGameObject("Canvas");
  canvasObject.AddComponent<RectTransform>();
  canvasObject.AddComponent<Canvas>();
  Label("C", {0, 0, 0}, &canvasObject);
  Canvas::ForceUpdateCanvases();
  UiDrawList list;
  UiSystem::BuildDrawList(list);
  EXPECT_EQ(list.QuadCount(), 0u);
  EXPECT_EQ(DrawnAt({0, 0, -5}).size(), 1u);
}

}  // namespace
}  // namespace engine
