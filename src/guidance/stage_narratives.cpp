/*
 * Decides when stage narratives show and runs their text, voice and timing. The base class listens
 * to view, stage and reset events and keeps _correctStage; its ShouldShowNarrative applies the
 * common conditions before asking the derived class. BasicStageNarrative steps through its
 * segments from its update, while DonutsDeliveredNarrative counts down inside its own show check.
 * Both remember what was seen until ResetSeen or a hide with resetCurrent clears it.
 */
#include "guidance/stage_narratives.h"

#include "board/board_services.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/time.h"
#include "engine/localization/localization.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "guidance/guidance_services.h"
#include "guidance/narrative_display_controller.h"
#include "presentation/narration_audio_manager.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;

// ---- Binding ----------------------------------------------------------------------

void StageNarrativeBase::OnNarrativeEnabled() {
  // Nothing shows until a stage load arrives after enabling, because only OnStageLoaded sets this
  // to true.
  _correctStage = false;
  EventManager::Subscribe<&StageNarrativeBase::OnViewChanged>(this);
  EventManager::Subscribe<&StageNarrativeBase::OnStageLoaded>(this);
  EventManager::Subscribe<&StageNarrativeBase::OnRequestReset>(this);
}

void StageNarrativeBase::OnNarrativeDisabled() {
  EventManager::Unsubscribe<&StageNarrativeBase::OnViewChanged>(this);
  EventManager::Unsubscribe<&StageNarrativeBase::OnStageLoaded>(this);
  EventManager::Unsubscribe<&StageNarrativeBase::OnRequestReset>(this);
}

void StageNarrativeBase::OnViewChanged(const EvViewChanged& ev) {
  if (ev.view != targetView) ResetSeen();
}

void StageNarrativeBase::OnStageLoaded(const EvStageLoaded&) {
  const bool demo = BoardServices::UseDemoWorlds();
  const std::int32_t world = demo ? demoModeWorldNumber : worldNumber;
  const std::int32_t stage = demo ? demoModeStageNumber : stageNumber;
  // For a narrative bound to world 1, stage 3, loading 1-3 again keeps the seen state, while
  // loading 1-4 clears it.
  _correctStage = GameplayManager::currentWorldNumber() == world && GameplayManager::currentStageNumber() == stage;
  if (!_correctStage) ResetSeen();
}

void StageNarrativeBase::OnRequestReset(const EvRequestResetStageNarrative&) { ResetSeen(); }

// The derived check must stay last: the milestone's version also advances its countdown, so time
// runs only while the other conditions hold.
bool StageNarrativeBase::ShouldShowNarrative() {
  if (BoardServices::UseDemoWorlds() && !showInDemoMode) return false;
  if (!_correctStage) return false;
  const std::optional<GuidanceServices::StageFacts> stage = GuidanceServices::CurrentStage();
  if (!stage || stage->activeSimulationState != SimulationState::Stopped) return false;
  return ShouldShowStageNarrative();
}

// ---- A sequence of lines ---------------------------------------------------------------

bool BasicStageNarrative::Allowed(const StageNarrativeSegment& segment) const {
  return segment.isTutorial ? SettingsManager::tutorialsEnabled() : SettingsManager::narrativeEnabled();
}

// Starts at the first allowed line not yet seen, so a sequence hidden midway resumes instead of
// restarting. If none is left, _hasSeen ends the narrative.
void BasicStageNarrative::OnShowStageNarrative() {
  for (std::size_t i = 0; i < narrativeSegments.size(); ++i) {
    const StageNarrativeSegment& segment = narrativeSegments[i];
    if (!segment.seen && Allowed(segment)) {
      ShowSegment(static_cast<int>(i));
      return;
    }
  }
  _hasSeen = true;
}

void BasicStageNarrative::ShowSegment(int index) {
  _currentIndex = index;
  StageNarrativeSegment& segment = narrativeSegments[static_cast<std::size_t>(index)];
  // Taken before the flag changes below, so that SetText is told false on the first showing.
  const bool playedBefore = segment.hasAudioPlayed;
  float displayTime = DEFAULT_NARRATIVE_DURATION;
  if (segment.narrationClip && !segment.hasAudioPlayed && !HasReferencedActionIdAndIsOverridden()) {
    segment.hasAudioPlayed = true;
    if (NarrationAudioManager* voice = NarrationAudioManager::instance()) {
      voice->SetNarrationNoInterrupt(segment.narrationClip, 0.0f);
    }
    // A voice of 3.5 s gives 4.5 s. The time is set even when no audio manager exists.
    displayTime = segment.narrationClip->length() + NARRATIVE_DURATION_BUFFER;
  }
  if (displayController) {
    displayController->SetText(engine::Localization::GetTranslation(segment.term, true, true), playedBefore,
                               segment.yOffset);
  }
  _nextNarrativeCountdown = displayTime;
  segment.seen = true;
}

