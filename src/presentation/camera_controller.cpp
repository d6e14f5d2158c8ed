/*
 * Turns requests for a new view into two independent routines, one for the field of view and one
 * for the pose, where a new request replaces the running one of its kind. The field of view
 * routine writes straight to the camera, while the pose routines write the destination pose that
 * FixedUpdate then chases. The first move copies the camera's own pose as the destination, and
 * until then FixedUpdate leaves the camera alone. The handles and the blocking flag are static so
 * that input can query them without an instance, and the latest request sets the flag for both
 * transitions.
 */
#include "presentation/camera_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "board/stage_data.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "input/input_manager.h"
#include "platform/phone_build.h"

using namespace engine;

namespace {

constexpr float kDegrees = 57.29577951308232f;

// Angle in degrees between two rotations; 0 when (nearly) equal.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  // A quaternion and its negative describe the same rotation, hence the absolute value; the cap at
  // 1 keeps rounding from leaving the domain of acos.
  float dot = std::min(std::abs(glm::dot(a, b)), 1.0f);
  // Turns below about 0.16 degrees count as none.
  return dot > 0.999999f ? 0.0f : 2.0f * std::acos(dot) * kDegrees;
}

// Normalised linear interpolation along the shorter way.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float t) {
  // Without the sign flip the blend could turn the long way round, or pass through zero, which
  // cannot be normalised.
  if (glm::dot(from, to) < 0.0f) to = -to;
  t = std::clamp(t, 0.0f, 1.0f);
  return glm::normalize(glm::quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                                  from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

}  // namespace

// A timed move to a target still counts during its settle time, but the easing left over after a
// routine has ended does not.
bool CameraController::isTransitioning() {
  auto running = [](RoutineHandle h) { return h.valid() && !detail::RoutineFinished(h); };
  return running(_fovTransition) || running(_targetTransition);
}

bool CameraController::shouldBlockInput() { return isTransitioning() && transitionBlocksInput; }

// Half the board over the distance is the tangent of half the angle: 36 cells at distance 18 give
// atan(1) = 45 degrees, so 90 in all.
float CameraController::GetVerticalFOVForBoardSize(float size) {
  return 2.0f * std::atan((size / 2.0f) / CAMERA_TO_STAGE_DISTANCE) * kDegrees;
}

namespace {
float HorizontalFov(float size, float heightOverWidth) {
  float v = CameraController::GetVerticalFOVForBoardSize(size);
  // The aspect scales the tangent of the half angle, not the angle itself. For 36 cells at an
  // aspect of 0.5625, tan(45) = 1 becomes 0.5625, whose arc tangent is 29.4 degrees, so the result
  // is 58.7.
  return 2.0f * std::atan(heightOverWidth * std::tan(v / 2.0f / kDegrees)) * kDegrees;
}

float MainCameraHeightOverWidth() {
  Camera* camera = Camera::main();
  float w = camera ? static_cast<float>(camera->pixelWidth()) : static_cast<float>(Screen::width());
  float h = camera ? static_cast<float>(camera->pixelHeight()) : static_cast<float>(Screen::height());
  // Without a width the aspect falls back to a square instead of dividing by zero.
  return w > 0.0f ? h / w : 1.0f;
}
}  // namespace

float CameraController::GetHorizontalFOVForBoardSize(float size) { return HorizontalFov(size, MainCameraHeightOverWidth()); }

float CameraController::PhoneCameraSize(float w, float h, float heightOverWidth) {
  // The tighter dimension wins. A 10 x 10 board at an aspect of 0.5625 needs about 4.4 + 5 + 31.0
  // = 40.4 for its height and 17.8 + 7.6 + 4 = 29.4 for its width, so 40.4 is used.
  float height = h / H_MAGIC_NUMBER + CAMERA_HEIGHT_BUFFER + GetVerticalFOVForBoardSize(h);
  float width = HorizontalFov(w, heightOverWidth) + w / W_MAGIC_NUMBER + CAMERA_WIDTH_BUFFER;
  return std::max({height, width, MINIMUM_CAMERA_SIZE});
}

float CameraController::DesktopCameraSize(float w, float h) {
  // A 10 x 10 board gives 40 by height and 34 by width, so 40; a 4 x 4 board gives 29.2 and 26.8,
  // so the minimum of 30 applies. Width decides once the board is more than 1.5 times as wide as
  // it is high.
  float height = CAMERASIZE_HEIGHT_MOD * h + BASE_CAMERASIZE;
  float width = CAMERASIZE_WIDTH_MOD * w + BASE_CAMERASIZE;
  return std::max({height, width, MINIMUM_CAMERA_SIZE});
}

float CameraController::GetCameraSize(const StageData& stageData) {
  auto w = static_cast<float>(stageData.boardWidth), h = static_cast<float>(stageData.boardHeight);
  return KWB::IsPhoneBuild() ? PhoneCameraSize(w, h, MainCameraHeightOverWidth()) : DesktopCameraSize(w, h);
}

void CameraController::Awake() {
  GameInput::InputManager::SetCameraBlocksInputQuery(&CameraController::shouldBlockInput);
}

