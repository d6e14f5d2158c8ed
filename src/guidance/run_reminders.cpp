/*
 * Decides when the reminders about a running simulation appear. The plain rules question the
 * simulation at each call, while the others keep a step number, a timer or a latch between calls
 * and clear it when their condition or the run ends. Where a timer is involved, the update hook
 * gathers the time and the rule or a later update acts on it. Two reminders also follow events,
 * subscribing when enabled and unsubscribing when disabled, and switch themselves off once the
 * speed-up they point to is in use.
 */
#include "guidance/run_reminders.h"

#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "achievements/achievement_manager.h"
#include "guidance/reminder_support.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;
using GameInput::InputActionId;
using namespace Reminders;

namespace {

// The current stage's simulation while it steps, else null.
StageSimulation* SteppingSimulation() { return IsSimulating() ? CurrentSimulation() : nullptr; }

}  // namespace

bool EveryExitReminder::ShouldShowTutorial() {
  StageSimulation* sim = SteppingSimulation();
  return sim && sim->HasUsedEveryPossibleExitWithAnotherExitUnused();
}

bool EveryOvenReminder::ShouldShowTutorial() {
  StageSimulation* sim = SteppingSimulation();
  return sim && sim->HasUsedEveryPossibleStartPointWithAnotherStartPointUnused();
}

bool WillNeverFinishPostAllExitsAndStartsUsedReminder::ShouldShowTutorial() {
  StageSimulation* sim = SteppingSimulation();
  return sim && sim->WillRunForeverWithoutFinishingButWithAllOvensAndExitsUsed();
}

bool OutOfOrderReminderBase::ShouldShowTutorial() {
  StageSimulation* sim = SteppingSimulation();
  // The kind to look for comes from the subclass through outOfOrderType, so this one comparison
  // serves each out-of-order reminder.
  return sim && sim->CurrentStationOutOfOrderTypeForTutorialMessage() == outOfOrderType();
}

// Holds during a pause too, unlike the rules that go through SteppingSimulation.
bool WrongDonutReminder::ShouldShowTutorial() { return GameplayManager::isPlaying || GameplayManager::isPaused; }

bool WillRunForeverReminder::ShouldShowTutorial() {
  if (!GameplayManager::isPlaying) {
    _shouldShow = false;
    return false;
  }
  StageSimulation* sim = SteppingSimulation();
  // A latch: once the prediction has held, the answer stays true until isPlaying goes false, even
  // if a later step would say otherwise. The step count is tested first, so the prediction is not
  // asked for in the early steps.
  if (sim && sim->StepNumber() >= STEP_THRESHOLD && sim->WillRunForeverWithoutFinishingButWithAllOvensAndExitsUsed()) {
    _shouldShow = true;
  }
  return _shouldShow;
}

bool PusherMustPushReminder::ShouldShowTutorial() {
  StageSimulation* sim = SteppingSimulation();
  const bool jammed = CurrentResult() == SimulationResult::Jammed;
  if (sim && (sim->HasPusherWithNoReceptacle() || jammed)) {
    // The first step with such a pusher is stored and that call answers false. If it was step 12,
    // the reminder shows from step 12 plus the lag. A jam skips the wait, but only when a step is
    // already stored; a jam without such a pusher stores nothing and stays false.
    if (simulationStepNumberWhenPusherHadNoRecepticle >= 0) {
      return sim->StepNumber() - simulationStepNumberWhenPusherHadNoRecepticle >= NumberOfSimulationStepsToLag ||
             jammed;
    }
    if (sim->HasPusherWithNoReceptacle()) simulationStepNumberWhenPusherHadNoRecepticle = sim->StepNumber();
    return false;
  }
  // -1 means no step is stored. One call without the condition resets it, so the lag starts over
  // next time.
  simulationStepNumberWhenPusherHadNoRecepticle = -1;
  return false;
}

bool StuckInALoopReminder::ShouldShowTutorial() {
  StageSimulation* sim = SteppingSimulation();
  if (!sim) {
    isStuckInLoop = false;
    timeSinceStuckInLoop = 0.0f;
    return false;
  }
  // This method sets the flag and OnTutorialUpdate turns it into elapsed time, so the delay only
  // runs while both are being called.
  isStuckInLoop = sim->IsStuckInALoop();
  if (timeSinceStuckInLoop < DelayInSeconds) return false;
  AchievementManager::UnlockAchievement(KWB::AchievementType::InfiniteLoopLikeaDonut);
  return true;
}

void StuckInALoopReminder::OnTutorialUpdate() {
  const bool simulating = IsSimulating();
  if (!simulating) isStuckInLoop = false;
  if (simulating && isStuckInLoop) {
    // Unscaled time counts real seconds, whatever the time scale. Any update outside the loop puts
    // the timer back to zero, so only an unbroken stay reaches the delay.
    timeSinceStuckInLoop += engine::Time::unscaledDeltaTime();
  } else {
    timeSinceStuckInLoop = 0.0f;
  }
}

