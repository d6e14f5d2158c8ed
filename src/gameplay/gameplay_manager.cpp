/*
 * Drives a factory run from command to outcome and swaps the Game view's stage in and out. The
 * commands share static play state and keep flags, stage, events and analytics in step, so other
 * code should go through them instead of setting the flags. Update polls the current stage, pauses
 * the run once its result is known and completes the level on a win. OnEnable builds a stage
 * through LoadLevel; HideView starts a delayed leave, and FinishLeaving then tears the stage down
 * and deactivates the object.
 */
#include "gameplay/gameplay_manager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "achievements/achievement_manager.h"
#include "achievements/dunmoor_analytics.h"
#include "board/game_data_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_hooks.h"
#include "gameplay/view_manager.h"
#include "guidance/edit_reminders.h"
#include "input/input_manager.h"
#include "platform/phone_build.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "presentation/music_manager.h"
#include "presentation/sound_effect_manager.h"
#include "presentation/world_view_data_manager.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"
#include "simulation/stage_simulation.h"

using EventBus::EventManager;

namespace {

// The presentation singletons may be absent. These helpers then do nothing, and the run commands
// still change the play state.
void PlayWorldMusic(MusicManager::MusicType type, float delay) {
  if (MusicManager* music = MusicManager::instance()) {
    music->PlayWorldMusic(type, GameplayManager::currentWorldNumber(), delay);
  }
}

void PlaySound(SoundEffectType type) {
  if (SoundEffectManager* sounds = SoundEffectManager::instance()) sounds->PlaySoundEffect(type);
}

void MoveCamera(const engine::Ref<engine::GameObject>& target, float time, bool blockInput) {
  CameraController* camera = CameraController::instance();
  if (camera && target) camera->MoveCameraToTargetInTime(target->transform(), time, blockInput);
}

// No stage reads the same as a run without an outcome, so callers need no separate null check.
SimulationResult ResultOf(StageManager* stage) {
  return stage ? stage->activeSimulationResult() : SimulationResult::None;
}

// The first stage of the world that the catalogue holds (in the kiosk mode, the first demo stage); 0 when none.
std::int32_t FirstValidStage(std::int32_t world) {
  // Worlds and stages count from 1, which leaves 0 free to mean that nothing was found.
  if (world < 1 || world > GameDataManager::GetWorldCount()) return 0;
  const std::int32_t count = GameDataManager::GetStageCountForWorld(world);
  for (std::int32_t stage = 1; stage <= count; ++stage) {
    auto data = GameDataManager::GetStageData(world, stage);
    // Gaps are passed over, so the answer need not be 1: in the kiosk, with only stage 3 marked
    // for the demo, it is 3.
    if (!data) continue;
    if (GameplayManager::demoMode().isActive && !data->includedInDemo) continue;
    return stage;
  }
  return 0;
}

}  // namespace

bool GameplayManager::isMobile() { return KWB::IsPhoneBuild(); }

std::int32_t GameplayManager::currentWorldNumber() {
  // 0 doubles as "not read yet", so setting the world to INVALID_WORLD makes the next call read it
  // again. The number is stored before the event goes out, so a listener that asks for the world
  // gets it without starting a second read.
  if (_cw == INVALID_WORLD) {
    _cw = _demoMode.blockSaving() ? 1 : SaveManager::GetCurrentWorld();
    EventManager::SendEvent(EvCurrentWorldSet(_cw));
  }
  return _cw;
}

std::int32_t GameplayManager::currentStageNumber() {
  if (!_csRead) {
    _cs = _demoMode.blockSaving() ? 1 : SaveManager::GetCurrentStage();
    _csRead = true;
  }
  return _cs;
}

// The event is sent even when the number is unchanged. The stage number is not touched and still
// refers to the old world until SetCurrentStageNumber is called.
void GameplayManager::SetCurrentWorldNumber(std::int32_t world) {
  _cw = world;
  if (!_demoMode.blockSaving()) SaveManager::SetCurrentWorld(world);
  EventManager::SendEvent(EvCurrentWorldSet(world));
}

void GameplayManager::SetCurrentStageNumber(std::int32_t stage) {
  _cs = stage;
  _csRead = true;
  if (!_demoMode.blockSaving()) SaveManager::SetCurrentStage(stage);
}

bool GameplayManager::IsCurrentWorldFirstWorld() { return currentWorldNumber() == 1; }

bool GameplayManager::IsCurrentWorldLastWorld() { return currentWorldNumber() == GameDataManager::GetWorldCount(); }

