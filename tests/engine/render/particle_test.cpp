// Particle systems: emission over time, playback states, kill planes and the
// per-particle read and write the fades use.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

// The tests build their systems through System() and then drive them with fixed frame steps, so
// each expected count is rate times simulated time. engine is declared before scene, so it already
// exists when CreateScene runs.
class ParticleTest : public ::testing::Test {
 protected:
  // The object starts inactive so that the settings are in place before activation, which is when
  // playOnAwake takes effect. The 100 s lifetime outlasts these runs, so no particle dies of age
  // unless a test shortens it.
  ParticleSystem& System(bool playOnAwake = true, float rate = 10.0f) {
    GameObject& go = scene.CreateGameObject("Particles", nullptr, false);
    ParticleSystem& ps = go.AddComponent<ParticleSystem>();
    ps.main.playOnAwake = playOnAwake;
    ps.main.startLifetime = 100.0f;
    ps.emission.rateOverTime = rate;
    go.SetActive(true);
    return ps;
  }
  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
};

TEST_F(ParticleTest, EmitsRateTimesMultiplierPerSecond) {
  struct Case {
    float rate, multiplier, seconds;
    int expected;
  } cases[] = {{10, 1, 1, 10}, {10, 0.35f, 2, 7}, {3, 1, 0.25f, 0}, {3, 1, 1, 3}, {0, 1, 5, 0}};
  for (const Case& c : cases) {
    ParticleSystem& ps = System(true, c.rate);
    ps.emission.rateOverTimeMultiplier = c.multiplier;
    // Adding 0.5 rounds to the nearest whole frame, since a float division may land just under it:
    // 2 s gives 40 frames and 0.25 s gives 5. A partial particle is not emitted, so 3 per second
    // for 0.25 s is 0.75 and counts as 0.
    int frames = static_cast<int>(c.seconds / 0.05f + 0.5f);
    engine.StepFrames(frames, 0.05);
    EXPECT_EQ(ps.particleCount(), c.expected) << c.rate << " x " << c.multiplier << " for " << c.seconds << " s";
    // The cases share one scene, so each system is removed before the next is made.
    DestroyImmediate(ps.gameObject());
  }
}

TEST_F(ParticleTest, PlaysOnActivationAndStopsAsAsked) {
  ParticleSystem& idle = System(false);
  engine.StepFrames(10, 0.1);
  EXPECT_TRUE(idle.isStopped());
  EXPECT_EQ(idle.particleCount(), 0);

  ParticleSystem& ps = System(true);
  engine.StepFrames(10, 0.1);
  ASSERT_EQ(ps.particleCount(), 10);

  // Pausing freezes emission as well as ageing, and Play() carries on from the 10 kept particles
  // instead of starting over: one more second makes 20.
  ps.Pause();
  engine.StepFrames(10, 0.1);
  EXPECT_TRUE(ps.isPaused());
  EXPECT_EQ(ps.particleCount(), 10);  // paused: kept, not moved, none new
  ps.Play();
  engine.StepFrames(10, 0.1);
  EXPECT_EQ(ps.particleCount(), 20);

  // StopEmitting ends only the births. The system still counts as playing while particles live,
  // whereas the plain Stop() further down clears them at once and leaves it stopped.
  ps.Stop(ParticleSystemStopBehavior::StopEmitting);
  engine.StepFrames(10, 0.1);
  EXPECT_EQ(ps.particleCount(), 20);  // living ones live on
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());

  ps.Stop();
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleTest, ParticlesDieOfAgeAndBeyondKillPlanes) {
  ParticleSystem& ps = System(true, 10);
  // At 10 per second one particle is born each 0.1 s frame. With a lifetime of 0.45 s those aged
  // about 0, 0.1, 0.2, 0.3 and 0.4 s are alive, which makes 5 however long the system runs.
  ps.main.startLifetime = 0.45f;
  engine.StepFrames(20, 0.1);
  EXPECT_EQ(ps.particleCount(), 5);  // born in the last half second only

  // Moving right at 1 unit/s; a plane at x = 2 facing -x kills beyond it.
  ParticleSystem& drift = System(true, 10);
  // With no start speed the shape adds no motion of its own, so startVelocity alone decides the
  // path.
  drift.main.startSpeed = 0.0f;
  drift.main.startVelocity = {1, 0, 0};
  GameObject& plane = scene.CreateGameObject("Kill plane");
  plane.transform().localPosition = {2, 0, 0};
  plane.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));  // up is -x
  drift.killPlanes.push_back(&plane);
  // Four seconds would carry the oldest particle to about x = 4, so the plane must have removed
  // some. A particle needs 2 s to reach it, which leaves about 20 alive, and the limit of 21
  // allows for one on the boundary.
  engine.StepFrames(40, 0.1);
  std::vector<Particle> live;
  int n = drift.GetParticles(live);
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; ++i) EXPECT_LE(live[i].position.x, 2.0f + 1e-4f);
  EXPECT_LE(n, 21);
}

