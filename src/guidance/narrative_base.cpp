/*
 * Carries one narrative from creation to removal: it finds its text box, registers with the
 * manager, answers whether it should show, and fades in and out when told to. Showing notes in
 * _tookInput whether it took input control, and hiding releases by that note, so each show needs
 * its matching hide. Button presses and the advance event both end in AdvanceText, which either
 * completes the typing or moves the line on.
 */
#include "guidance/narrative_base.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_tweens.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "guidance/guidance_services.h"
#include "guidance/narrative_display_controller.h"
#include "guidance/narrative_manager.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;

bool NarrativeBase::isTypingOut() const {
  return isShown && displayController && displayController->isTypingOut();
}

bool NarrativeBase::HasReferencedActionIdAndIsOverridden() const {
  return !referencedActionIds.empty() && SettingsManager::controlsRemapped();
}

bool NarrativeBase::ShouldShow() {
  // The lambda lets each filter leave early while the answer, a refusal included, still lands in
  // shouldShow. The shared tests come first, so the subclass's rule is not run for a narrative
  // they have already turned down.
  shouldShow = [&] {
    if (!enabled() || !gameObject().activeInHierarchy()) return false;
    if (GuidanceServices::CurrentView() != targetView) return false;
    const std::optional<GuidanceServices::StageFacts> stage = GuidanceServices::CurrentStage();
    if (blockDuringLoading && stage && stage->stageLoading) return false;
    // With no current stage the result filter is skipped. With the default list {None}, a stage
    // whose result is Jammed is refused here. The set is built from validSimResults on first use
    // and then kept, so the list has to be final by that time.
    if (stage) {
      if (!_vsr) _vsr.emplace(validSimResults.begin(), validSimResults.end());
      if (!_vsr->contains(stage->activeSimulationResult)) return false;
    }
    return ShouldShowNarrative();
  }();
  return shouldShow;
}

void NarrativeBase::ShowNarrative() {
  isShown = true;

  // Input is taken only when the line may be advanced by hand, and the hide
  // releases exactly what was taken here, whatever the settings say by then.
  _tookInput = !SettingsManager::automaticTextProgression() && allowManualAdvancement();
  if (!_tookInput) {
    if (displayController) displayController->SetAdvanceButtonActive(false);
  } else {
    if (GameInput::InputManager::exists()) GameInput::InputManager::instance().TakeControl(*this);
    EventManager::Subscribe<&NarrativeBase::OnAdvanceTextEvent>(this);
    if (displayController) displayController->SetAdvanceButtonActive(true);
    if (GuidanceServices::CursorExists()) GuidanceServices::SetCursorVisibility(false);
  }

  // Under the board; with no board there is nothing to stand under.
  if (targetView == View::Game) {
    if (const std::optional<GuidanceServices::StageFacts> stage = GuidanceServices::CurrentStage()) {
      // With the origin cell at y = -3 the narrative is placed at -3 - 0.75 = -3.75; x and z go to
      // zero. This is a local position, so the parent's transform still applies on top.
      transform().localPosition = {0.0f, stage->originCellPosition.y - V_PADDING, 0.0f};
    }
  }

  if (narrativeObject) {
    if (engine::CanvasGroup* group = _canvasGroup.get()) {
      // Also cancels a pending fade-out's deactivation of a shared text box.
      engine::Tweens::Kill(*group);
      narrativeObject->SetActive(true);
      // Alpha restarts at zero even if an earlier narrative left the shared box half faded, so the
      // new line gets a whole fade-in.
      group->alpha = 0.0f;
      engine::FadeTo(*group, 1.0f, FADE_DURATION);
    } else {
      narrativeObject->SetActive(true);
    }
  }

  // The list is static, one for all narratives. It is filled before OnShowNarrative, so the hook
  // already sees the ids of this line.
  currentlyReferencedActionIds = referencedActionIds;
  std::sort(currentlyReferencedActionIds.begin(), currentlyReferencedActionIds.end());
  OnShowNarrative();
}

