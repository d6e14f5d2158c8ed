// Picking maths: camera rays and projections, planes and box colliders.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/physics.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

// Compares axis by axis, so a failure names the component that is off.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A display without a window gives the screen a fixed portrait size of 1080 x 1920, from which
    // the pixel positions in the tests are worked out.
    display = std::make_shared<NullDisplay>();
    display->state.width = 1080;
    display->state.height = 1920;
    Screen::SetDisplay(display);
    GameObject& go = scene.CreateGameObject("Camera");
    // Away from the origin on all three axes, so a ray or projection that left out the camera's
    // position would fail.
    go.transform().localPosition = {2, 3, -18};
    camera = &go.AddComponent<Camera>();
    camera->fieldOfView = 50;
  }
  // Screen holds the display statically; detaching it keeps one test's size and modes out of the
  // next.
  void TearDown() override { Screen::SetDisplay(nullptr); }

  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  std::shared_ptr<NullDisplay> display;
  Camera* camera = nullptr;
};

TEST_F(CameraTest, CentreRayRunsAlongTheCameraForward) {
  // (540, 960) is half of 1080 x 1920. The ray starts on the near plane, not at the camera itself,
  // so its z is -18 plus the near distance.
  Ray ray = camera->ScreenPointToRay({540, 960, 0});
  ExpectNear(ray.direction, {0, 0, 1});
  ExpectNear(ray.origin, {2, 3, -18 + camera->nearClipPlane});

  // A quarter turn about the y axis carries forward from +z to +x.
  camera->transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  ExpectNear(camera->ScreenPointToRay({540, 960, 0}).direction, {1, 0, 0});
}

TEST_F(CameraTest, ScreenEdgesSpanTheFieldOfView) {
  // Top centre of the screen: half the vertical field of view above forward.
  Ray top = camera->ScreenPointToRay({540, 1920, 0});
  // The field of view of 50 degrees is vertical, so the top edge lies 25 degrees above forward.
  EXPECT_NEAR(glm::degrees(std::atan2(top.direction.y, top.direction.z)), 25.0f, 1e-3f);
  // Right edge: the horizontal half-angle follows the aspect.
  Ray right = camera->ScreenPointToRay({1080, 960, 0});
  // The aspect scales the tangent, not the angle: tan 25 is about 0.466, times 0.5625 gives 0.262,
  // an angle of about 14.7 degrees.
  float expected = glm::degrees(std::atan(std::tan(glm::radians(25.0f)) * 1080.0f / 1920.0f));
  EXPECT_NEAR(glm::degrees(std::atan2(right.direction.x, right.direction.z)), expected, 1e-3f);
  EXPECT_GT(right.direction.x, 0);  // screen x grows to the camera's right
}

TEST_F(CameraTest, WorldToScreenAndBackRoundTrip) {
  camera->transform().localRotation = glm::quat(glm::radians(glm::vec3(20, -15, 5)));
  for (glm::vec3 world : {glm::vec3(0, 0, 0), glm::vec3(4, -2, 3), glm::vec3(-1, 6, 10)}) {
    // The z of a screen point carries its depth, which the way back needs to pick one point along
    // the ray.
    glm::vec3 screen = camera->WorldToScreenPoint(world);
    EXPECT_GT(screen.z, 0) << "in front of the camera";
    ExpectNear(camera->ScreenToWorldPoint(screen), world);
  }
  // Viewport corners at a depth lie on the frustum: the stage bounds use this.
  glm::vec3 bottomLeft = camera->ViewportToWorldPoint({0, 0, 18});
  // Viewport x and y run from 0 to 1 and z is a depth, here 18. The last check below makes sure
  // that x grows towards the camera's right and not its left.
  glm::vec3 bottomRight = camera->ViewportToWorldPoint({1, 0, 18});
  ExpectNear(camera->WorldToViewportPoint(bottomLeft), {0, 0, 18});
  ExpectNear(camera->WorldToViewportPoint(bottomRight), {1, 0, 18});
  EXPECT_GT(glm::dot(bottomRight - bottomLeft, camera->transform().right()), 0);
}

TEST_F(CameraTest, ANewScreenSizeIsReportedFromTheNextFrame) {
  RenderSystem render(engine);
  Screen::SetResolution(800, 600, true);
  EXPECT_EQ(Screen::width(), 1080);  // not before the next frame
  engine.StepFrame();
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 600);
  EXPECT_TRUE(Screen::fullScreen());
  // The camera's aspect follows the new size, from 0.5625 to about 1.33.
  EXPECT_NEAR(camera->aspect(), 800.0f / 600.0f, 1e-6f);

  Screen::SetFullScreen(false);
  engine.StepFrame();
  EXPECT_FALSE(Screen::fullScreen());
  EXPECT_EQ(Screen::width(), 800);  // the size stays

  LogCapture log;
  // A width of 0 makes the whole request invalid, so the earlier 800 stays and a warning is
  // logged.
  Screen::SetResolution(0, 600, false);
  engine.StepFrame();
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_TRUE(log.Contains(LogType::Warning, "Ignored a resolution"));
}