bool GameplayManager::IsAvailableStageSelected() {
  std::int32_t world = currentWorldNumber();
  std::int32_t stage = currentStageNumber();
  if (world == INVALID_WORLD || stage == INVALID_STAGE) return false;
  return GameDataManager::GetStageAvailable(world, stage);
}

// World and stage numbers already read stay as they are; the kiosk's start at 1 applies to a first
// read.
void GameplayManager::SetDemoMode(const DemoMode& mode) {
  _demoMode = mode;
  _validStages.clear();
}

// Passing true while already fast-forwarding restarts the clock, so a multiplier that
// CheckSpeedUpFurther had raised to 8 drops back to 4.
void GameplayManager::SetFastForwarding(bool on) {
  _ff = on;
  if (on) {
    speedModifier = BASE_SPEED_MODIFIER;
    _lastFastForwardStartTime = static_cast<float>(engine::Time::time());
  } else {
    speedModifier = 1.0f;
  }
}

// ---- Run commands -------------------------------------------------------------

bool GameplayManager::StartSimulation() {
  StageManager* stage = currentStage.get();
  if (!stage || !stage->HasPlayerPlacedConveyorBeltOnStage()) return false;
  // A paused run must be resumed or stopped first; a running one is running.
  if (isPaused || stage->isSimulating()) return false;
  // Each run starts at normal speed, whatever the last one was left at.
  SlowDownSimulation();
  isPlaying = true;
  isPaused = false;
  // Cleared here and not in ResumeSimulation, so a resumed run cannot have its outcome handled
  // twice.
  _outcomeHandled = false;
  PlayWorldMusic(MusicManager::MusicType::Party, 0.0f);
  stage->StartSimulation(0, true);
  EventManager::SendEvent(EvSimulationStarted(false));
  AchievementManager::OnFactoryStarted();
  DunmoorAnalytics::WriteEntry("StartSimulation");
  return true;
}

// Also called when nothing runs, by Reset and FinishLeaving, so the stop event goes out each time.
// The achievement call and the log entry need isPlaying, which a paused run no longer has.
void GameplayManager::StopSimulation(bool stopMusic) {
  SlowDownSimulation();
  if (stopMusic) PlayWorldMusic(MusicManager::MusicType::Think, 0.0f);
  if (StageManager* stage = currentStage.get()) stage->StopSimulation();
  EventManager::SendEvent(EvSimulationStopped(false));
  if (isPlaying) {
    AchievementManager::OnFactoryStopped();
    DunmoorAnalytics::WriteEntry("StopSimulation");
  }
  isPlaying = false;
  isPaused = false;
}

void GameplayManager::ToggleSimulation() {
  // The outcome pause keeps the run's result, and until the stop that run is
  // still the one on screen: the press answers as while it ran (a failed run
  // stops), where a start would be refused as paused and the press be lost.
  const SimulationResult result = ResultOf(currentStage.get());
  // A pause without a result falls through to StartSimulation, which refuses it, so that press
  // neither changes the run nor makes a sound.
  if (isPlaying || (isPaused && result != SimulationResult::None)) {
    if (result == SimulationResult::Won) return;
    StopSimulation(true);
    PlaySound(SoundEffectType::PowerDown);
  } else if (StartSimulation()) {
    PlaySound(SoundEffectType::PowerUp);
  }
}

// The flag test makes repeated calls harmless to listeners: one pause sends one event. The event
// carries true for a pause and false for a full stop; the started event likewise tells a resume
// from a fresh start.
void GameplayManager::PauseSimulation() {
  if (!isPlaying) return;
  isPlaying = false;
  isPaused = true;
  if (StageManager* stage = currentStage.get()) stage->PauseSimulation();
  EventManager::SendEvent(EvSimulationStopped(true));
  DunmoorAnalytics::WriteEntry("PauseSimulation");
}

void GameplayManager::ResumeSimulation() {
  if (isPlaying || !isPaused) return;
  isPlaying = true;
  isPaused = false;
  if (StageManager* stage = currentStage.get()) stage->ResumeSimulation();
  EventManager::SendEvent(EvSimulationStarted(true));
  DunmoorAnalytics::WriteEntry("ResumeSimulation");
}

void GameplayManager::SpeedUpSimulation() {
  // The start has to come first, because StartSimulation calls SlowDownSimulation and would undo
  // fast-forward switched on before it.
  if (!isPlaying) StartSimulation();
  if (ResultOf(currentStage.get()) != SimulationResult::None) return;
  SetFastForwarding(true);
  AchievementManager::OnFastForwarding();
  DunmoorAnalytics::WriteEntry("SpeedUpSimulation");
}