TEST_F(ParticleTest, ParticlesCanBeReadRecolouredAndWrittenBack) {
  ParticleSystem& ps = System(false);
  ps.main.startColor = Color(1, 0.5f, 0.25f, 1);
  // Emit() works on a system that was never played and needs no frame step.
  ps.Emit(4);
  // The buffer is larger than the particle count on purpose: the return value, not the buffer's
  // size, says how many entries are valid.
  std::vector<Particle> buffer(10);
  int n = ps.GetParticles(buffer);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(buffer.size(), 10u);  // never shrunk
  for (int i = 0; i < n; ++i) buffer[i].startColor.a *= 0.5f;
  buffer[3].remainingLifetime = 0;  // written back dead: gone
  ps.SetParticles(buffer, n);
  std::vector<Particle> again;
  ASSERT_EQ(ps.GetParticles(again), 3);
  // Alpha was 1 and was halved once, while green keeps its start value of 0.5, so only the edited
  // channel changed.
  EXPECT_FLOAT_EQ(again[0].startColor.a, 0.5f);
  EXPECT_FLOAT_EQ(again[0].startColor.g, 0.5f);
}

TEST_F(ParticleTest, ShapesEmitInsideTheirScale) {
  ParticleSystem& rect = System(false);
  rect.shape.shapeType = ParticleSystemShapeType::Rectangle;
  // The scale is the full size, centred on the shape's position: 8 wide around x = 1 spans -3 to
  // 5, and 2 high spans -1 to 1.
  rect.shape.scale = {8, 2, 1};
  rect.shape.position = {1, 0, 0};
  rect.Emit(200);
  ParticleSystem& edge = System(false);
  edge.shape.shapeType = ParticleSystemShapeType::SingleSidedEdge;
  edge.shape.scale = {6, 1, 1};
  edge.Emit(200);
  std::vector<Particle> p;
  int n = rect.GetParticles(p);
  // The start values lie outside the rectangle, so the first particle replaces both. The later
  // limits sit one unit inside each end, which 200 evenly spread particles reach with near
  // certainty.
  float minX = 99, maxX = -99;
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(p[i].position.x, -3.0f);
    EXPECT_LE(p[i].position.x, 5.0f);
    EXPECT_LE(std::abs(p[i].position.y), 1.0f);
    minX = std::min(minX, p[i].position.x);
    maxX = std::max(maxX, p[i].position.x);
  }
  EXPECT_LT(minX, -2.0f);  // spread over the whole width
  EXPECT_GT(maxX, 4.0f);
  // The edge has no height, so its particles start at exactly y = 0, and its width of 6 gives 3 to
  // each side.
  n = edge.GetParticles(p);
  for (int i = 0; i < n; ++i) {
    EXPECT_LE(std::abs(p[i].position.x), 3.0f);
    EXPECT_EQ(p[i].position.y, 0.0f);
    EXPECT_GT(p[i].velocity.y, 0.0f);  // the edge emits to its +y side
  }
}

TEST_F(ParticleTest, LiveParticlesBecomeBillboardsFacingTheCamera) {
  GameObject& cam = scene.CreateGameObject("Camera");
  cam.transform().localPosition = {0, 0, -10};
  Camera& camera = cam.AddComponent<Camera>();
  // The null backend draws nothing but records counts, which lets the test see what a frame would
  // have drawn.
  auto backend = std::make_shared<NullRenderBackend>();
  RenderSystem render(engine, backend);
  ParticleSystem& ps = System(false);
  ps.main.startSize = 2.0f;
  ps.Emit(3);
  engine.StepFrame();
  EXPECT_EQ(backend->billboards, 3);
  BillboardBatch batch;
  ASSERT_TRUE(ps.BuildBillboards(camera, batch));
  // Each particle becomes a quad of four vertices, so three make 12. Vertices 0 and 1 span one
  // side, whose length is the start size of 2.
  ASSERT_EQ(batch.vertices.size(), 12u);
  glm::vec3 across = batch.vertices[1].position - batch.vertices[0].position;
  EXPECT_NEAR(glm::length(across), 2.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(across, glm::vec3(0, 0, 1)), 0.0f, 1e-5f);  // in the view plane
}

}  // namespace
}  // namespace engine
