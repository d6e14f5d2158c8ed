#pragma once
// StageTutorialBase: a tutorial bound to one world and stage and to a
// simulation state (stopped by default). Each stage load starts a new show
// cycle, so a stage visit hears its voice lines once. Main thread only.

#include <cstdint>

#include "guidance/tutorial_base.h"

struct EvStageLoaded;

class StageTutorialBase : public TutorialBase {
 public:
  SimulationState targetSimulationState = SimulationState::Stopped;

  virtual std::int32_t worldNumber() const = 0;
  virtual std::int32_t stageNumber() const = 0;

  void OnStageLoaded(const EvStageLoaded& ev);

 protected:
  virtual bool ShouldShowStageTutorial() = 0;
  virtual void OnShowStageTutorial() {}
  virtual void OnHideStageTutorial() {}
  virtual void OnStageTutorialUpdate() {}

  bool ShouldShowTutorial() final;
  void OnTutorialUpdate() override;
  void OnShowTutorial() override { OnShowStageTutorial(); }
  void OnHideTutorial() override { OnHideStageTutorial(); }
  // Subclasses that override these call the base first.
  void OnNarrativeEnabled() override;
  void OnNarrativeDisabled() override;

 private:
  bool OnBoundStage() const;
};
