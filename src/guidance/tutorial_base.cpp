/*
 * Chooses a tutorial's line, voices it and passes it to the display. OnNarrativeAwake must run
 * first, since it builds the index that GetTutorialSegment searches. ShouldShowNarrative then
 * filters on settings and wording before asking the subclass, and OnShowNarrative picks the
 * wording, starts the voice, sets the text and ends with the subclass hook. hasPlayedNarration
 * carries over between showings and decides whether the next one is voiced and typed out.
 */
#include "guidance/tutorial_base.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/localization/localization.h"
#include "guidance/guidance_services.h"
#include "guidance/narrative_display_controller.h"
#include "menus/menu_services.h"
#include "presentation/narration_audio_manager.h"
#include "settings/settings_manager.h"

using GameInput::PlatformControllerType;

// With three wordings a draw of 0.9 truncates to index 0 and 2.4 to index 2. The early return
// keeps an empty list from giving index -1.
void TutorialSegment::RandomizeSegment() {
  const int count = static_cast<int>(segmentDatas.size());
  if (count == 0) {
    _currentIndex = 0;
    return;
  }
  // The UI source gives floats; the end point itself is folded onto the last wording.
  _currentIndex = std::min(count - 1, static_cast<int>(UiRandom::Range(0.0f, static_cast<float>(count))));
}

const TutorialSegmentData* TutorialSegment::GetSegmentData() const {
  if (_currentIndex < 0 || _currentIndex >= static_cast<int>(segmentDatas.size())) return nullptr;
  return &segmentDatas[static_cast<std::size_t>(_currentIndex)];
}

SegmentType SegmentTypeFor(PlatformControllerType family) {
  switch (family) {
    case PlatformControllerType::XBox: return SegmentType::XBox;
    case PlatformControllerType::Playstation: return SegmentType::Playstation;
    case PlatformControllerType::Switch: return SegmentType::Switch;
    case PlatformControllerType::MouseOnly: return SegmentType::MouseOnly;
    case PlatformControllerType::Mobile: return SegmentType::Mobile;
    case PlatformControllerType::KBM:
    case PlatformControllerType::Unknown: return SegmentType::Default;
  }
  // Reached only by a value outside the enumerators, which then reads the Default wording.
  return SegmentType::Default;
}

void TutorialBase::OnNarrativeAwake() {
  _segments.clear();
  // Stores positions, not pointers, so the index survives a reallocation of segments. emplace
  // keeps the first entry, so a second segment of the same type is ignored.
  for (std::size_t i = 0; i < segments.size(); ++i) _segments.emplace(segments[i].segmentType, i);
  OnTutorialAwake();
}

// Default stands in only when the family has no segment at all; a family segment without wordings
// gives null. The position check covers a segments list that has shrunk since awake.
TutorialSegment* TutorialBase::GetTutorialSegment() {
  auto it = _segments.find(SegmentTypeFor(GuidanceServices::ControllerType()));
  if (it == _segments.end()) it = _segments.find(SegmentType::Default);
  if (it == _segments.end() || it->second >= segments.size()) return nullptr;
  TutorialSegment& segment = segments[it->second];
  return segment.segmentDatas.empty() ? nullptr : &segment;
}

bool TutorialBase::ShouldShowNarrative() {
  const bool gate = isActuallySneakyNarrative() ? SettingsManager::narrativeEnabled()
                                                : SettingsManager::tutorialsEnabled();
  if (!gate) return false;
  if (!GetTutorialSegment()) {
    // Logged once per object, as this check can run many times while the tutorial waits.
    if (!_loggedNoLine) {
      engine::Log::Error("Guidance", "Tutorial '" + gameObject().name() +
                                         "' has no wording for this controller family and no Default one");
      _loggedNoLine = true;
    }
    return false;
  }
  return ShouldShowTutorial();
}

float TutorialBase::tutorialTimeOnScreen() const {
  if (!currentNarrationClip) return DEFAULT_NARRATIVE_DURATION;
  return narrationClipLength + NARRATIVE_DURATION_BUFFER + narrationDelay();
}

void TutorialBase::ResetNarrative() {
  hasPlayedNarration = false;
  OnResetTutorial();
}

void TutorialBase::OnShowNarrative() {
  currentSegment = GetTutorialSegment();
  // Cleared first, or a silent showing would inherit the previous clip and its length in
  // tutorialTimeOnScreen.
  currentNarrationClip = nullptr;
  narrationClipLength = 0.0f;
  if (!currentSegment) return;  // the filter already refused; kept safe for direct calls
  currentSegment->RandomizeSegment();
  // Not null here: GetTutorialSegment refuses empty segments and RandomizeSegment has just put the
  // index in range.
  const TutorialSegmentData& data = *currentSegment->GetSegmentData();

  const bool toggle = SettingsManager::toggleModeOn() && data.differentToggleNarrative;
  const std::string& term = toggle ? data.toggleOnTerm : data.term;
  const std::shared_ptr<const engine::AudioClip>& clip = toggle ? data.toggleOnNarrationClip : data.narrationClip;
  std::string line = engine::Localization::GetTranslation(term, true, true);

  // Read before the voice block sets the flag; otherwise the first voiced showing would already
  // count as a repeat and skip the typing.
  const bool playedBefore = hasPlayedNarration;
  NarrationAudioManager::InterruptResult interrupt;
  if (clip && !hasPlayedNarration && !HasReferencedActionIdAndIsOverridden()) {
    currentNarrationClip = clip;
    // Set even when there is no voice manager, so the line still stays for the clip's length.
    narrationClipLength = clip->length();
    if (NarrationAudioManager* voice = NarrationAudioManager::instance()) {
      if (showInterruptText()) {
        interrupt = voice->SetNarrationAllowInterrupt(clip, narrationDelay());
      } else {
        voice->SetNarrationNoInterrupt(clip, narrationDelay());
      }
    }
    if (!alwaysPlayNarration()) hasPlayedNarration = true;
  }
  // A 3 s clip behind a 1.5 s interruption counts as 4.5 s, which keeps the line up until the
  // voice has finished both.
  if (interrupt.doesInterrupt) {
    line = engine::Localization::GetTranslation(interrupt.interruptTerm, true, true) + " " + line;
    narrationClipLength += interrupt.interruptLength;
  }

  _currentLine = line;
  if (displayController) displayController->SetText(line, playedBefore || !shouldTypeOut(), data.yOffset);
  // Comes last because overrides start their countdown from tutorialTimeOnScreen, which needs the
  // final clip and length.
  OnShowTutorial();
}

void TutorialBase::OnHideNarrative(bool reset) {
  if (currentNarrationClip) {
    if (NarrationAudioManager* voice = NarrationAudioManager::instance()) voice->StopNarration(currentNarrationClip);
    currentNarrationClip = nullptr;
    if (reset) hasPlayedNarration = false;
  }
  // Runs after the voice is stopped, so a subclass has the last word on hasPlayedNarration.
  OnHideTutorial();
}
