#include "menus/popup_window_controller.h"

#include "engine/ui/event_system.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"

using EventBus::EventManager;

void PopupWindowController::ShowPopup() {
  if (_isOpen) return;
  _isOpen = true;
  OnShowPopup();
  GameInput::InputManager::instance().TakeControl(*this);
  if (!_subscribed) {
    EventManager::Subscribe<&PopupWindowController::OnViewChanged>(this);
    _subscribed = true;
  }
}

void PopupWindowController::ClosePopup() {
  if (!_isOpen) return;
  _isOpen = false;
  if (_subscribed) {
    EventManager::Unsubscribe<&PopupWindowController::OnViewChanged>(this);
    _subscribed = false;
  }
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().ReleaseControl(*this);
  OnHidePopup();
}

void PopupWindowController::OnViewChanged(const EvViewChanged&) { ClosePopup(); }

void PopupWindowController::OnControlGained() {
  engine::GameObject* focus = _lastSelectedObject ? _lastSelectedObject.get() : _defaultFocusObject.get();
  if (engine::EventSystem* es = engine::EventSystem::current()) {
    es->SetSelectedGameObject(nullptr);
    es->SetSelectedGameObject(focus);
  }
  OnPopupControlGained();
}

void PopupWindowController::OnControlLost() { OnPopupControlLost(); }

void PopupWindowController::OnInputButtonDown(const GameInput::InputButtonEvent& event) {
  using Id = GameInput::InputActionId;
  engine::EventSystem* es = engine::EventSystem::current();
  if (es && !es->currentSelectedGameObject() && _defaultFocusObject) es->SetSelectedGameObject(_defaultFocusObject.get());
  if (!suppressMenu() && event.actionId == Id::MENU) EventManager::SendEvent(EvMainMenuRequest(false));
  OnInputButtonDown(event.actionId);
  if (_isOpen && event.actionId == Id::UICANCEL) ClosePopup();
}

void PopupWindowController::OnInputButtonUp(const GameInput::InputButtonEvent& event) { OnInputButtonUp(event.actionId); }

void PopupWindowController::OnDestroy() {
  // A destroyed popup leaves the stack and the bus at once.
  if (_subscribed) EventManager::Unsubscribe<&PopupWindowController::OnViewChanged>(this);
  _subscribed = false;
  if (_isOpen && GameInput::InputManager::exists()) GameInput::InputManager::instance().ReleaseControl(*this);
  _isOpen = false;
}
