#pragma once
// TutorialBase: a narrative whose line is chosen when it is shown: the
// wording for the player's controller family (Default when the tutorial has
// none for it), one of its alternative wordings at random (the UI random
// source), and the toggle-mode variant while that input mode is on. A voiced
// line plays once per show cycle: later showings in the cycle come back whole
// and silent. A cycle ends with a hide with reset (pause menu), ResetNarrative
// or, for stage tutorials, a stage load. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "guidance/narrative_base.h"

namespace engine {
class AudioClip;
}
class TutorialIndicator;

enum class SegmentType : std::uint8_t {
  Default = 0,
  XBox = 1,
  Playstation = 2,
  Switch = 3,
  MouseOnly = 4,
  Mobile = 5,
};

struct TutorialSegmentData {
  std::string term;
  std::shared_ptr<const engine::AudioClip> narrationClip;
  bool differentToggleNarrative = false;
  std::string toggleOnTerm;
  std::shared_ptr<const engine::AudioClip> toggleOnNarrationClip;
  float yOffset = 0.0f;
};

struct TutorialSegment {
  SegmentType segmentType = SegmentType::Default;
  std::vector<TutorialSegmentData> segmentDatas;
  int _currentIndex = 0;

  void RandomizeSegment();
  // Null when the segment has no wordings.
  const TutorialSegmentData* GetSegmentData() const;
};

// The segment type a controller family reads.
SegmentType SegmentTypeFor(GameInput::PlatformControllerType family);

class TutorialBase : public NarrativeBase {
 public:
  // Scene data.
  std::vector<TutorialSegment> segments;
  // The pointer effect this tutorial switches on while shown, if any (shared
  // by every tutorial naming its id).
  engine::Ref<TutorialIndicator> tutorialIndicator;

  TutorialSegment* currentSegment = nullptr;
  std::shared_ptr<const engine::AudioClip> currentNarrationClip;
  float narrationClipLength = 0.0f;  // seconds, interruption included
  bool hasPlayedNarration = false;
  // The line shown last (after translation and any interruption prefix).
  const std::string& currentLine() const { return _currentLine; }

  // Seconds the line stays: 10 without a voice for this show, else the
  // voice's length plus 1 s and the delay.
  float tutorialTimeOnScreen() const;
  // The segment for the current family, or null when the tutorial can't choose a line.
  TutorialSegment* GetTutorialSegment();
  void ResetNarrative();

  bool ShouldShowNarrative() final;
  void OnShowNarrative() final;
  void OnHideNarrative(bool reset) final;

 protected:
  virtual bool shouldTypeOut() const { return true; }
  virtual bool alwaysPlayNarration() const { return false; }
  virtual bool isActuallySneakyNarrative() const { return false; }
  virtual float narrationDelay() const { return 0.0f; }
  virtual bool showInterruptText() const { return true; }
  virtual bool ShouldShowTutorial() = 0;
  virtual void OnTutorialAwake() {}
  virtual void OnTutorialEnabled() {}
  virtual void OnTutorialDisabled() {}
  virtual void OnTutorialUpdate() {}
  virtual void OnShowTutorial() {}
  virtual void OnHideTutorial() {}
  virtual void OnResetTutorial() {}

  void OnNarrativeAwake() override;
  void OnNarrativeEnabled() override { OnTutorialEnabled(); }
  void OnNarrativeDisabled() override { OnTutorialDisabled(); }
  void OnNarrativeUpdate() override { OnTutorialUpdate(); }

 private:
  std::map<SegmentType, std::size_t> _segments;
  std::string _currentLine;
  bool _loggedNoLine = false;
};
