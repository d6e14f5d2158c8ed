// The camera: the fitting field of view, the timed and constant-speed
// transitions on the manual clock, the blocking flag and the soft follow.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "board/stage_data.h"
#include "engine/core/log.h"
#include "tests/presentation/presentation_fixture.h"

namespace presentation_test {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogType;

// Drives one CameraController wired to the fixture's camera, moving time forward with Run and
// Frame. The tests ask for a field of view or a pose, then read three places: the static
// transition and block queries, the controller's destination fields, and the camera itself. Target
// supplies the poses as scene objects, and Board supplies a stage record with nothing but its size
// filled in. The build kind and screen size are shared state outside the controller, so a test has
// to set them before it asks for a fit.
StageData Board(int width, int height) {
  StageData s;
  s.boardWidth = width;
  s.boardHeight = height;
  return s;
}

class CameraTest : public PresentationTest {
 protected:
  CameraTest() {
    GameObject& go = scene->CreateGameObject("Camera Controller");
    controller = &go.AddComponent<CameraController>();
    // The controller works on the fixture's own camera, so the tests can read its results straight
    // from `camera`.
    controller->_camera = engine::Ref<engine::Camera>(camera);
  }

  // Makes a pose to fly to. The default rotation is the identity, because glm::quat takes w first.
  // The transform is returned by reference and belongs to the scene object.
  engine::Transform& Target(const char* name, glm::vec3 position, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    GameObject& go = scene->CreateGameObject(name);
    go.transform().localPosition = position;
    go.transform().localRotation = rotation;
    return go.transform();
  }

  CameraController* controller = nullptr;
};

TEST_F(CameraTest, CameraSizeFitsTheBoardWithTheBuildsFormula) {
  struct Case {
    bool phone;
    int screenWidth, screenHeight;
    int boardWidth, boardHeight;
    float expected;
  };
  // The square boards show the lower limit at work: 5 x 5 gives 31 on desktop but only 30 on a
  // phone. The 6 x 8 phone row expects 49.23, far above the 25.06 checked below for a height of 8,
  // so only the width can produce it.
  const Case cases[] = {
      {false, 1920, 1080, 8, 6, 32.8f},   // the height term wins
      {false, 1920, 1080, 5, 5, 31.0f},
      {false, 1920, 1080, 2, 2, 30.0f},   // never below 30
      {true, 1080, 2400, 6, 8, 49.23f},   // the width term, at the camera's aspect
      {true, 1920, 1080, 5, 5, 30.0f},
      {true, 1080, 2400, 1, 1, 30.0f},
  };
  for (const Case& c : cases) {
    // GetCameraSize takes only the stage, so build kind and screen must both be in place before
    // the call.
    KWB::SetPhoneBuildForTests(c.phone);
    SetScreen(c.screenWidth, c.screenHeight);
    EXPECT_NEAR(CameraController::GetCameraSize(Board(c.boardWidth, c.boardHeight)), c.expected, 0.01f)
        << (c.phone ? "phone " : "desktop ") << c.boardWidth << " x " << c.boardHeight;
  }
  // The two phone terms.
  EXPECT_NEAR(CameraController::GetVerticalFOVForBoardSize(8.0f), 25.06f, 0.01f);
  SetScreen(1080, 2400);
  EXPECT_NEAR(CameraController::GetHorizontalFOVForBoardSize(6.0f), 40.65f, 0.01f);
}

TEST_F(CameraTest, AFieldOfViewTooWideForAProjectionIsClampedWithOneWarning) {
  KWB::SetPhoneBuildForTests(true);
  SetScreen(1080, 2400);
  StageData huge = Board(63, 101);
  // Confirms that the raw fit really exceeds 180 degrees; without this the clamp below might never
  // be reached.
  EXPECT_GT(CameraController::GetCameraSize(huge), 180.0f);
  LogCapture log;
  controller->SetFOVToStage(huge);
  // The change to the stage's field of view is timed, so the clamped value is read after the
  // transition has run out.
  Run(1.2);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 179.0f);
  controller->SetFOVToStage(huge);
  // The second request clamps the same stage again, yet the count stays at one.
  EXPECT_EQ(log.Count(LogType::Warning), 1u);
}