void NarrativeBase::HideNarrative(bool reset) {
  if (!isShown) return;
  // The flag drops before any hook runs, so a hide called again from inside OnHideNarrative
  // returns at the test above and the input is released just once.
  isShown = false;

  if (narrativeObject) {
    if (engine::CanvasGroup* group = _canvasGroup.get()) {
      engine::Tweens::Kill(*group);
      // The fade may outlive this narrative, so the callback captures Refs to the box and its
      // display instead of this, and tests each one when the fade ends.
      engine::Ref<engine::GameObject> box = narrativeObject;
      engine::Ref<NarrativeDisplayController> display = displayController;
      engine::FadeTo(*group, 0.0f, FADE_DURATION).OnComplete([box, display] {
        if (box) box->SetActive(false);
        if (display) display->SetAdvanceButtonActive(false);
      });
    } else {
      // Without a fade the button goes with the box, or its scrim use would stay.
      if (displayController) displayController->SetAdvanceButtonActive(false);
      narrativeObject->SetActive(false);
    }
  }

  currentlyReferencedActionIds.clear();
  OnHideNarrative(reset);

  if (_tookInput) {
    _tookInput = false;
    if (GameInput::InputManager::exists()) GameInput::InputManager::instance().ReleaseControl(*this);
    EventManager::Unsubscribe<&NarrativeBase::OnAdvanceTextEvent>(this);
    if (GuidanceServices::CursorExists()) GuidanceServices::SetCursorVisibility(true);
  }
}

void NarrativeBase::AdvanceText() {
  // The first press while typing completes the text, the next one advances. In the end buffer a
  // press is not spent on completing but goes on to OnAdvanceText.
  if (displayController && displayController->isTypingOut() && !displayController->isInEndBuffer()) {
    displayController->ForceCompleteText();
    return;
  }
  OnAdvanceText();
}

void NarrativeBase::OnAdvanceTextEvent(const EvAdvanceText&) { AdvanceText(); }

void NarrativeBase::OnInputButtonDown(const GameInput::InputButtonEvent& data) {
  if (data.actionId == GameInput::InputActionId::UICONFIRM || data.actionId == GameInput::InputActionId::MENU) {
    AdvanceText();
  }
}

void NarrativeBase::Awake() {
  if (narrativeObject) {
    std::vector<NarrativeDisplayController*> displays =
        narrativeObject->GetComponentsInChildren<NarrativeDisplayController>(true);
    // Of several controllers under the box the first one found is used. With none,
    // displayController is left as it was, which is why its users test it for null.
    if (!displays.empty()) displayController = displays.front();
    _canvasGroup = narrativeObject->GetComponent<engine::CanvasGroup>();
  } else {
    engine::Log::Warning("Guidance", "Narrative '" + gameObject().name() + "' has no text box");
  }
  OnNarrativeAwake();
}

void NarrativeBase::Start() {
  // The manager publishes its instance in its own Awake, so a lookup in this class's Awake would
  // depend on which of the two wakes first.
  if (NarrativeManager* manager = NarrativeManager::instance()) {
    manager->RegisterNarrative(*this);
  } else {
    engine::Log::Warning("Guidance", "Narrative '" + gameObject().name() + "' found no narrative manager");
  }
}

void NarrativeBase::Update() {
  if (GuidanceServices::CurrentView() == targetView) OnNarrativeUpdate();
}

void NarrativeBase::OnEnable() { OnNarrativeEnabled(); }

void NarrativeBase::OnDisable() {
  OnNarrativeDisabled();
  if (isShown) {
    // For a queued narrative the manager moves it to the hidden list and hides it, so the direct
    // call below finds isShown false and returns.
    NarrativeManager::HideNarrative(*this);
    // Not queued (no manager): still let go of the box and the input.
    HideNarrative(false);
  }
}

void NarrativeBase::OnDestroy() {
  if (NarrativeManager* manager = NarrativeManager::instance()) manager->UnregisterNarrative(*this);
}
