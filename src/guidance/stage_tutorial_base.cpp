/*
 * Gates a tutorial on its stage: the subclass rule is asked only when the current world and stage
 * match and the simulation is in the target state, and a stage load starts the show cycle again.
 */
#include "guidance/stage_tutorial_base.h"

#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "guidance/guidance_services.h"

using EventBus::EventManager;

bool StageTutorialBase::OnBoundStage() const {
  return GameplayManager::currentWorldNumber() == worldNumber() &&
         GameplayManager::currentStageNumber() == stageNumber();
}

bool StageTutorialBase::ShouldShowTutorial() {
  if (!OnBoundStage()) return false;
  const std::optional<GuidanceServices::StageFacts> stage = GuidanceServices::CurrentStage();
  if (!stage || stage->activeSimulationState != targetSimulationState) return false;
  return ShouldShowStageTutorial();
}

void StageTutorialBase::OnTutorialUpdate() {
  // Needs the stage match but not the simulation state, so updates also run while the state keeps
  // the tutorial hidden.
  if (OnBoundStage()) OnStageTutorialUpdate();
}

void StageTutorialBase::OnNarrativeEnabled() {
  EventManager::Subscribe<&StageTutorialBase::OnStageLoaded>(this);
  TutorialBase::OnNarrativeEnabled();
}

void StageTutorialBase::OnNarrativeDisabled() {
  EventManager::Unsubscribe<&StageTutorialBase::OnStageLoaded>(this);
  TutorialBase::OnNarrativeDisabled();
}

void StageTutorialBase::OnStageLoaded(const EvStageLoaded&) {
  // There is no OnBoundStage check here, so loading another stage resets the tutorial as well.
  hasPlayedNarration = false;
  OnResetTutorial();
}
