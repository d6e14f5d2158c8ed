#pragma once
// Stage narratives: the story lines the narrator speaks on arriving at a
// stage, and the milestone line about the donuts delivered. Each is bound to
// one world and stage (another in the demo worlds, or none there), shows while
// the factory is stopped and once per visit: it is armed again by leaving its
// view, by another stage's load and by the pause menu's replay request, not by
// reloading the same stage. Main thread only; the story lines' countdown runs
// on scaled time, the milestone's on unscaled time.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guidance/narrative_base.h"

namespace engine {
class AudioClip;
}
struct EvRequestResetStageNarrative;
struct EvStageLoaded;
struct EvViewChanged;

class StageNarrativeBase : public NarrativeBase {
 public:
  // Scene data.
  std::int32_t worldNumber = 0;
  std::int32_t stageNumber = 0;
  bool showInDemoMode = false;
  std::int32_t demoModeWorldNumber = 0;
  std::int32_t demoModeStageNumber = 0;

  bool correctStage() const { return _correctStage; }

  bool ShouldShowNarrative() final;
  void OnShowNarrative() final { OnShowStageNarrative(); }
  void OnHideNarrative(bool reset) final { OnHideStageNarrative(reset); }

  virtual void ResetSeen() = 0;

 protected:
  virtual bool ShouldShowStageNarrative() = 0;
  virtual void OnShowStageNarrative() = 0;
  virtual void OnHideStageNarrative(bool resetCurrent) = 0;
  virtual void OnStageNarrativeUpdate() {}

  void OnNarrativeEnabled() override;
  void OnNarrativeDisabled() override;
  void OnNarrativeUpdate() override { OnStageNarrativeUpdate(); }

 private:
  void OnViewChanged(const EvViewChanged& ev);
  void OnStageLoaded(const EvStageLoaded& ev);
  void OnRequestReset(const EvRequestResetStageNarrative& ev);

  bool _correctStage = false;
};

struct StageNarrativeSegment {
  std::string term;
  std::shared_ptr<const engine::AudioClip> narrationClip;
  // The line teaches rather than tells the story (the tutorials setting bars it).
  bool isTutorial = false;
  float yOffset = 0.0f;
  bool hasAudioPlayed = false;
  bool seen = false;
};

// A sequence of lines, one after the other; each stands 10 s, or its voice
// and 1 s more, or until the player advances it.
class BasicStageNarrative final : public StageNarrativeBase {
 public:
  std::vector<StageNarrativeSegment> narrativeSegments;
  bool disableManualAdvancement = false;

  bool allowManualAdvancement() const override { return !disableManualAdvancement; }
  void ResetSeen() override;

  int currentIndex() const { return _currentIndex; }
  bool hasSeen() const { return _hasSeen; }
  float nextNarrativeCountdown() const { return _nextNarrativeCountdown; }

 protected:
  bool ShouldShowStageNarrative() override { return !_hasSeen; }
  void OnShowStageNarrative() override;
  void OnHideStageNarrative(bool resetCurrent) override;
  void OnStageNarrativeUpdate() override;
  void OnAdvanceText() override { _nextNarrativeCountdown = 0.0f; }

 private:
  // The settings let this line show.
  bool Allowed(const StageNarrativeSegment& segment) const;
  void ShowSegment(int index);

  int _currentIndex = -1;
  float _nextNarrativeCountdown = 0.0f;
  bool _hasSeen = false;
};

// One line about the next milestone of donuts delivered, voiced by the clip
// of the player's threshold.
class DonutsDeliveredNarrative final : public StageNarrativeBase {
 public:
  static constexpr std::size_t CLIP_COUNT = 6;
  std::string narrativeTerm;
  // Missing entries (or a shorter record) give no voice.
  std::vector<std::shared_ptr<const engine::AudioClip>> narrativeClips;

  // The clip entry for a delivered-donut threshold.
  static std::size_t ClipIndexFor(std::int32_t threshold);

  bool allowManualAdvancement() const override { return true; }
  void ResetSeen() override;
  bool seen() const { return _seen; }
  const std::shared_ptr<const engine::AudioClip>& currentNarrationClip() const { return _currentNarrationClip; }
  float narrationCountdown() const { return _narrationCountdown; }

 protected:
  bool ShouldShowStageNarrative() override;
  void OnShowStageNarrative() override;
  void OnHideStageNarrative(bool resetCurrent) override;
  void OnAdvanceText() override { _narrationCountdown = 0.0f; }

 private:
  std::shared_ptr<const engine::AudioClip> _currentNarrationClip;
  bool _seen = false;
  bool _hasAudioPlayed = false;
  float _narrationCountdown = 0.0f;
};
