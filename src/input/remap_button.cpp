/*
 * Rewrites the row's two texts on events, not every frame: on enable, when the last active
 * controller changes and when the screen reports that a remap has stopped. StartRemap hands
 * OnStartRemap to the screen to show the prompt, and the stopped callback brings the label back
 * through UpdateText.
 */
#include "input/remap_button.h"

#include "engine/localization/localization.h"
#include "input/glyph_manager.h"
#include "input/input_manager.h"
#include "settings/settings_manager.h"

namespace GameInput {

void RemapButton::SetController(IRemapScreen& screen, std::shared_ptr<const bool> liveness) {
  // Must run before the fields change, since it unsubscribes from the screen they still name.
  DropScreenSubscription();
  _controlsController = &screen;
  screenLiveness_ = std::move(liveness);
  // A disabled row waits for OnEnable to subscribe, which avoids a second subscription.
  if (isActiveAndEnabled()) SubscribeToScreen();
}

void RemapButton::SubscribeToScreen() {
  if (IRemapScreen* s = screen()) remapStopped_ = s->AddRemapStoppedCallback([this] { UpdateText(); });
}

void RemapButton::DropScreenSubscription() {
  if (remapStopped_ == 0) return;
  // A screen that has died is skipped, but the id is still cleared.
  if (IRemapScreen* s = screen()) s->RemoveRemapStoppedCallback(remapStopped_);
  remapStopped_ = 0;
}

void RemapButton::OnEnable() {
  _player = &InputManager::instance().player();
  controllerChanged_ = _player->AddLastActiveControllerChangedCallback([this](const engine::Controller*) { UpdateText(); });
  SubscribeToScreen();
  UpdateText();
}

void RemapButton::OnDisable() {
  // The stored pointer is used only if it is still the current input system; one that has been
  // replaced may no longer exist.
  if (_player && engine::InputSystem::Current() == _player) _player->RemoveCallback(controllerChanged_);
  controllerChanged_ = 0;
  DropScreenSubscription();
}

void RemapButton::Show(const std::string& text) {
  if (displayText) displayText->SetText(text);
  if (shadowText) shadowText->SetText(text);
}

void RemapButton::UpdateText() {
  engine::InputSystem& player = _player ? *_player : InputManager::instance().player();
  std::string label = SettingsManager::toggleModeOn() && differentToggleText
                          ? GlyphManager::GetParameterValue(toggleText, player)
                          : engine::Localization::GetTranslation(keyTerm);
  ControllerKind kind = InputManager::currentControllerType();
  // A touch counts as the mouse, and its texts name keys too.
  if (addTextIfKbm && (kind == ControllerKind::Keyboard || kind == ControllerKind::Mouse)) label += " " + kbmText;
  Show(label);
}

void RemapButton::StartRemap() {
  if (IRemapScreen* s = screen()) s->TryStartRemap(actionId, [this] { OnStartRemap(); });
}

void RemapButton::OnStartRemap() {
  engine::InputSystem& player = _player ? *_player : InputManager::instance().player();
  const engine::Controller* last = player.GetLastActiveController();
  // With no active controller yet, the keyboard and mouse prompt is chosen.
  bool pad = last && last->kind != ControllerKind::Keyboard && last->kind != ControllerKind::Mouse;
  Show(engine::Localization::GetTranslation(pad ? REMAP_JOY_KEY : REMAP_KBM_TERM, false));
}

}  // namespace GameInput
