/*
 * Takes a modal window from a show request, immediate or delayed, through owning input to closing.
 * _isOpen guards both ends and flips before any hook or manager is called, so a nested call to the
 * same method finds the new state. A delayed show consists of a routine, a flag and three
 * subscriptions of its own, which CancelDelayedShow drops together. Input events do the shared
 * work here and reach derived popups through the protected hooks.
 */
#include "menus/popup_window_controller.h"

#include "engine/ui/event_system.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "menus/game_view_services.h"

using EventBus::EventManager;

void PopupWindowController::ShowPopup() {
  if (_isOpen) return;
  _isOpen = true;
  // The hook runs before control is taken, so the popup is set up by the time it can gain control.
  OnShowPopup();
  GameInput::InputManager::instance().TakeControl(*this);
  if (!_subscribed) {
    EventManager::Subscribe<&PopupWindowController::OnViewChanged>(this);
    _subscribed = true;
  }
}

void PopupWindowController::ClosePopup() {
  // Comes before the open check, because a popup still waiting to show is not open yet.
  CancelDelayedShow();
  if (!_isOpen) return;
  _isOpen = false;
  if (_subscribed) {
    EventManager::Unsubscribe<&PopupWindowController::OnViewChanged>(this);
    _subscribed = false;
  }
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().ReleaseControl(*this);
  // Last, with the subscription and input control already given up, so the hook may open another
  // popup or even this one again.
  OnHidePopup();
}

void PopupWindowController::OnViewChanged(const EvViewChanged&) { ClosePopup(); }

void PopupWindowController::RequestDelayedShow() {
  CancelDelayedShow();
  if (!isActiveAndEnabled()) return;  // no routine runs on an inactive object
  _showPending = true;
  // Subscribed before the routine starts, so a stage load, reset or view change at any point of
  // the wait cancels it.
  SetPendingSubscriptions(true);
  _delayedShow = StartRoutine(DelayedShow());
}

void PopupWindowController::CancelDelayedShow() {
  _showPending = false;
  SetPendingSubscriptions(false);
  if (_delayedShow.valid()) StopRoutine(_delayedShow);
  _delayedShow = {};
}

// A frame at least, then the first frame with no narrative. A derived popup
// stopping all its routines ends this one too; the flag then keeps a stale
// request from opening anything.
engine::Routine PopupWindowController::DelayedShow() {
  co_await engine::NextFrame();
  while (GameViewServices::NarrativeShowing()) co_await engine::NextFrame();
  if (!_showPending) co_return;
  _showPending = false;
  SetPendingSubscriptions(false);
  // Forgotten before ShowPopup, so that a ClosePopup from within the show does not try to stop the
  // very routine that is running.
  _delayedShow = {};
  ShowPopup();
}

void PopupWindowController::OnPendingLoadStage(const EvLoadStage&) { CancelDelayedShow(); }
void PopupWindowController::OnPendingStageReset(const EvStageReset&) { CancelDelayedShow(); }
void PopupWindowController::OnPendingViewChanged(const EvViewChanged&) { CancelDelayedShow(); }

void PopupWindowController::SetPendingSubscriptions(bool on) {
  // Acts only on a real change, so the three handlers come and go as one set however often this is
  // called.
  if (on == _pendingSubscribed) return;
  _pendingSubscribed = on;
  if (on) {
    EventManager::Subscribe<&PopupWindowController::OnPendingLoadStage>(this);
    EventManager::Subscribe<&PopupWindowController::OnPendingStageReset>(this);
    EventManager::Subscribe<&PopupWindowController::OnPendingViewChanged>(this);
  } else {
    EventManager::Unsubscribe<&PopupWindowController::OnPendingLoadStage>(this);
    EventManager::Unsubscribe<&PopupWindowController::OnPendingStageReset>(this);
    EventManager::Unsubscribe<&PopupWindowController::OnPendingViewChanged>(this);
  }
}

void PopupWindowController::OnControlGained() {
  engine::GameObject* focus = _lastSelectedObject ? _lastSelectedObject.get() : _defaultFocusObject.get();
  if (engine::EventSystem* es = engine::EventSystem::current()) {
    // Goes through null first, so the focus object is selected anew even if it already was the
    // selection.
    es->SetSelectedGameObject(nullptr);
    es->SetSelectedGameObject(focus);
  }
  OnPopupControlGained();
}

void PopupWindowController::OnControlLost() { OnPopupControlLost(); }

void PopupWindowController::OnInputButtonDown(const GameInput::InputButtonEvent& event) {
  using Id = GameInput::InputActionId;
  engine::EventSystem* es = engine::EventSystem::current();
  // Restores a lost selection before the derived handler runs.
  if (es && !es->currentSelectedGameObject() && _defaultFocusObject) es->SetSelectedGameObject(_defaultFocusObject.get());
  if (!suppressMenu() && event.actionId == Id::MENU) EventManager::SendEvent(EvMainMenuRequest(false));
  OnInputButtonDown(event.actionId);
  // Tested after the derived handler, which may have closed the popup itself; a second ClosePopup
  // would also drop a delayed show that the handler had just requested.
  if (_isOpen && event.actionId == Id::UICANCEL) ClosePopup();
}

void PopupWindowController::OnInputButtonUp(const GameInput::InputButtonEvent& event) { OnInputButtonUp(event.actionId); }

// Does not go through ClosePopup, so OnHidePopup is not called on a popup being destroyed.
void PopupWindowController::OnDestroy() {
  // A destroyed popup leaves the stack and the bus at once.
  _showPending = false;
  SetPendingSubscriptions(false);
  if (_subscribed) EventManager::Unsubscribe<&PopupWindowController::OnViewChanged>(this);
  _subscribed = false;
  if (_isOpen && GameInput::InputManager::exists()) GameInput::InputManager::instance().ReleaseControl(*this);
  _isOpen = false;
}
