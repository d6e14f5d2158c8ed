#pragma once
// The run reminders: lines about what happens while the factory runs (exits
// or ovens left unused, a run that never finishes, donuts in a loop, a
// pusher with nothing to push into, toppings out of order, a jam, a wrong
// donut) and about how the player watches it (a winning run at normal speed,
// fast-forwarding long runs again and again). The simulation answers the
// questions; the result filters of the guidance record do part of the work.
// Main thread only.

#include <cstdint>

#include "guidance/tutorial_base.h"
#include "input/input_types.h"
#include "simulation/stage_simulation.h"

struct EvSettingsUpdated;
struct EvSimulationStarted;
struct EvStageLoaded;

// A tutorial that never takes input and never retires.
class RunReminder : public TutorialBase {
 public:
  bool allowManualAdvancement() const override { return false; }
};

class EveryExitReminder : public RunReminder {
 protected:
  bool ShouldShowTutorial() override;
};

class EveryOvenReminder : public RunReminder {
 protected:
  bool ShouldShowTutorial() override;
};

class WillNeverFinishPostAllExitsAndStartsUsedReminder : public RunReminder {
 protected:
  bool ShouldShowTutorial() override;
};

class OutOfOrderReminderBase : public RunReminder {
 public:
  virtual StationOutOfOrderType outOfOrderType() const = 0;

 protected:
  bool ShouldShowTutorial() override;
};

class OutOfOrderFBSReminder : public OutOfOrderReminderBase {
 public:
  StationOutOfOrderType outOfOrderType() const override { return StationOutOfOrderType::FrostingBeforeSprinkles; }
};

class OutOfOrderSBWReminder : public OutOfOrderReminderBase {
 public:
  StationOutOfOrderType outOfOrderType() const override {
    return StationOutOfOrderType::SprinklesBeforeWhippedCream;
  }
};

class OutOfOrderWBCReminder : public OutOfOrderReminderBase {
 public:
  StationOutOfOrderType outOfOrderType() const override { return StationOutOfOrderType::WhippedCreamBeforeCherry; }
};

// Its result filter selects the jam.
class JammedReminder : public RunReminder {
 protected:
  bool ShouldShowTutorial() override { return true; }
};

// Its result filter selects the wrong-donut results; it shows while a run is
// under way, which includes the outcome pause that keeps the result.
class WrongDonutReminder : public RunReminder {
 protected:
  bool ShouldShowTutorial() override;
};

class WillRunForeverReminder : public RunReminder {
 public:
  static constexpr std::int32_t STEP_THRESHOLD = 40;

 protected:
  bool ShouldShowTutorial() override;

 private:
  bool _shouldShow = false;
};

class PusherMustPushReminder : public RunReminder {
 public:
  static constexpr std::int32_t NumberOfSimulationStepsToLag = 6;

 protected:
  bool ShouldShowTutorial() override;
  void OnHideTutorial() override { simulationStepNumberWhenPusherHadNoRecepticle = -1; }

 private:
  std::int32_t simulationStepNumberWhenPusherHadNoRecepticle = -1;
};

class StuckInALoopReminder : public RunReminder {
 public:
  static constexpr float DelayInSeconds = 4.0f;

 protected:
  bool ShouldShowTutorial() override;
  void OnTutorialUpdate() override;
  void OnHideTutorial() override;

 private:
  float timeSinceStuckInLoop = 0.0f;
  bool isStuckInLoop = false;
};

class SpeedUpReminderTutorial : public RunReminder {
 public:
  static constexpr float TIME_WATCHING_THRESHOLD = 12.0f;
  // Any stage after 1-7.
  static bool IsAllowableStage();

 protected:
  bool ShouldShowTutorial() override { return _shouldShow && IsAllowableStage(); }
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;
  void OnTutorialUpdate() override;
  void OnHideTutorial() override { SetEnabled(false); }

 private:
  void OnSimulationStarted(const EvSimulationStarted&);

  bool _willWin = false;
  float _timeWatched = 0.0f;
  bool _shouldShow = false;
};

class ImpatientModeReminder : public RunReminder, public GameInput::IInputListener {
 public:
  static constexpr int FAST_FORWARD_LEVEL_THRESHOLD = 2;
  static constexpr std::int32_t STEPS_THRESHOLD = 45;

  using RunReminder::OnInputButtonDown;
  using RunReminder::OnInputButtonUp;
  void OnInputButtonDown(int actionId) override;
  void OnInputButtonUp(int) override {}

 protected:
  bool ShouldShowTutorial() override;
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;
  void OnHideTutorial() override { SetEnabled(false); }

 private:
  void OnStageLoaded(const EvStageLoaded&);
  void OnSettingsUpdated(const EvSettingsUpdated& ev);

  int _fastForwardedLevels = 0;
  bool _didFastForward = false;
  bool _shouldShow = false;
};
