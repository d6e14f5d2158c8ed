// The stage's run control and its beat playback: the simulation steps once
// when the beat, shifted ahead by the donut move time, wraps (never more than
// once a frame), and the donut and station views follow at fixed points of
// the beat. Main thread, in the stage's per-frame update.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/donut_manager.h"
#include "gameplay/playback_trace.h"
#include "gameplay/stage_manager.h"
#include "gameplay/station_manager.h"
#include "presentation/music_manager.h"
#include "presentation/sound_effect_manager.h"
#include "settings/settings_manager.h"
#include "simulation/stage_simulation.h"

namespace {

// Share of the beat passed, from 0 up to but not including 1 for times of zero or more. Adding a
// shift before the call moves the moment of the wrap: with a beat of 1.0, a time of 0.9 shifted by
// 0.2 gives 1.1, and so a phase of 0.1.
float Phase(float time) { return std::fmod(time, MusicManager::TIME_PER_BEAT) / MusicManager::TIME_PER_BEAT; }

}  // namespace

// Does nothing on a stage already running; StopSimulation must clear that flag before a new start.
// A positive preWarmFrames decides where the run begins and takes precedence over fast mode, while
// zero or less lets fast mode skip ahead.
void StageManager::StartSimulation(std::int32_t preWarmFrames, bool runTestIteration) {
  if (_isSimulating) return;
  if (!_stageSimulation) {
    engine::Log::Warning("Stage", "Start of a stage that was never built: ignored");
    return;
  }
  _isSimulating = true;
  if (_conveyorManager) _conveyorManager->RebuildConveyors();
  StageSimulation& simulation = *_stageSimulation;
  // Read before the reset, since a test iteration can change the flag and the comparison below
  // needs the old value.
  const bool passThroughBefore = simulation.willAnyTeleporterExitDeliveredDonut();
  simulation.ResetSimulation(runTestIteration);
  // A reset that learned the teleporters' pass-through flag predicted with the
  // old one: predict once more, so the hints describe the run that plays.
  if (runTestIteration && simulation.willAnyTeleporterExitDeliveredDonut() != passThroughBefore) {
    simulation.StopSimulation();
    simulation.ResetSimulation(true);
  }
  if (preWarmFrames > 0) {
    PreWarmSimulation(preWarmFrames);
  } else if (SettingsManager::GetFastMode()) {
    AutoSkipToEnd();
  }
}

// Runs the steps in one go, outside the beat, and brings the views up to date once at the end.
// Zero or negative frames run no step but still refresh the views.
void StageManager::PreWarmSimulation(std::int32_t frames) {
  if (!_stageSimulation) return;
  if (frames > MAX_PRE_WARM_STEPS) {
    engine::Log::Warning("Stage", fmt::format("A pre-warm of {} steps is clamped to {}", frames, MAX_PRE_WARM_STEPS));
    frames = MAX_PRE_WARM_STEPS;
  }
  StageSimulation& simulation = *_stageSimulation;
  // A replayed run: it delivers nothing to the player's totals.
  const bool silenced = simulation.reportingSilenced();
  simulation.SetReportingSilenced(true);
  for (std::int32_t i = 0; i < frames; ++i) simulation.RunSimulationStep(0);
  // Puts back the earlier value rather than false: a parade board is silenced before its pre-warm
  // and has to stay silent for the beat steps that follow.
  simulation.SetReportingSilenced(silenced);
  ShowAdvancedState();
}

void StageManager::ShowAdvancedState() {
  if (_donutManager) _donutManager->InitializePreWarmedDonuts();
  if (_stationManager) _stationManager->SetToggleStationsToState();
}

// Skips at most once per run. After a start in fast mode, a second call or a resume finds the flag
// set and leaves the run where it is; StopSimulation clears the flag.
void StageManager::AutoSkipToEnd() {
  if (_hasAutoSkipped || !_stageSimulation) return;
  _hasAutoSkipped = true;
  _stageSimulation->RunSimulationToJustBeforeWin();
  ShowAdvancedState();
}

// Pauses nest: after two pauses it takes two resumes before the stage moves again.
void StageManager::PauseSimulation() {
  ++_paused;
  if (_stageSimulation) _stageSimulation->PauseSimulation();
}

void StageManager::ResumeSimulation() {
  if (_paused <= 0) {
    engine::Log::Warning("Stage", "Resume of a stage that is not paused: ignored");
    return;
  }
  // With a count of 2 this leaves 1 and returns; only the step from 1 to 0 wakes the simulation.
  if (--_paused > 0 || !_stageSimulation) return;
  _stageSimulation->ResumeSimulation();
  if (SettingsManager::GetFastMode()) AutoSkipToEnd();
}