void CameraController::OnDestroy() {
  GameInput::InputManager::SetCameraBlocksInputQuery({});
  // Its routines died with it.
  _fovTransition = {};
  _targetTransition = {};
}

void CameraController::ResetForTests() {
  _fovTransition = {};
  _targetTransition = {};
  transitionBlocksInput = false;
}

void CameraController::TrySetDestination() {
  // Later calls keep the destination as it is: copying the camera's pose again would lose the part
  // of the way it still lags behind.
  if (hasSetDestinations || !_camera) return;
  destinationPosition = _camera->transform().position();
  destinationRotation = _camera->transform().rotation();
  hasSetDestinations = true;
}

void CameraController::StopPoseRoutine() {
  // Has to run before a new pose routine starts, or two routines would write the destination in
  // turn.
  StopRoutine(_targetTransition);
  _targetTransition = {};
}

void CameraController::SetFOV(float targetFOV, float transitionTime, bool blockGameInputDuringTransition) {
  // Warns once per controller, then keeps capping silently.
  if (targetFOV > MAXIMUM_FIELD_OF_VIEW) {
    if (!_warnedWideFov) {
      Log::Warning("Camera", fmt::format("A field of view of {:.1f} degrees cannot be shown; using {:.0f}", targetFOV,
                                         MAXIMUM_FIELD_OF_VIEW));
      _warnedWideFov = true;
    }
    targetFOV = MAXIMUM_FIELD_OF_VIEW;
  }
  lastFOV = targetFOV;
  transitionBlocksInput = blockGameInputDuringTransition;
  StopRoutine(_fovTransition);
  _fovTransition = {};
  RoutineHandle handle = StartRoutine(SetFocusWork(targetFOV, transitionTime));
  // With no transition time the routine awaits no frame and may already be finished here, so its
  // handle is not kept.
  if (!detail::RoutineFinished(handle)) _fovTransition = handle;
}

void CameraController::SetFOVToStage(const StageData& stageData) {
  SetFOV(GetCameraSize(stageData), _levelFovChangeTime, true);
}

Routine CameraController::SetFocusWork(float target, float time) {
  if (!_camera) co_return;
  // Starting from the current value lets a change that interrupts another continue without a jump.
  float start = _camera->fieldOfView;
  float t = 0.0f;
  while (t < time) {
    if (!_camera) co_return;
    // The curve is clamped, so a curve that overshoots cannot push the view past its start or
    // target.
    _camera->fieldOfView = start + std::clamp(_cameraFOVCurve.Evaluate(t / time), 0.0f, 1.0f) * (target - start);
    t += Time::deltaTime();
    co_await NextFrame();
  }
  // The loop stops short of the exact end, so the target is set outright; a time of 0 comes
  // straight here.
  if (_camera) _camera->fieldOfView = target;
  _fovTransition = {};
}

RoutineHandle CameraController::MoveCameraToTargetInTime(Transform& targetTransform, float transitionTime,
                                                         bool blockGameInputDuringTransition, std::function<void()> callback) {
  TrySetDestination();
  lastTarget = Ref<GameObject>(&targetTransform.gameObject());
  transitionBlocksInput = blockGameInputDuringTransition;
  StopPoseRoutine();
  // The callback runs only if the move reaches its end; a later move that stops this routine drops
  // it.
  _targetTransition = StartRoutine(MoveCameraToTargetInTimeWork(lastTarget, transitionTime, std::move(callback)));
  return _targetTransition;
}

Routine CameraController::MoveCameraToTargetInTimeWork(Ref<GameObject> target, float time, std::function<void()> callback) {
  // Starts from the destination and not from the lagging camera, so chained moves join up
  // smoothly.
  glm::vec3 startPosition = destinationPosition;
  glm::quat startRotation = destinationRotation;
  float t = 0.0f;
  while (t < time) {
    // A target destroyed on the way ends the move where it is, without the callback.
    if (!target) co_return;
    float a = std::clamp(_cameraMoveCurve.Evaluate(t / time), 0.0f, 1.0f);
    // The target is read again in each frame, so a moving target is still met at the end.
    destinationPosition = startPosition + (target->transform().position() - startPosition) * a;
    destinationRotation = Nlerp(startRotation, target->transform().rotation(), a);
    t += Time::deltaTime();
    co_await NextFrame();
  }
  if (!target) co_return;
  destinationPosition = target->transform().position();
  destinationRotation = target->transform().rotation();
  co_await WaitForSeconds(MOVE_SETTLE_TIME);
  // Cleared before the callback, which may start another move; clearing afterwards would wipe that
  // move's handle.
  _targetTransition = {};
  if (callback) callback();
}

void CameraController::MoveToTargetInTimeAndSetFOV(Transform& targetTransform, float targetFieldOfView, float transitionTime,
                                                   bool blockGameInputDuringTransition, std::function<void()> callback) {
  // Both routines get the same time and blocking flag, but the callback waits for the pose alone,
  // including its settle time.
  SetFOV(targetFieldOfView, transitionTime, blockGameInputDuringTransition);
  MoveCameraToTargetInTime(targetTransform, transitionTime, blockGameInputDuringTransition, std::move(callback));
}