// Many paths call this as a precaution, so the log entry is written only when fast-forward was
// really on.
void GameplayManager::SlowDownSimulation() {
  if (_ff) DunmoorAnalytics::WriteEntry("SlowDownSimulation");
  SetFastForwarding(false);
}

void GameplayManager::Reset(bool isManualReset) {
  // With a hint showing, a manual reset clears the board and lays the same hint again, so it goes
  // ahead even without player belts. Other resets need at least one belt to clear.
  const bool replay = isManualReset && _currentHintLevel > 0;
  StageManager* stage = currentStage.get();
  if (!replay && (!stage || !stage->HasPlayerPlacedConveyorBeltOnStage())) return;
  if (isManualReset) ClearAllReminder::hasUsedReset = true;
  StopSimulation(true);
  if (StageManager* s = currentStage.get()) s->ResetGrid(isManualReset);
  PlaySound(SoundEffectType::Reset);
  // Laid after ResetGrid, which would otherwise clear it again. Passing false keeps the hint level
  // where it is.
  if (replay) ShowHint(false);
}

void GameplayManager::CheckSpeedUpFurther() {
  if (!_ff) return;
  const float elapsed = static_cast<float>(engine::Time::time()) - _lastFastForwardStartTime;
  // Each started period of 5 s adds another 4 to the multiplier: 3 s gives 1 period and 4, 7 s
  // gives ceil(1.4) = 2 and 8, 12 s gives 3 and 12. The lower bound matters at elapsed 0, where
  // ceil gives 0 and a zero multiplier would reach the division in DonutManager::moveTime.
  const float periods = std::max(1.0f, std::ceil(elapsed / INCREASE_SPEED_THRESHOLD));
  speedModifier = BASE_SPEED_MODIFIER * periods;
}

void GameplayManager::CheckSetCameraCoolMode() {
  // The camera is sent only when the mode changes; _inCoolCameraMode stops a new move from
  // starting each frame. A pause counts as running, so the camera stays on the factory after an
  // outcome. With COOL_CAMERA_DELAY at 0 the countdown is already over in the first frame.
  if (isPlaying || isPaused || isPlayingBack) {
    if (_inCoolCameraMode) return;
    if (_coolCameraCountdown > 0.0f) _coolCameraCountdown -= static_cast<float>(engine::Time::deltaTime());
    if (_coolCameraCountdown <= 0.0f) {
      MoveCamera(_cameraCoolTarget, TO_COOL_CAMERA_TRANSITION_TIME, false);
      _inCoolCameraMode = true;
    }
  } else {
    if (_inCoolCameraMode) {
      MoveCamera(_cameraTarget, FROM_COOL_CAMERA_TRANSITION_TIME, false);
      _inCoolCameraMode = false;
    }
    // Rearmed on each idle frame, so the next run waits the full delay.
    _coolCameraCountdown = COOL_CAMERA_DELAY;
  }
}

// ---- The frame ------------------------------------------------------------------

void GameplayManager::Update() {
  if (isPlaying) {
    CheckOutcome();
    // Tested again because CheckOutcome may just have paused the run.
    if (isPlaying) CheckSpeedUpFurther();
  } else {
    // Forgotten while idle, so the next run is compared with None and not with the last run's
    // outcome.
    _currentSimulationResult = SimulationResult::None;
  }
  if (ViewManager::currentView() == View::Game) CheckSetCameraCoolMode();
}

// The step never stops the simulation by itself, so an outcome is seen as a
// result that is no longer None; it is handled once per run, and the pause
// that follows keeps the result for whoever reads it next.
void GameplayManager::CheckOutcome() {
  StageManager* stage = currentStage.get();
  if (!stage) return;
  const SimulationResult result = stage->activeSimulationResult();
  const SimulationState state = stage->activeSimulationState();
  if (result == _currentSimulationResult && state == _currentSimulationState) return;
  _currentSimulationResult = result;
  _currentSimulationState = state;
  if (result != SimulationResult::None && !_outcomeHandled) {
    _outcomeHandled = true;
    // Paused before the events go out, so their listeners already find isPlaying false and
    // isPaused true, with the result still readable on the stage.
    PauseSimulation();
    if (result == SimulationResult::Won) {
      CompleteLevel();
    } else {
      GameInput::InputManager::instance().TryVibrateCurrentController(GameInput::VibrationLevel::Small);
      EventManager::SendEvent(EvStageFailed(result));
      SlowDownSimulation();
    }
  } else if (state == SimulationState::Stopped && isPlaying) {
    // The stage reads Stopped while the flags still say playing; pausing brings them into line.
    PauseSimulation();
  }
}

