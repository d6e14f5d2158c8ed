/*
 * Ties one stage button to the shared stage selection. Pointer hover in Update writes the current
 * stage number and sends EvStageSelected; the button then lights up through its own
 * OnStageSelected, as it does for a selection sent from elsewhere. Once highlighted, a pointer
 * press on it starts the game. OnEnable and OnDisable must pair up, since they add and remove the
 * event subscription and the controller callback.
 */
#include "presentation/world_button_controller.h"

#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/world_selection_manager.h"
#include "input/world_select_input_manager.h"
#include "platform/platform_capabilities.h"

namespace {
bool IsMouse(const engine::Controller* controller) {
  return controller && controller->kind == engine::ControllerKind::Mouse;
}
}  // namespace

void WorldButtonController::SelectStage() {
  // Set on phones too: Update reads it to choose between selecting and starting.
  _highlighted = true;
  // Phones show the selection through the box's highlight only.
  if (!GameplayManager::isMobile() && animator) animator->SetBool(SELECTED_PARAM, true);
}

void WorldButtonController::DeselectStage() {
  _highlighted = false;
  if (!GameplayManager::isMobile() && animator) animator->SetBool(SELECTED_PARAM, false);
}

void WorldButtonController::OnEnable() {
  EventBus::EventManager::Subscribe<&WorldButtonController::OnStageSelected>(this);
  _player = engine::InputSystem::Current();
  if (!_player) {
    _isMouseControlled = false;
    return;
  }
  _isMouseControlled = IsMouse(_player->GetLastActiveController());
  _controllerChanged = _player->AddLastActiveControllerChangedCallback([this](const engine::Controller* controller) {
    // A null controller keeps the last known answer.
    if (controller) _isMouseControlled = IsMouse(controller);
  });
}

void WorldButtonController::OnDisable() {
  EventBus::EventManager::Unsubscribe<&WorldButtonController::OnStageSelected>(this);
  // Clears the highlight so that a re-enabled button does not come back lit.
  DeselectStage();
  // The input system may be gone already (scene teardown in tests).
  if (_player && engine::InputSystem::Current() == _player) _player->RemoveCallback(_controllerChanged);
  _player = nullptr;
  _controllerChanged = 0;
}

void WorldButtonController::OnStageSelected(const EvStageSelected&) {
  if (_enabled && _stage == GameplayManager::currentStageNumber()) SelectStage();
}

bool WorldButtonController::PointerHits() const {
  engine::Camera* camera = engine::Camera::main();
  if (!camera || !clickCollider || !_player) return false;
  const engine::Ray ray = camera->ScreenPointToRay(glm::vec3(_player->pointerScreenPosition(), 0.0f));
  // The nearest collider under the pointer must be this button's.
  engine::RaycastHit hit;
  return engine::Physics::Raycast(ray, hit) && hit.collider == clickCollider.get();
}

void WorldButtonController::Update() {
  if (!DMInput::WorldSelectInputManager::hasControl) return;
  WorldSelectionManager* selection = WorldSelectionManager::instance();
  if (selection && selection->loadingWorld()) {
    if (_highlighted) DeselectStage();
    return;
  }
  if (!KWB::PlatformSpecificProperties::Active().SupportsMouse || !_isMouseControlled) return;
  // _player was taken in OnEnable; if the input system has been replaced since, the old one is not
  // read.
  if (engine::InputSystem::Current() != _player) return;
  // A press in the frame the pointer first arrives only selects; starting takes a later press.
  if (!_highlighted) {
    if (PointerHits()) {
      // The number must be set before the event goes out, because OnStageSelected compares _stage
      // with it.
      GameplayManager::SetCurrentStageNumber(_stage);
      EventBus::EventManager::SendEvent(EvStageSelected());
    }
  } else if (_player->GetPointerButtonDown(0) && PointerHits()) {
    if (selection) selection->StartGame();
  }
}