// Without this reset the old time would still be over the delay and the reminder could return at
// once.
void StuckInALoopReminder::OnHideTutorial() {
  isStuckInLoop = false;
  timeSinceStuckInLoop = 0.0f;
}

// ---- SpeedUpReminderTutorial --------------------------------------------------------

bool SpeedUpReminderTutorial::IsAllowableStage() {
  // Leaves out the first seven stages of world 1: stage 7 there gives false, stage 8 gives true,
  // and so does stage 1 of world 2.
  return GameplayManager::currentWorldNumber() > 1 || GameplayManager::currentStageNumber() > 7;
}

void SpeedUpReminderTutorial::OnTutorialEnabled() {
  EventManager::Subscribe<&SpeedUpReminderTutorial::OnSimulationStarted>(this);
}

void SpeedUpReminderTutorial::OnTutorialDisabled() {
  EventManager::Unsubscribe<&SpeedUpReminderTutorial::OnSimulationStarted>(this);
}

void SpeedUpReminderTutorial::OnSimulationStarted(const EvSimulationStarted&) {
  // Settled once as the run starts; the update hook then reads _willWin each frame without asking
  // for a prediction again.
  StageSimulation* sim = CurrentSimulation();
  // While the run is under way the prediction is the cached one; asked while
  // stopped it would run a silent test run.
  _willWin = IsAllowableStage() && sim && sim->activeSimulationState() == SimulationState::Playing &&
             sim->WillResultInWin();
}

void SpeedUpReminderTutorial::OnTutorialUpdate() {
  const bool watching = CurrentStage() && IsAllowableStage() && _willWin;
  if (watching) {
    // The player is already fast forwarding. If the line is on screen, lowering _shouldShow lets
    // it leave by the usual hide; if not, the reminder disables itself.
    if (GameplayManager::isFastForwarding()) {
      if (isShown) {
        _shouldShow = false;
      } else {
        SetEnabled(false);
      }
      return;
    }
    if (GameplayManager::isPlaying && CurrentResult() == SimulationResult::None) {
      _timeWatched += engine::Time::unscaledDeltaTime();
      if (_timeWatched >= TIME_WATCHING_THRESHOLD) _shouldShow = true;
      return;
    }
  }
  // Reached when the run is paused, has a result or is not watched. The time starts over in each
  // case, but a reminder already raised stays raised as long as the stage is still watched.
  _timeWatched = 0.0f;
  if (!watching) _shouldShow = false;
}

// ---- ImpatientModeReminder -----------------------------------------------------------

void ImpatientModeReminder::OnTutorialEnabled() {
  // The listener and both subscriptions are undone one by one in OnTutorialDisabled; an addition
  // here needs its counterpart there, or a disabled reminder would still be called.
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().AddListener(*this);
  EventManager::Subscribe<&ImpatientModeReminder::OnStageLoaded>(this);
  EventManager::Subscribe<&ImpatientModeReminder::OnSettingsUpdated>(this);
}

void ImpatientModeReminder::OnTutorialDisabled() {
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().RemoveListener(*this);
  EventManager::Unsubscribe<&ImpatientModeReminder::OnStageLoaded>(this);
  EventManager::Unsubscribe<&ImpatientModeReminder::OnSettingsUpdated>(this);
}

void ImpatientModeReminder::OnInputButtonDown(int actionId) {
  if (actionId != InputActionId::SPEEDUP) return;
  // The board input (the owner) has handled the press already: a press that
  // started the run reads that run's step count.
  StageSimulation* sim = CurrentSimulation();
  const std::int32_t steps = sim ? sim->StepsForSimulationToComplete() : 0;
  // Too few stages in a row, or too short a run, only marks this stage as fast forwarded.
  // Otherwise the reminder is raised and the count starts again from zero.
  if (_fastForwardedLevels < FAST_FORWARD_LEVEL_THRESHOLD || steps <= STEPS_THRESHOLD) {
    _didFastForward = true;
  } else {
    _shouldShow = true;
    _fastForwardedLevels = 0;
  }
}

void ImpatientModeReminder::OnStageLoaded(const EvStageLoaded&) {
  // Settles the stage just left before its flag is cleared: presses in three stages running give
  // 1, 2, 3, and one stage without a press returns the count to 0.
  _fastForwardedLevels = _didFastForward ? _fastForwardedLevels + 1 : 0;
  _didFastForward = false;
}

void ImpatientModeReminder::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  // Reacts only to fast mode being on after a change to that setting; turning it off changes
  // nothing here.
  if (ev.settingType != SettingType::FastMode || !SettingsManager::GetFastMode()) return;
  if (isShown) {
    _shouldShow = false;
  } else {
    SetEnabled(false);
  }
}

bool ImpatientModeReminder::ShouldShowTutorial() {
  if (GameplayManager::isPlaying) return _shouldShow;
  // A raised reminder does not outlast its run: being asked while nothing plays clears it, and a
  // new press has to raise it again.
  _shouldShow = false;
  return false;
}
