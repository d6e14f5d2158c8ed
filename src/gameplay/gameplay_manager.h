#pragma once
// GameplayManager: the controller of play and the process-wide play state that
// almost every part of the game reads (current world and stage, the run
// flags, the speed multiplier, the hint level, the kiosk flags). It is the
// view controller of the Game view and a scene singleton of the game scene;
// its object starts inactive and is shown with the view.
//
// The play state lives for the whole process. World and stage numbers come
// from the save (which holds them to the catalogue) on first read, except
// while the kiosk blocks saving: then both start at 1 and are never stored.
// Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "events/scene_singleton.h"
#include "gameplay/demo_mode.h"
#include "gameplay/i_view.h"
#include "gameplay/stage_manager.h"
#include "simulation/simulation_types.h"

class GameplayManager : public SceneSingleton<GameplayManager>, public IView {
 public:
  static constexpr std::int32_t INVALID_WORLD = 0;
  static constexpr std::int32_t INVALID_STAGE = 0;
  static constexpr float BASE_SPEED_MODIFIER = 4.0f;
  static constexpr float INCREASE_SPEED_THRESHOLD = 5.0f;
  static constexpr float COOL_CAMERA_DELAY = 0.0f;
  static constexpr float TO_COOL_CAMERA_TRANSITION_TIME = 3.0f;
  static constexpr float FROM_COOL_CAMERA_TRANSITION_TIME = 1.0f;
  static constexpr float PLAYBACK_SPACING = 0.25f;

  // ---- The play state (process-wide) ----------------------------------------
  // Current world and stage; 0 until read. The stage has a read flag of its
  // own, so world select's 0 ("no stage selected") stays 0.
  static inline std::int32_t _cw = INVALID_WORLD;
  static inline std::int32_t _cs = INVALID_STAGE;
  static inline bool _csRead = false;
  // The stage object of the Game view; null once destroyed.
  static inline engine::Ref<StageManager> currentStage;
  static inline bool isPlaying = false;
  static inline bool isPaused = false;
  // The parade of completed stages runs.
  static inline bool isPlayingBack = false;
  static inline bool _ff = false;
  // Multiplies the beat, donut moves and station animations.
  static inline float speedModifier = 1.0f;
  // Scaled time at which fast-forward was switched on.
  static inline float _lastFastForwardStartTime = 0.0f;
  static inline std::int32_t _currentHintLevel = 0;
  // Stage numbers to move on through, per world; emptied when the kiosk flags change.
  static inline std::map<std::int32_t, std::vector<std::int32_t>> _validStages;
  static inline bool _hasSeenDemoComplete = false;
  static inline DemoMode _demoMode;

  // The phone build (touch, "MobileScene"): the build option GLAZE_PHONE_BUILD,
  // which tests may override.
  static bool isMobile();

  static std::int32_t currentWorldNumber();
  static std::int32_t currentStageNumber();
  static void SetCurrentWorldNumber(std::int32_t world);
  static void SetCurrentStageNumber(std::int32_t stage);
  static bool IsCurrentWorldFirstWorld();
  static bool IsCurrentWorldLastWorld();
  // False while either number is 0; otherwise whether the catalogue offers the stage.
  static bool IsAvailableStageSelected();

  static const DemoMode& demoMode() { return _demoMode; }
  // The kiosk boot and the title's chord; the valid-stage cache depends on the flags.
  static void SetDemoMode(const DemoMode& mode);
  static std::int32_t CurrentHintLevel() { return _currentHintLevel; }

  static bool isFastForwarding() { return _ff; }
  // On: the multiplier becomes BASE_SPEED_MODIFIER from now; off: 1.
  static void SetFastForwarding(bool on);