TEST_F(CameraTest, ZeroTimeTransitionsSetAtOnceAndThePoseCallsBackAfterItsHold) {
  controller->SetFOV(45.0f, 0.0f, true);
  // No frame has run yet: a zero time writes the field of view inside the call.
  EXPECT_FLOAT_EQ(camera->fieldOfView, 45.0f);

  engine::Transform& target = Target("Target", {3, 4, 5});
  int calls = 0;
  controller->MoveCameraToTargetInTime(target, 0.0f, true, [&] { ++calls; });
  // The destination is also written inside the call; only the callback and the end of the
  // transition wait.
  EXPECT_EQ(controller->destinationPosition, glm::vec3(3, 4, 5));
  EXPECT_TRUE(CameraController::isTransitioning());
  EXPECT_TRUE(CameraController::shouldBlockInput());
  // The two runs bracket the hold: nothing has fired after 0.35 s, and the callback has fired once
  // by 0.45 s.
  Run(0.35);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(CameraController::shouldBlockInput()) << "the hold counts as the transition";
  Run(0.1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(CameraController::isTransitioning());
  EXPECT_FALSE(CameraController::shouldBlockInput()) << "the block ends with the routines";
}

TEST_F(CameraTest, TheBlockBelongsToTheLatestRequestOfEitherKind) {
  engine::Transform& target = Target("Target", {0, 0, 10});
  controller->MoveCameraToTargetInTime(target, 1.0f, false);
  Run(0.5);
  EXPECT_TRUE(CameraController::isTransitioning());
  EXPECT_FALSE(CameraController::shouldBlockInput()) << "never blocked without asking";

  controller->SetFOV(50.0f, 2.0f, true);
  EXPECT_TRUE(CameraController::shouldBlockInput());
  // The field of view still has its 2 s to run here, so the block is lifted by the newer request
  // and not by the older one ending.
  controller->MoveCameraToTargetInTime(target, 0.5f, false);
  EXPECT_FALSE(CameraController::shouldBlockInput()) << "a non-blocking pose request lifts the field of view's block";
  // The dispatcher asks the camera.
  controller->SetFOV(55.0f, 1.0f, true);
  EXPECT_TRUE(CameraController::shouldBlockInput());
  // Long enough for every request so far to finish. Had the 2 s change to 50 survived, it would
  // have ended after the 1 s change and left 50, so reading 55 shows it was replaced.
  Run(2.5);
  EXPECT_FALSE(CameraController::isTransitioning());
  EXPECT_FLOAT_EQ(camera->fieldOfView, 55.0f);
}

TEST_F(CameraTest, ASupersededPoseRoutineNeverCallsBack) {
  engine::Transform& a = Target("A", {10, 0, 0});
  engine::Transform& b = Target("B", {0, 10, 0});
  int first = 0, second = 0;
  controller->MoveCameraToTargetInTime(a, 1.0f, true, [&] { ++first; });
  Run(0.5);
  controller->MoveCameraToTargetInTime(b, 0.5f, true, [&] { ++second; });
  // Runs well past the moment the first move would have ended, so a late callback from it would be
  // counted.
  Run(2.0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(controller->destinationPosition, glm::vec3(0, 10, 0));
  // A timed position move supersedes a pose routine too, and counts as one.
  controller->MoveCameraToTargetInTime(a, 1.0f, true, [&] { ++first; });
  controller->MoveCameraToPositionInTime({0, 1, 0}, true, 0.5f, true);
  EXPECT_TRUE(CameraController::shouldBlockInput());
  Run(2.0);
  EXPECT_EQ(first, 0);
  EXPECT_FALSE(CameraController::isTransitioning());
}

TEST_F(CameraTest, ConstantSpeedMovesArriveTurnedAndStopAtTheirTarget) {
  glm::quat facing(1, 0, 0, 0);
  glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  engine::Transform& start = Target("Start", {0, 0, 0}, facing);
  engine::Transform& far = Target("Far", {10, 0, 0}, turned);
  engine::Transform& sameSpot = Target("Same spot", {10, 0, 0}, facing);

  // Already at its target: ends on its first step.
  controller->MoveCameraToTargetInTime(start, 0.0f, false);
  Run(0.5);
  controller->MoveCameraToTargetAtSpeed(start, 5.0f, true);
  Frame();
  EXPECT_FALSE(CameraController::isTransitioning());

  // Distance 10 at 5 units per second, a quarter turn on the way.
  controller->MoveCameraToTargetAtSpeed(far, 5.0f, true);
  Run(1.0);
  // One second at 5 units per second covers half of the 10 units. The tolerance of 0.2 is 0.04 s
  // of travel.
  EXPECT_NEAR(controller->destinationPosition.x, 5.0f, 0.2f);
  // The start rotation is the identity, so the angle of the current rotation is the turn made so
  // far: half of 90 degrees.
  float halfway = glm::degrees(glm::angle(controller->destinationRotation));
  EXPECT_NEAR(halfway, 45.0f, 3.0f) << "turns in proportion to the way covered";
  Run(1.2);
  EXPECT_FALSE(CameraController::isTransitioning());
  EXPECT_EQ(controller->destinationPosition, glm::vec3(10, 0, 0));
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(controller->destinationRotation, turned)), 1.0f, 1e-4f);

  // The same position with another rotation: the turn is made at once, no NaN.
  controller->MoveCameraToTargetAtSpeed(sameSpot, 5.0f, true);
  Frame();
  EXPECT_FALSE(CameraController::isTransitioning());
  glm::quat q = controller->destinationRotation;
  EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z));
  EXPECT_NEAR(std::abs(glm::dot(q, facing)), 1.0f, 1e-4f);
}