RoutineHandle CameraController::MoveCameraToTargetAtSpeed(Transform& targetTransform, float speed,
                                                          bool blockGameInputDuringTransition) {
  TrySetDestination();
  // Taken before lastTarget is overwritten, because the routine measures the whole way from the
  // previous target to the new one.
  Ref<GameObject> previous = lastTarget;
  lastTarget = Ref<GameObject>(&targetTransform.gameObject());
  transitionBlocksInput = blockGameInputDuringTransition;
  StopPoseRoutine();
  _targetTransition = StartRoutine(MoveCameraToTargetAtSpeedWork(previous, lastTarget, speed));
  return _targetTransition;
}

Routine CameraController::MoveCameraToTargetAtSpeedWork(Ref<GameObject> previous, Ref<GameObject> target, float speed) {
  if (!target) co_return;
  // Without a previous target the way starts at the destination pose.
  glm::vec3 fromPosition = previous ? previous->transform().position() : destinationPosition;
  glm::quat fromRotation = previous ? previous->transform().rotation() : destinationRotation;
  // These totals set how many degrees are turned per unit travelled; the movement itself starts at
  // the destination pose, wherever that is.
  float totalDistance = glm::distance(fromPosition, target->transform().position());
  float totalRotation = AngleBetween(fromRotation, target->transform().rotation());
  while (target) {
    glm::vec3 goal = target->transform().position();
    glm::quat goalRotation = target->transform().rotation();
    glm::vec3 offset = goal - destinationPosition;
    // Close enough to snap, and it also guards the division by the remaining length below. The
    // speed has to be positive, or this point is never reached from further away.
    if (glm::dot(offset, offset) < 1e-10f) {
      destinationPosition = goal;
      // Nothing to travel: the turn is made in this step.
      if (totalDistance <= 0.0f) destinationRotation = goalRotation;
      break;
    }
    float remaining = glm::length(offset);
    float moved = std::min(remaining, speed * Time::deltaTime());
    destinationPosition += offset / remaining * moved;
    float angle = AngleBetween(destinationRotation, goalRotation);
    if (angle > 0.0f && totalDistance > 0.0f) {
      // Spreads the turn over the distance: with 90 degrees over 10 units, a step of 1 unit turns
      // 9 degrees. With 45 degrees still to go that is a slerp fraction of 0.2.
      float fraction = std::min(1.0f, (moved / totalDistance) * totalRotation / angle);
      destinationRotation = glm::normalize(glm::slerp(destinationRotation, goalRotation, fraction));
    } else {
      destinationRotation = goalRotation;
    }
    co_await NextFrame();
  }
  _targetTransition = {};
}

RoutineHandle CameraController::MoveCameraToPositionInTime(glm::vec3 position, bool relative, float time,
                                                           bool blockGameInputDuringTransition) {
  TrySetDestination();
  StopPoseRoutine();
  transitionBlocksInput = blockGameInputDuringTransition;
  // A relative move adds to the destination, not to the camera's momentary position: from a
  // destination of (0, 10, -18), an offset of (0, 2, 0) leads to (0, 12, -18). The rotation stays
  // as it is.
  glm::vec3 target = relative ? position + destinationPosition : position;
  RoutineHandle handle = StartRoutine(MoveCameraToPositionInTimeWork(target, time));
  if (!detail::RoutineFinished(handle)) _targetTransition = handle;
  return handle;
}

Routine CameraController::MoveCameraToPositionInTimeWork(glm::vec3 target, float time) {
  glm::vec3 start = destinationPosition;
  float t = 0.0f;
  while (t < time) {
    destinationPosition = start + (target - start) * std::clamp(_cameraMoveCurve.Evaluate(t / time), 0.0f, 1.0f);
    t += Time::deltaTime();
    co_await NextFrame();
  }
  destinationPosition = target;
  _targetTransition = {};
}

void CameraController::SetCameraRate(bool forCredits) {
  // Sets only the goal; FixedUpdate lets the rate in use drift there, so the follow does not
  // change abruptly.
  targetCameraSmoothnessRate = forCredits ? CREDITS_CAMERA_SMOOTHNESS_RATE : STANDARD_CAMERA_SMOOTHNESS_RATE;
}

void CameraController::FixedUpdate() {
  if (!hasSetDestinations || !_camera) return;
  // The rate closes 1% of its gap per physics step: after a switch to the credits rate, 0.066
  // becomes 0.065425 in the first step.
  currentCameraSmoothnessRate += (targetCameraSmoothnessRate - currentCameraSmoothnessRate) * 0.01f;
  float rate = std::clamp(currentCameraSmoothnessRate, 0.0f, 1.0f);
  Transform& t = _camera->transform();
  // Each step covers a fixed share of what is left, so the camera slows as it arrives. At 0.066
  // about half the way is done after 10 steps.
  t.SetPosition(t.position() + (destinationPosition - t.position()) * rate);
  t.SetRotation(Nlerp(t.rotation(), destinationRotation, rate));
}
