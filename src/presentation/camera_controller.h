#pragma once
// CameraController: the one perspective camera of the game scene. Nobody moves
// the camera directly: callers ask for transitions of a destination pose and of
// the field of view, each run as a routine, and every physics step the camera
// eases toward the destination, which gives all camera motion its soft follow.
// It also fits a stage's board on screen and tells input whether a blocking
// transition still runs. A scene singleton; an input owner that never takes
// control.

#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/tween/animation_curve.h"
#include "events/scene_singleton.h"
#include "input/input_types.h"

struct StageData;

class CameraController : public SceneSingleton<CameraController>, public GameInput::IInputHandler {
 public:
  static constexpr float BASE_CAMERASIZE = 22.0f;
  static constexpr float CAMERASIZE_HEIGHT_MOD = 1.8f;
  static constexpr float CAMERASIZE_WIDTH_MOD = 1.2f;
  static constexpr float STANDARD_CAMERA_SMOOTHNESS_RATE = 0.066f;
  static constexpr float CREDITS_CAMERA_SMOOTHNESS_RATE = 0.0085f;
  static constexpr float CAMERA_TO_STAGE_DISTANCE = 18.0f;
  static constexpr float CAMERA_HEIGHT_BUFFER = 5.0f;
  static constexpr float CAMERA_WIDTH_BUFFER = 4.0f;
  static constexpr float H_MAGIC_NUMBER = 2.28f;
  static constexpr float W_MAGIC_NUMBER = 1.31f;
  static constexpr float MINIMUM_CAMERA_SIZE = 30.0f;
  // A perspective projection needs less than 180 degrees.
  static constexpr float MAXIMUM_FIELD_OF_VIEW = 179.0f;
  // Held after a timed move before it counts as done.
  static constexpr float MOVE_SETTLE_TIME = 0.4f;

  // Scene content.
  engine::Ref<engine::Camera> _camera;
  engine::AnimationCurve _cameraFOVCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  engine::AnimationCurve _cameraMoveCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  float _levelFovChangeTime = 1.0f;

  bool hasSetDestinations = false;
  glm::vec3 destinationPosition{0.0f};
  glm::quat destinationRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float currentCameraSmoothnessRate = STANDARD_CAMERA_SMOOTHNESS_RATE;
  float targetCameraSmoothnessRate = STANDARD_CAMERA_SMOOTHNESS_RATE;
  engine::Ref<engine::GameObject> lastTarget;
  float lastFOV = 0.0f;

  static inline engine::RoutineHandle _fovTransition;
  static inline engine::RoutineHandle _targetTransition;
  static inline bool transitionBlocksInput = false;

  static bool isTransitioning();
  static bool shouldBlockInput();
  // The vertical field of view that fits the stage's board (phone or desktop formula).
  static float GetCameraSize(const StageData& stageData);
  // The angle under which `size` cells are seen from the stage distance.
  static float GetVerticalFOVForBoardSize(float size);
  // The vertical field of view that shows that angle horizontally at the main camera's aspect.
  static float GetHorizontalFOVForBoardSize(float size);
  // The two formulas, for a board of w x h cells and a screen aspect (height / width).
  static float PhoneCameraSize(float w, float h, float heightOverWidth);
  static float DesktopCameraSize(float w, float h);

  void SetFOV(float targetFOV, float transitionTime, bool blockGameInputDuringTransition);
  void SetFOVToStage(const StageData& stageData);
  engine::RoutineHandle MoveCameraToTargetInTime(engine::Transform& targetTransform, float transitionTime,
                                                 bool blockGameInputDuringTransition, std::function<void()> callback = {});
  void MoveToTargetInTimeAndSetFOV(engine::Transform& targetTransform, float targetFieldOfView, float transitionTime,
                                   bool blockGameInputDuringTransition, std::function<void()> callback = {});
  engine::RoutineHandle MoveCameraToTargetAtSpeed(engine::Transform& targetTransform, float speed,
                                                  bool blockGameInputDuringTransition);
  engine::RoutineHandle MoveCameraToPositionInTime(glm::vec3 position, bool relative, float time,
                                                   bool blockGameInputDuringTransition);
  void SetCameraRate(bool forCredits);

  // Never takes control; present so the dispatcher can name it.
  void OnInputButtonDown(const GameInput::InputButtonEvent&) override {}
  void OnInputButtonUp(const GameInput::InputButtonEvent&) override {}
  void OnControlLost() override {}
  void OnControlGained() override {}

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // Forgets the routines and the blocking flag (tests).
  static void ResetForTests();

 private:
  void TrySetDestination();
  void StopPoseRoutine();
  engine::Routine SetFocusWork(float target, float time);
  engine::Routine MoveCameraToTargetInTimeWork(engine::Ref<engine::GameObject> target, float time,
                                               std::function<void()> callback);
  engine::Routine MoveCameraToTargetAtSpeedWork(engine::Ref<engine::GameObject> previous,
                                                engine::Ref<engine::GameObject> target, float speed);
  engine::Routine MoveCameraToPositionInTimeWork(glm::vec3 target, float time);

  bool _warnedWideFov = false;
};
