#pragma once
// The stage-bound reminders around the first frosting station and for a
// player who stalls on the first stage: shown while the factory is stopped,
// never advanced by hand. The frosting-station rules are recomputed after
// every belt edit (and on each stage load, so a reloaded board starts from
// its own belts), never per frame. Main thread only.

#include <cstdint>
#include <optional>

#include "guidance/stage_tutorials.h"

struct EvStageLoaded;

// The player runs belts straight down from the oven, past the station.
class AroundFrostingStationReminder final : public FixedStageTutorial<1, 2> {
 protected:
  bool ShouldShowStageTutorial() override;
  void OnTutorialAwake() override;

 private:
  std::vector<std::optional<GridCell>> _path;
};

// Rules recomputed after each belt edit while enabled.
class EditWatchingReminder : public BoardStageTutorial {
 protected:
  bool ShouldShowStageTutorial() override { return _shouldShow; }
  virtual bool Recompute(const StageManager& stage) const = 0;
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;

  bool _shouldShow = false;

 private:
  void OnConveyorCreated(const EvConveyorCreated&) { Refresh(); }
  void OnConveyorChanged(const EvConveyorChanged&) { Refresh(); }
  void OnConveyorDestroyed(const EvConveyorDestroyed&) { Refresh(); }
  void OnStageLoadedRefresh(const EvStageLoaded&) { Refresh(); }
  void Refresh();
};

// Belts run into the frosting station from above, or across it from the side.
class ThroughFrostingStationReminder final : public EditWatchingReminder {
 public:
  std::int32_t worldNumber() const override { return 1; }
  std::int32_t stageNumber() const override { return 2; }

 protected:
  bool Recompute(const StageManager& stage) const override;
  void OnTutorialAwake() override;

 private:
  std::optional<GridCell> _upperConveyor, _lowerConveyor, _leftConveyor, _rightConveyor;
};

// Sprinkles (or whipped cream) are fed while the frosting station is skipped.
class FrostingReminder final : public EditWatchingReminder {
 public:
  std::int32_t world = 0;
  std::int32_t stage = 0;

  std::int32_t worldNumber() const override { return world; }
  std::int32_t stageNumber() const override { return stage; }

 protected:
  TutorialIndicator* shownIndicator() const override { return nullptr; }
  bool Recompute(const StageManager& stage) const override;
  void OnTutorialAwake() override;

 private:
  bool _hasWhippedCream = false;
  std::optional<GridCell> _frostingStationCell, _sprinkleStationCell, _whippedCreamStationCell;
};

// After 5 s of the dependent tutorial's line standing whole on screen while
// the player is not laying belts and the board holds at most two, a nudge.
class CreationReminder final : public BoardStageTutorial {
 public:
  static constexpr float DELAY_TIME = 5.0f;  // seconds, unscaled
  std::int32_t world = 0;
  std::int32_t stage = 0;
  engine::Ref<NarrativeBase> dependentNarrative;

  std::int32_t worldNumber() const override { return world; }
  std::int32_t stageNumber() const override { return stage; }
  float delayCountdown() const { return _delayCountdown; }

 protected:
  TutorialIndicator* shownIndicator() const override { return nullptr; }
  bool ShouldShowStageTutorial() override;
  void OnTutorialEnabled() override { _delayCountdown = DELAY_TIME; }
  void OnResetTutorial() override { _delayCountdown = DELAY_TIME; }

 private:
  float _delayCountdown = DELAY_TIME;
};
