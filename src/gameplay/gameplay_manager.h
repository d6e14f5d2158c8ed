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
#include "events/scene_singleton.h"
#include "gameplay/demo_mode.h"
#include "gameplay/i_view.h"
#include "gameplay/stage_manager.h"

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

  // ---- The Game view --------------------------------------------------------
  View view() const override { return View::Game; }
  void ShowView(float transitionTime) override;
  void HideView(float transitionTime) override;

  // The play state back to process start (tests).
  static void ResetForTests();
};
