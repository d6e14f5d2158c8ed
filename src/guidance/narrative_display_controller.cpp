/*
 * Writes lines into one text box and runs its advance button. A line goes to the main text and its
 * shadow alike, then the panel is placed relative to a resting height recorded on first enabling.
 * While enabled the box listens for controller changes to relabel the button. Clicks travel as an
 * EvAdvanceText event, so the box needs no link to the narrative that uses it.
 */
#include "guidance/narrative_display_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/screen.h"
#include "engine/text/rich_text.h"
#include "engine/ui/rect_transform.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "guidance/guidance_services.h"
#include "guidance/type_out_text.h"
#include "input/glyph_manager.h"
#include "input/input_manager.h"

using GameInput::PlatformControllerType;

void NarrativeDisplayController::SetText(std::string textToSet, bool skipTypeOut, float yOffset) {
  if (removeManualRagging) textToSet = ReplaceLineBreaks(textToSet);
  // The typed text takes precedence: the plain text and its shadow are written only when
  // typeOutText is unset.
  if (typeOutText) {
    typeOutText->SetText(textToSet, skipTypeOut);
    if (shadowTypeOutText) shadowTypeOutText->SetText(textToSet, skipTypeOut);
  } else {
    if (text) text->SetText(textToSet);
    if (shadowText) shadowText->SetText(textToSet);
  }
  ApplyPanelPosition(yOffset);
}

void NarrativeDisplayController::ApplyPanelPosition(float yOffset) {
  if (auto* rect = gameObject().GetComponent<engine::RectTransform>()) {
    glm::vec2 position = rect->anchoredPosition();
    // The offsets count from the stored resting height, not from the present one, so repeated
    // calls do not add up: a rest of -20, an inset of 44 and an offset of 10 give -74 each time.
    position.y = _defaultAnchoredPosition - _safeYOffset - yOffset;
    rect->SetAnchoredPosition(position);
  }
}

void NarrativeDisplayController::SetAdvanceButtonActive(bool active) {
  // The scrim is switched only when the button really changes state, so asking twice for the same
  // state does not add a second use.
  if (advanceButton && advanceButton->activeSelf() != active) {
    advanceButton->SetActive(active);
    engine::Ref<NarrativeDisplayController> self(this);
    GuidanceServices::SetScrimActive(active, [self] {
      if (self) self->AdvanceCurrentNarrative();
    });
  }
  if (advanceClickCatch) advanceClickCatch->SetActive(active);
}

void NarrativeDisplayController::AdvanceCurrentNarrative() { EventBus::EventManager::SendEvent(EvAdvanceText{}); }

void NarrativeDisplayController::ForceCompleteText() {
  if (typeOutText) typeOutText->ForceCompleteText();
  if (shadowTypeOutText) shadowTypeOutText->ForceCompleteText();
}

bool NarrativeDisplayController::isTypingOut() const { return typeOutText && typeOutText->isTypingOut; }

bool NarrativeDisplayController::isInEndBuffer() const { return typeOutText && typeOutText->isInEndBuffer; }

void NarrativeDisplayController::UpdateAdvanceButton() {
  const PlatformControllerType family = GuidanceServices::ControllerType();
  std::string label = " ";
  // The label also stays a space when there was no input manager on enabling, since _player is
  // then null.
  if (family != PlatformControllerType::Mobile && family != PlatformControllerType::MouseOnly && _player) {
    label = GameInput::GlyphManager::GetParameterValue(ADVANCE_PARAM, *_player);
  }
  if (advanceButtonText) advanceButtonText->SetText(label);
  if (advanceButtonShadow) advanceButtonShadow->SetText(label);
}

void NarrativeDisplayController::OnEnable() {
  if (advanceButton) {
    if (GameInput::InputManager::exists()) {
      _player = &GameInput::InputManager::instance().player();
      _controllerChanged = _player->AddLastActiveControllerChangedCallback(
          [this](const engine::Controller*) { UpdateAdvanceButton(); });
      _subscribed = true;
    }
    UpdateAdvanceButton();
  }
  if (!_initialized) {
    // Read on the first enabling only. Later the panel is already shifted, and reading it again
    // would take that height for the resting one and push the panel further down.
    if (auto* rect = gameObject().GetComponent<engine::RectTransform>()) {
      _defaultAnchoredPosition = rect->anchoredPosition().y;
    }
    const engine::Rect safe = engine::Screen::safeArea();
    // What is left of the screen above the safe area: a height of 2400 with a safe area starting
    // at 60 and 2200 high gives 140. A negative result counts as zero.
    _safeYOffset = std::max(static_cast<float>(engine::Screen::height()) - safe.height - safe.y, 0.0f);
    _initialized = true;
  }
  ApplyPanelPosition(0.0f);
}

// _player is a raw pointer, so it is compared with the current input system before use. The fields
// are cleared either way, so the call from OnDestroy after OnDisable does nothing.
void NarrativeDisplayController::RemoveControllerCallback() {
  // The input system may be gone before the text box (end of a test or a run).
  if (_subscribed && _player && engine::InputSystem::Current() == _player) _player->RemoveCallback(_controllerChanged);
  _subscribed = false;
  _player = nullptr;
}

void NarrativeDisplayController::OnDisable() { RemoveControllerCallback(); }

void NarrativeDisplayController::OnDestroy() { RemoveControllerCallback(); }