void GameplayManager::CompleteLevel() {
  StageManager* stage = currentStage.get();
  if (!stage) return;
  const std::int32_t world = currentWorldNumber();
  // Read before the stage is stored, to tell the win that finishes the world from a later replay.
  // With 9 of 10 stages done it is false here and true below, so the event carries true; in a
  // finished world it is true both times and the event carries false.
  const bool wasComplete = SaveManager::AllStagesCompleteInWorld(world);
  if (!_demoMode.blockSaving()) {
    // Stored before the achievement call, whose completed-stage counts have to include this win.
    SaveManager::SetStageCompleted(*stage->stageData(), *stage->stageSimulation());
    AchievementManager::OnCompletedStage(*stage->stageSimulation(), *stage->stageData(), world, currentStageNumber(),
                                         SaveManager::NumberOfStagesCompletedInWorld(world),
                                         SaveManager::NumberOfStagesCompletedInGame(),
                                         SaveManager::IsEveryStageInGameCompleted());
  }
  const bool finalCompletedStage = !wasComplete && SaveManager::AllStagesCompleteInWorld(world);
  SaveManager::PushSaveData();
  DunmoorAnalytics::WriteEntry("LevelCompleted");
  EventManager::SendEvent(EvStageCompleted(finalCompletedStage));
  SlowDownSimulation();
  // With the level at 0, a later manual reset does not lay the old hint again.
  _currentHintLevel = 0;
}

// ---- The Game view -----------------------------------------------------------------

void GameplayManager::OnEnable() {
  if (GameplayHooks::enableBoardInput) GameplayHooks::enableBoardInput();
  LoadLevel(false);
  // Taken on entry, so a demo whose stages are all unlocked by now counts as already seen.
  _hasSeenDemoComplete = AllDemoStagesUnlocked();
}

void GameplayManager::OnDisable() {
  // The engine stops the routines this component started; the handles go with them.
  // A parade stopped this way (not by its end or a cancel) leaves no parade state behind.
  if (_playbackRoutine.valid() && isPlayingBack) {
    isPlayingBack = false;
    if (GameplayHooks::setCursorVisibility) GameplayHooks::setCursorVisibility(true);
  }
  _playbackRoutine = {};
  _playbackRoutines.clear();
}

void GameplayManager::ShowView(float transitionTime) {
  // A quick way back: the old leave routine finishes first, so it never
  // destroys the new stage or deactivates the controller after it.
  if (_leaving) {
    if (_leaveRoutine.valid()) StopRoutine(_leaveRoutine);
    _leaveRoutine = {};
    FinishLeaving();
  }
  gameObject().SetActive(true);
  MoveCamera(_cameraTarget, transitionTime, true);
  // The camera is already on its way to the editing pose; with the flag still set,
  // CheckSetCameraCoolMode would send it there a second time.
  _inCoolCameraMode = false;
  PlayWorldMusic(MusicManager::MusicType::Think, 1.0f);
}

void GameplayManager::HideView(float /*transitionTime*/) {
  // The second test keeps a repeated call from starting another leave routine over the first one's
  // handle.
  if (!gameObject().activeSelf() || _leaving) return;
  if (GameplayHooks::disableBoardInput) GameplayHooks::disableBoardInput();
  // Only paused here, so the board keeps its state while the view goes away; the full stop comes
  // in FinishLeaving.
  PauseSimulation();
  if (MusicManager* music = MusicManager::instance()) music->PlayMenuMusic(1.0f);
  _leaving = true;
  _leaveRoutine = StartRoutine(LeaveRoutine());
}

engine::Routine GameplayManager::LeaveRoutine() {
  co_await engine::WaitForSeconds(1.0f);
  // Dropped first, since this routine is on its last step and must not be stopped through its own
  // handle.
  _leaveRoutine = {};
  FinishLeaving();
}

// Reached from the routine or early from ShowView. Clearing the flag at once lets the teardown run
// a single time, whichever comes first.
void GameplayManager::FinishLeaving() {
  if (!_leaving) return;
  _leaving = false;
  EventManager::SendEvent(EvWorldColorsSet(currentWorldNumber()));
  if (StageManager* stage = currentStage.get()) stage->DestroyInternal();
  // False leaves the menu music that HideView started; true would switch back to the world's
  // track.
  StopSimulation(false);
  DestroyPlaybackStages();
  gameObject().SetActive(false);
  if (GameplayHooks::enableMouseControls) GameplayHooks::enableMouseControls();
}