// Drops pauses still held, so the next start is not stuck behind them. A resume that arrives later
// for one of those pauses finds a count of zero and is ignored with a warning.
void StageManager::StopSimulation() {
  _isSimulating = false;
  _hasAutoSkipped = false;
  _paused = 0;
  if (_stageSimulation) _stageSimulation->StopSimulation();
  if (_stationManager) _stationManager->ResetAnimations();
  if (_donutManager) _donutManager->ClearDonuts();
  StopAllRoutines();
}

void StageManager::UpdateSimulation() {
  if (!_isSimulating || _paused != 0 || !_stageSimulation) {
    _simulationHasRun = false;
    _simulationResumed = false;
    return;
  }
  // True on the first frame after a start or resume: the toppings are refreshed at once instead of
  // waiting for the next half beat.
  if (!_simulationResumed) {
    _simulationResumed = true;
    PlaybackTrace::Note(*this, PlaybackCall::UpdateDonutToppings);
    if (_donutManager) _donutManager->UpdateDonutToppings();
  }
  const float beat = MusicManager::beatTime();
  const float previous = MusicManager::prevBeatTime();
  const float move = DonutManager::moveTime();
  // The phase drops only when the shifted time passes a beat. With a beat of 1.0 and a move time
  // of 0.2, going from 0.75 to 0.85 turns 0.95 into 0.05, so the step runs ahead of the beat and
  // leaves the donuts time to move.
  if (Phase(beat + move) < Phase(previous + move)) {
    PlaybackTrace::Note(*this, PlaybackCall::AnimateSuperLateStations);
    // Must come before the step, so that the turntables are animated from the state the previous
    // step left.
    if (_stationManager) _stationManager->AnimateSuperLateStations();
    _simulationHasRun = true;
    PlaybackTrace::Note(*this, PlaybackCall::RunSimulationStep);
    _stageSimulation->RunSimulationStep(0);
    PlaybackTrace::Note(*this, PlaybackCall::MoveDonutsIntoPosition);
    if (_donutManager) _donutManager->MoveDonutsIntoPosition();
    PlaybackTrace::Note(*this, PlaybackCall::CheckDestroyDonuts);
    if (_donutManager) _donutManager->CheckDestroyDonuts();
    PlaybackTrace::Note(*this, PlaybackCall::AnimateEarlyStations);
    if (_stationManager) _stationManager->AnimateEarlyStations();
  }
  // Until the first step after a start or resume, the beat effects below would show flags from
  // before it.
  if (!_simulationHasRun) return;
  if (beat < previous) {
    PlaybackTrace::Note(*this, PlaybackCall::PlayBeatParticles);
    if (_stationManager) _stationManager->PlayBeatParticles();
  }
  if (Phase(beat) > 0.5f && Phase(previous) < 0.5f) {
    PlaybackTrace::Note(*this, PlaybackCall::UpdateDonutToppings);
    if (_donutManager) _donutManager->UpdateDonutToppings();
    PlaybackTrace::Note(*this, PlaybackCall::PlayOffBeatParticles);
    if (_stationManager) _stationManager->PlayOffBeatParticles();
  }
  // Starts the animation half its length before the half beat, so its middle falls on it: with a
  // beat of 1.0 and a half length of 0.1 it starts at phase 0.4.
  const float half = StationManager::halfAnimationTime();
  if (Phase(beat + half) > 0.5f && Phase(previous + half) < 0.5f) {
    PlaybackTrace::Note(*this, PlaybackCall::AnimateStations);
    if (_stationManager) _stationManager->AnimateStations();
  }
}

// An empty result means the volume is to be left as it is. A stage being destroyed fades with its
// sideways distance, even while it still simulates: at x = 6 the level is 1 - 6/15 = 0.6, and from
// 15 on it is 0.
std::optional<float> StageManager::StationSoundLevel() const {
  if (!_playStationAudio) return 0.0f;
  if (stageDestroying()) return std::clamp(1.0f - std::abs(transform().localPosition.x) / 15.0f, 0.0f, 1.0f);
  if (isSimulating()) return 1.0f;
  return std::nullopt;
}

void StageManager::UpdateAudioSettings() {
  const std::optional<float> level = StationSoundLevel();
  if (!level) return;
  if (SoundEffectManager* sounds = SoundEffectManager::instance()) sounds->UpdateStationVolume(*level);
}