  // ---- Play commands (board input, the pointer strip, popups, the pause menu, settings)
  // False, doing nothing, without laid belts, while paused, or while the stage runs.
  static bool StartSimulation();
  static void StopSimulation(bool stopMusic);
  // Play/stop; nothing after a win. Sounds power up only when the start took.
  static void ToggleSimulation();
  static void PauseSimulation();
  static void ResumeSimulation();
  // Starts when not playing; fast-forward on unless the run has its result.
  static void SpeedUpSimulation();
  static void SlowDownSimulation();
  static void Reset(bool isManualReset);

  // ---- After a stage and help within one (gameplay_progression.cpp) -------------
  // A hint was laid on a board in this process (read by the hint reminder).
  static inline bool hasUsedHint = false;
  // The world's stage numbers to move on through, ascending (in the kiosk
  // mode only the demo stages); cached for the process.
  static const std::vector<std::int32_t>& GetValidStagesForWorld(std::int32_t worldNumber);
  // The next unsolved stage of the world, else the next stage; false at the end.
  static bool TryIncrementStage();
  // The next world with a valid stage; false (nothing changed) at the last world.
  static bool TryIncrementWorld();
  // The win popup's continue and the pause menu's skip.
  void LoadNextLevel();
  bool ShouldShowDemoCompletePopup() const;
  bool AllDemoStagesUnlocked() const;
  static void GoToWorldSelect();
  static void GoToStartMenu();
  // World 1, stage 1, then the title.
  void RestartDemo();
  // Lays the hint of the current level as one undo step; a manual request
  // raises the level (at most 2) first.
  static void ShowHint(bool isManualRequest);

  // ---- The parade of completed stages (gameplay_parade.cpp) ---------------------
  // The world-complete popup's buttons.
  void StartPlayback();
  void CancelPlayback();
  // The stages the parade made (the completed stage first); null once destroyed.
  const std::vector<engine::Ref<StageManager>>& playbackStages() const { return _playbackStages; }

  // ---- Scene settings (scene content) -----------------------------------------
  const engine::Template* _stageTemplate = nullptr;
  engine::Ref<engine::GameObject> _stageContainer;
  // Camera poses for editing and while the factory runs.
  engine::Ref<engine::GameObject> _cameraTarget;
  engine::Ref<engine::GameObject> _cameraCoolTarget;
  // The board input component, enabled through GameplayHooks.
  engine::Ref<engine::Component> _inputManager;

  // ---- The Game view --------------------------------------------------------
  View view() const override { return View::Game; }
  void ShowView(float transitionTime) override;
  void HideView(float transitionTime) override;

  // Builds the current stage (world and stage from the play state) in a new stage object.
  void LoadLevel(bool playTransition);
  // Lays the player's stored winning layout on the current stage.
  bool TryShowLastCompletedSolution();
  void CheckSpeedUpFurther();
  void CheckSetCameraCoolMode();
  bool inCoolCameraMode() const { return _inCoolCameraMode; }
  // The leave routine is waiting.
  bool isLeaving() const { return _leaving; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The play state back to process start (tests).
  static void ResetForTests();

 private:
  void CompleteLevel();
  void CheckOutcome();
  engine::Routine LeaveRoutine();
  // The leave routine's steps after its wait.
  void FinishLeaving();

  SimulationState _currentSimulationState = SimulationState::Stopped;
  SimulationResult _currentSimulationResult = SimulationResult::None;
  bool _inCoolCameraMode = false;
  float _coolCameraCountdown = COOL_CAMERA_DELAY;
  bool _leaving = false;
  engine::RoutineHandle _leaveRoutine;
  engine::Routine PlaybackRoutine();
  // Stops the parade's routines (they run on the stages' objects too).
  void StopPlaybackRoutines();
  // Destroys the parade's boards left standing.
  void DestroyPlaybackStages();
  engine::RoutineHandle _playbackRoutine;
  std::vector<engine::Ref<StageManager>> _playbackStages;
  // The boards' own routines, one per recorded stage.
  std::vector<engine::RoutineHandle> _playbackRoutines;
  // The outcome of the current run was handled (once per run).
  static inline bool _outcomeHandled = false;
};