TEST_F(CameraTest, TheCameraFollowsItsDestinationSoftlyEachPhysicsStep) {
  // No destination yet: the camera stays where the scene put it.
  cameraObject->transform().localPosition = {0, 0, -20};
  Run(0.2);
  EXPECT_EQ(cameraObject->transform().position(), glm::vec3(0, 0, -20));

  engine::Transform& target = Target("Target", {0, 0, 0});
  controller->MoveCameraToTargetInTime(target, 0.0f, false);
  // Exactly one physics step of 0.02 s: 6.6 % of the way.
  Frame(0.02);
  // 6.6 % of 20 units is 1.32, so the camera stands at z = -18.68 after the step.
  EXPECT_NEAR(cameraObject->transform().position().z, -20.0f + 20.0f * 0.066f, 1e-3f);

  // The rate drifts by 1 % of the difference per step toward the credits rate.
  controller->SetCameraRate(true);
  Frame(0.02);
  // 0.066 moves by 1 % of -0.0575 to 0.065425. The second step starts from that value and gives
  // about 0.064856, so the drift slows as it nears its goal.
  float expected = 0.066f + (0.0085f - 0.066f) * 0.01f;
  EXPECT_NEAR(controller->currentCameraSmoothnessRate, expected, 1e-6f);
  Frame(0.02);
  expected += (0.0085f - expected) * 0.01f;
  EXPECT_NEAR(controller->currentCameraSmoothnessRate, expected, 1e-6f);
  controller->SetCameraRate(false);
  // Only the target rate is checked; the current rate has had no step in which to move back.
  EXPECT_FLOAT_EQ(controller->targetCameraSmoothnessRate, 0.066f);
}

}  // namespace
}  // namespace presentation_test
