// Mesh views in the draw list, without a renderer: their place in the order,
// their pixels and what their camera selects.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_mesh_view.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

class UiMeshViewTest : public UiFixture {};

TEST_F(UiMeshViewTest, SitsBetweenTheGraphicsAroundItWithTheLayersOfItsCamera) {
  GameObject& eye = scene.CreateGameObject("Eye");
  Camera& camera = eye.AddComponent<Camera>();
  camera.cullingMask = 1u << 8;
  camera.SetEnabled(false);
  auto material = Material::Create("Glaze/Lit");
  for (int layer : {0, 8}) {
    GameObject& go = scene.CreateGameObject("Mesh");
    go.transform().localPosition = {0, 0, 5};
    go.AddComponent<MeshRenderer>(Meshes::Box({1, 1, 1}), std::vector<std::shared_ptr<Material>>{material}).layer = layer;
  }

  ImageRect("before", root(), {200, 200});
  UiMeshView& view = Rect("view", root(), {100, 50}, {10, 0}).gameObject().AddComponent<UiMeshView>();
  view.camera = camera;
  ImageRect("after", root(), {20, 20});
  Canvas::ForceUpdateCanvases();
  UiDrawList list;
  UiSystem::BuildDrawList(list);

  // The two images would batch into one command; the view keeps them apart.
  ASSERT_EQ(list.commands().size(), 3u);
  EXPECT_EQ(list.commands()[0].custom, nullptr);
  EXPECT_EQ(list.commands()[2].custom, nullptr);
  auto* draw = dynamic_cast<const UiSceneViewDraw*>(list.commands()[1].custom.get());
  ASSERT_NE(draw, nullptr);
  EXPECT_TRUE(list.commands()[1].vertices.empty());
  const CameraView& v = draw->view;
  EXPECT_EQ(v.x, 960 - 50 + 10);
  EXPECT_EQ(v.y, 540 - 25);
  EXPECT_EQ(v.width, 100);
  EXPECT_EQ(v.height, 50);
  EXPECT_EQ(v.clearFlags, CameraClearFlags::Depth);
  ASSERT_EQ(v.opaque.size(), 1u);  // the box on layer 8 only
  // Framed to the rectangle's aspect, not the screen's.
  EXPECT_NEAR(v.projection[1][1] / v.projection[0][0], 2.0f, 1e-4f);

  // Without a camera, or faded out, it adds nothing.
  view.SetAlpha(0.0f);
  list.Clear();
  UiSystem::BuildDrawList(list);
  EXPECT_EQ(list.commands().size(), 1u);
  view.SetAlpha(1.0f);
  view.camera = nullptr;
  list.Clear();
  UiSystem::BuildDrawList(list);
  EXPECT_EQ(list.commands().size(), 1u);
}

// Views that share a layer (one per objective icon, side by side far apart)
// each draw only the meshes in their own frame.
TEST_F(UiMeshViewTest, LeavesOutTheMeshesOutsideItsCamerasFrame) {
  GameObject& eye = scene.CreateGameObject("Eye");
  Camera& camera = eye.AddComponent<Camera>();
  camera.cullingMask = 1u << 8;
  camera.fieldOfView = 22.0f;
  camera.SetEnabled(false);
  auto material = Material::Create("Glaze/Lit");
  struct Placed {
    const char* name;
    glm::vec3 at;
    float size;
    bool drawn;
  };
  const Placed placed[] = {
      {"in front", {0, 0, 4}, 1.0f, true},
      {"behind", {0, 0, -4}, 1.0f, false},
      {"beside", {20, 0, 4}, 1.0f, false},
      {"beyond the far plane", {0, 0, camera.farClipPlane + 10.0f}, 1.0f, false},
      {"large, reaching in from beside", {6, 0, 4}, 12.0f, true},
  };
  for (const Placed& p : placed) {
    GameObject& go = scene.CreateGameObject(p.name);
    go.transform().localPosition = p.at;
    go.AddComponent<MeshRenderer>(Meshes::Box(glm::vec3(p.size)), std::vector<std::shared_ptr<Material>>{material})
        .layer = 8;
  }
  UiMeshView& view = Rect("view", root(), {100, 100}, {0, 0}).gameObject().AddComponent<UiMeshView>();
  view.camera = camera;
  Canvas::ForceUpdateCanvases();
  UiDrawList list;
  UiSystem::BuildDrawList(list);
  ASSERT_EQ(list.commands().size(), 1u);
  auto* draw = dynamic_cast<const UiSceneViewDraw*>(list.commands()[0].custom.get());
  ASSERT_NE(draw, nullptr);
  std::vector<std::string> drawn;
  for (const DrawItem& d : draw->view.opaque) {
    for (const Placed& p : placed) {
      if (glm::vec3(d.model[3]) == p.at) drawn.emplace_back(p.name);
    }
  }
  std::vector<std::string> expected;
  for (const Placed& p : placed) {
    if (p.drawn) expected.emplace_back(p.name);
  }
  EXPECT_EQ(drawn, expected);
}

}  // namespace
}  // namespace engine