TEST_F(CameraTest, DisplayModesComeAsTheDisplayReportsThem) {
  display->modes = {{1280, 720, 60}, {1280, 720, 144}, {1920, 1080, 60}};
  EXPECT_EQ(Screen::resolutions().size(), 3u);  // callers drop repeated sizes
  // With this display the safe area is the full screen, with no margins.
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1080, 1920}));
}

TEST(PlaneTest, RaycastReportsDistanceParallelAndBehind) {
  // The plane is given by its normal and a point on it: here z = 0, facing the rays that come from
  // negative z.
  Plane board({0, 0, -1}, {0, 0, 0});
  float enter = -1;
  EXPECT_TRUE(board.Raycast(Ray({1, 2, -10}, {0, 0, 1}), enter));
  EXPECT_NEAR(enter, 10.0f, 1e-5f);
  // The direction has length sqrt(2). The reported distance is about 14.14 and not 10, so it is
  // measured in world units along a unit direction.
  EXPECT_TRUE(board.Raycast(Ray({0, 0, -10}, {0, 1, 1}), enter));
  EXPECT_NEAR(enter, 10.0f * std::sqrt(2.0f), 1e-4f);

  // A parallel ray misses and sets the distance to 0, while a plane behind the ray misses with a
  // negative distance; a caller can tell the two apart by enter.
  EXPECT_FALSE(board.Raycast(Ray({0, 0, -10}, {1, 0, 0}), enter));
  EXPECT_EQ(enter, 0.0f);
  EXPECT_FALSE(board.Raycast(Ray({0, 0, -10}, {0, 0, -1}), enter));  // plane behind
  EXPECT_LT(enter, 0.0f);
}

class ColliderTest : public ::testing::Test {
 protected:
  // Builds a collider centred on its object, so the position passed in is also the middle of the
  // box.
  BoxCollider& Box(const glm::vec3& at, const glm::vec3& size = glm::vec3(1.0f)) {
    GameObject& go = scene.CreateGameObject("Box");
    go.transform().localPosition = at;
    return go.AddComponent<BoxCollider>(glm::vec3(0.0f), size);
  }
  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
};

TEST_F(ColliderTest, RayHitsTheNearestLiveBoxOnItsFace) {
  BoxCollider& near = Box({0, 0, 0});
  BoxCollider& far = Box({0, 0, 5});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0.2f, -10}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.collider, &near);
  // The ray starts 10 from the box's centre, and the near face is half a unit closer.
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  ExpectNear(hit.point, {0, 0.2f, -0.5f});
  ExpectNear(hit.normal, {0, 0, -1});

  // An inactive object takes no part in raycasts, so the same line now reaches the farther box.
  near.gameObject().SetActive(false);
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.collider, &far);
  // The far box's face is at z = 4.5, that is 14.5 from the origin of the ray and beyond the limit
  // of 10.
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, 1}), hit, 10.0f));  // beyond maxDistance
  EXPECT_FALSE(Physics::Raycast(Ray({3, 0, -10}, {0, 0, 1}), hit));
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 10}, {0, 0, 1}), hit));  // boxes behind the ray
}

TEST_F(ColliderTest, TurnedAndScaledBoxesAreHitInWorldUnits) {
  BoxCollider& box = Box({0, 0, 0}, {1, 1, 1});
  box.transform().localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
  // The unit box grows to 2 x 2 x 2, so its half size is 1. Results must come back in world units,
  // not in the box's unscaled local ones.
  box.transform().localScale = {2, 2, 2};
  RaycastHit hit;
  // Turned 45 degrees, the 2 x 2 face reaches sqrt(2) up the y axis.
  ASSERT_TRUE(box.Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit, 100));
  EXPECT_NEAR(hit.distance, 10 - std::sqrt(2.0f), 1e-4f);
  // The diamond's corners reach about 1.414 along x, so a ray at 1.5 passes just outside.
  EXPECT_FALSE(box.Raycast(Ray({1.5f, 10, 0}, {0, -1, 0}), hit, 100));  // outside the diamond
  ASSERT_TRUE(box.Raycast(Ray({0, 0, -10}, {0, 0, 1}), hit, 100));
  // Turning about z does not move the front face, which is at z = -1: 10 less 1 gives 9.
  EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
  ExpectNear(hit.normal, {0, 0, -1});
}

TEST_F(ColliderTest, ARayFromInsideHitsWhereItLeaves) {
  BoxCollider& box = Box({0, 0, 0}, {2, 2, 2});
  RaycastHit hit;
  ASSERT_TRUE(box.Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit, 100));
  // The centre is 1 unit from each face of a 2-unit box, so the exit on the +x side is reported at
  // 1 rather than a hit at 0.
  EXPECT_NEAR(hit.distance, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