void BasicStageNarrative::OnStageNarrativeUpdate() {
  if (!isShown || _hasSeen) return;
  if (_nextNarrativeCountdown > 0.0f) {
    // With automatic progression off the countdown stands still until OnAdvanceText sets it to
    // zero. When manual advancement is disabled it must run regardless, or the line would never
    // end.
    if (SettingsManager::automaticTextProgression() || disableManualAdvancement) {
      _nextNarrativeCountdown -= engine::Time::deltaTime();
    }
    return;
  }
  // Even a player's advance waits until the text is fully typed out.
  if (displayController && displayController->isTypingOut()) return;
  // The next line the settings allow, seen or not; after the last, done.
  for (std::size_t i = static_cast<std::size_t>(_currentIndex + 1); i < narrativeSegments.size(); ++i) {
    if (Allowed(narrativeSegments[i])) {
      ShowSegment(static_cast<int>(i));
      return;
    }
  }
  _hasSeen = true;
}

void BasicStageNarrative::OnHideStageNarrative(bool resetCurrent) {
  // The index is -1 until a first line has been shown.
  if (_currentIndex < 0 || _currentIndex >= static_cast<int>(narrativeSegments.size())) return;
  StageNarrativeSegment& segment = narrativeSegments[static_cast<std::size_t>(_currentIndex)];
  if (segment.narrationClip) {
    if (NarrationAudioManager* voice = NarrationAudioManager::instance()) voice->StopNarration(segment.narrationClip);
  }
  // Only the current line is forgotten, so the next show starts with it again. _hasSeen is
  // untouched: a finished sequence needs ResetSeen to return.
  if (resetCurrent) {
    segment.hasAudioPlayed = false;
    segment.seen = false;
  }
}

void BasicStageNarrative::ResetSeen() {
  _hasSeen = false;
  for (StageNarrativeSegment& segment : narrativeSegments) {
    segment.hasAudioPlayed = false;
    segment.seen = false;
  }
}

// ---- The milestone line -------------------------------------------------------------

std::size_t DonutsDeliveredNarrative::ClipIndexFor(std::int32_t threshold) {
  // Only exact thresholds match: 3000 gives 2, while 2500 falls to 0.
  switch (threshold) {
    case 2000: return 1;
    case 3000: return 2;
    case 4000: return 3;
    case 5000: return 4;
    case 10000: return 5;
    default: return 0;
  }
}

// Has a side effect: each call while shown takes one frame's time off the countdown, so a second
// call per frame would shorten the line. Once shown, the narrative setting is no longer consulted;
// the line stays until the countdown and the typing are over.
bool DonutsDeliveredNarrative::ShouldShowStageNarrative() {
  if (!isShown) return SettingsManager::narrativeEnabled() && !_seen;
  if (_narrationCountdown > 0.0f) {
    if (SettingsManager::automaticTextProgression()) _narrationCountdown -= engine::Time::unscaledDeltaTime();
    return true;
  }
  return isTypingOut();
}

void DonutsDeliveredNarrative::OnShowStageNarrative() {
  if (displayController) {
    displayController->SetText(engine::Localization::GetTranslation(narrativeTerm, true, true), _hasAudioPlayed, 0.0f);
  }
  const std::size_t index = ClipIndexFor(SaveManager::GetNumberOfDonutsDeliveredThreshold());
  // A record with fewer clips has no voice for the missing ones.
  std::shared_ptr<const engine::AudioClip> clip = index < narrativeClips.size() ? narrativeClips[index] : nullptr;
  if (!_hasAudioPlayed) {
    if (clip) {
      // Kept so that hiding stops this very clip, even if the threshold has changed since.
      _currentNarrationClip = clip;
      _hasAudioPlayed = true;
      if (NarrationAudioManager* voice = NarrationAudioManager::instance()) voice->SetNarrationNoInterrupt(clip, 0.0f);
      _narrationCountdown = clip->length() + NARRATIVE_DURATION_BUFFER;
    } else {
      _narrationCountdown = DEFAULT_NARRATIVE_DURATION;  // no voice: the line still stands its 10 s
    }
  }
  _seen = true;
}

void DonutsDeliveredNarrative::OnHideStageNarrative(bool resetCurrent) {
  if (_currentNarrationClip) {
    if (NarrationAudioManager* voice = NarrationAudioManager::instance()) voice->StopNarration(_currentNarrationClip);
    // Cleared so that a repeated hide does not stop the clip again.
    _currentNarrationClip = nullptr;
  }
  if (resetCurrent) {
    _seen = false;
    _hasAudioPlayed = false;
  }
}

// A line already on screen finishes its countdown, since the shown branch of
// ShouldShowStageNarrative does not look at _seen.
void DonutsDeliveredNarrative::ResetSeen() {
  _seen = false;
  _hasAudioPlayed = false;
}