// The old stage goes before anything is checked, so each early return leaves currentStage null, a
// state the run commands test for. The flags are cleared directly, without a stop event.
void GameplayManager::LoadLevel(bool playTransition) {
  _currentHintLevel = 0;
  isPlaying = false;
  isPaused = false;
  if (StageManager* old = currentStage.get()) old->DestroyStage(false);
  currentStage = nullptr;
  if (playTransition) PlayWorldMusic(MusicManager::MusicType::Think, 0.0f);

  const std::int32_t world = currentWorldNumber();
  std::shared_ptr<StageData> stageData = GameDataManager::GetStageData(world, currentStageNumber());
  // A stage number the catalogue lacks, such as world select's 0, is replaced by the world's first
  // valid stage. SetCurrentStageNumber makes that the current stage and, unless saving is blocked,
  // stores it.
  if (!stageData) {
    const std::int32_t first = FirstValidStage(world);
    if (first == 0) {
      engine::Log::Error("Gameplay", fmt::format("World {} has no stage to load", world));
      return;
    }
    engine::Log::Warning("Gameplay", fmt::format("Stage {} of world {} is not in the catalogue: loading stage {}",
                                                 currentStageNumber(), world, first));
    SetCurrentStageNumber(first);
    stageData = GameDataManager::GetStageData(world, first);
  }

  const WorldViewData* look = WorldViewDataManager::GetWorldViewData(world);
  // A world's own template takes precedence over the scene's.
  const engine::Template* stageTemplate = look && look->stageOverride ? look->stageOverride : _stageTemplate;
  if (!stageTemplate) {
    engine::Log::Error("Gameplay", "No stage template: the stage is not built");
    return;
  }
  engine::GameObject& object =
      engine::Instantiate(*stageTemplate, _stageContainer ? &_stageContainer->transform() : nullptr);
  object.transform().localPosition = glm::vec3(0.0f);
  StageManager* stage = object.GetComponent<StageManager>();
  if (!stage) {
    engine::Log::Error("Gameplay", "The stage template has no stage");
    engine::Destroy(object);
    return;
  }
  // Set before InitializeStage, so code that runs during initialization can already reach the
  // stage through currentStage.
  currentStage = stage;
  stage->InitializeStage(stageData, playTransition);
  if (CameraController* camera = CameraController::instance()) camera->SetFOVToStage(*stageData);

  const GridCell start = stageData->startingPoint;
  if (CinematicController::introCinematicIsPlaying) {
    // The cell is passed as a parameter on purpose. A coroutine copies its parameters into its
    // frame, while captures would live in the temporary lambda, which is gone once this statement
    // ends and the routine is still waiting for the cinematic.
    StartRoutine([](GridCell cell) -> engine::Routine {
      while (CinematicController::introCinematicIsPlaying) co_await engine::NextFrame();
      if (SettingsManager::automaticTextProgression() && GameplayHooks::setCursorVisibility) {
        GameplayHooks::setCursorVisibility(true);
      }
      if (GameplayHooks::setCursorPosition) GameplayHooks::setCursorPosition(cell);
    }(start));
  } else if (GameplayHooks::setCursorPosition) {
    GameplayHooks::setCursorPosition(start);
  }
}

bool GameplayManager::TryShowLastCompletedSolution() {
  StageManager* stage = currentStage.get();
  return stage && stage->TryShowLastCompletedSolution();
}

// Numbers are written directly, because the setters would store them in the save and send events.
// State held by a controller object, such as a pending leave, is not covered; a test needs a new
// object for that.
void GameplayManager::ResetForTests() {
  _cw = INVALID_WORLD;
  _cs = INVALID_STAGE;
  _csRead = false;
  currentStage = nullptr;
  isPlaying = false;
  isPaused = false;
  isPlayingBack = false;
  _ff = false;
  speedModifier = 1.0f;
  _lastFastForwardStartTime = 0.0f;
  _currentHintLevel = 0;
  hasUsedHint = false;
  _validStages.clear();
  _hasSeenDemoComplete = false;
  _demoMode = DemoMode{};
  _outcomeHandled = false;
  _instance = nullptr;
  ClearAllReminder::hasUsedReset = false;
}
