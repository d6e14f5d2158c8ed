// Particles on a canvas, without a renderer: their quads in the draw list and
// their absence from the cameras' frame.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_particles.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

class UiParticlesTest : public UiFixture {
 protected:
  ParticleSystem& System(GameObject& go) {
    ParticleSystem& ps = go.AddComponent<ParticleSystem>();
    // Without automatic play, the particles come only from the tests' Emit calls, so their counts
    // are exact.
    ps.main.playOnAwake = false;
    // At zero speed, particles stay where they were emitted, which makes the quad positions
    // predictable.
    ps.main.startSpeed = 0.0f;
    ps.main.startSize = 40.0f;
    ps.main.startColor = Color(0, 1, 0, 1);
    return ps;
  }
};

TEST_F(UiParticlesTest, QuadsFollowTheCanvasScaleAndTheGraphicsColour) {
  GameObject& go = Rect("sparks", root(), {10, 10}, {100, 0}).gameObject();
  System(go).Emit(2);
  UiParticles& particles = go.AddComponent<UiParticles>();
  particles.SetColor({1, 1, 1, 0.5f});
  // Half the reference resolution: everything on the canvas at half size.
  UiScreen::Set({960, 540});
  Canvas::ForceUpdateCanvases();
  UiDrawList list;
  UiSystem::BuildDrawList(list);

  ASSERT_EQ(list.QuadCount(), 2u);
  const std::vector<UiVertex>& v = list.commands()[0].vertices;
  // At scale 0.5 the offset of 100 becomes 50 and the size of 40 becomes 20. Vertex 0 is the lower
  // left corner, 10 from the centre on each axis.
  EXPECT_NEAR(v[0].position.x, 480 + 50 - 10, 1e-3f);
  EXPECT_NEAR(v[0].position.y, 270 - 10, 1e-3f);
  EXPECT_NEAR(v[2].position.x - v[0].position.x, 20.0f, 1e-3f);
  EXPECT_NEAR(v[2].position.y - v[0].position.y, 20.0f, 1e-3f);
  // The particle's green is multiplied by the graphic's colour, and alpha 0.5 * 255 = 127.5 rounds
  // to 128.
  EXPECT_EQ(v[0].color, glm::u8vec4(0, 255, 0, 128));

  particles.SetAlpha(0.0f);
  // The list keeps its commands between builds, so the old quads must go before counting again.
  list.Clear();
  UiSystem::BuildDrawList(list);
  EXPECT_EQ(list.QuadCount(), 0u);
}

TEST_F(UiParticlesTest, CamerasDrawOnlyTheSystemsOutsideTheUi) {
  scene.CreateGameObject("Camera").AddComponent<Camera>();
  GameObject& onCanvas = Rect("sparks", root(), {10, 10}).gameObject();
  System(onCanvas).Emit(4);
  onCanvas.AddComponent<UiParticles>();
  GameObject& inScene = scene.CreateGameObject("Smoke");
  // Five units along +z puts the smoke in front of the camera, which stays at the origin.
  inScene.transform().localPosition = {0, 0, 5};
  System(inScene).Emit(3);

  RenderSystem render(engine);
  RenderFrame frame = render.BuildFrame();
  ASSERT_EQ(frame.cameras.size(), 1u);
  ASSERT_EQ(frame.cameras[0].billboards.size(), 1u);
  // Three particles at four vertices each make 12. The four on the canvas would have added 16 more
  // or a second billboard entry.
  EXPECT_EQ(frame.cameras[0].billboards[0].vertices.size(), 3u * 4);
}

}  // namespace
}  // namespace engine
