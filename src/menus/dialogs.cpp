/*
 * Runs the small dialogs: a request or a button opens one, its show and hide hooks update the
 * window, and the answer goes out through MenuServices, a stored callback or a further event.
 * Handlers copy what they need from the event into members, because it is used only later, when
 * the popup is shown, answered or closed. Popups with a callback run it from the hide hook, after
 * their window has been switched off.
 */
#include "menus/dialogs.h"

#include "engine/core/time.h"
#include "engine/localization/localization.h"
#include "engine/ui/event_system.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/input_action_id.h"
#include "menus/menu_services.h"

using EventBus::EventManager;

// ---- Clear-save confirmation ------------------------------------------------

void ClearSaveConfirmationController::OnEnable() {
  EventManager::Subscribe<&ClearSaveConfirmationController::OnClearSaveRequest>(this);
}

void ClearSaveConfirmationController::OnDisable() {
  EventManager::Unsubscribe<&ClearSaveConfirmationController::OnClearSaveRequest>(this);
}

void ClearSaveConfirmationController::OnClearSaveRequest(const EvClearSaveRequest&) {
  // A second request while the question is already open is dropped.
  if (!isOpen()) ShowPopup();
}

void ClearSaveConfirmationController::ClearSave() {
  MenuServices::ClearSaveData();
  MenuServices::SetCurrentStageNumber(1);
  MenuServices::SetCurrentWorldNumber(1);
  ClosePopup();
}

// ---- Exit confirmation --------------------------------------------------------

void ExitGameConfirmationController::QuitGame() { MenuServices::QuitApplication(); }

// ---- Review prompt ------------------------------------------------------------

void ReviewGamePopupController::OnShowMenuPopup() { _openTime = engine::Time::time(); }

// The comparison is strict: opened at 10.0, a press at 10.3 is ignored, since 0.3 is below 0.5,
// while one at 10.5 counts.
bool ReviewGamePopupController::Debouncing() const { return engine::Time::time() - _openTime < DEBOUNCE_TIME; }

void ReviewGamePopupController::LeaveReview() {
  if (!Debouncing()) ClosePopup();
}

void ReviewGamePopupController::RequestClosePopup() {
  if (!Debouncing()) ClosePopup();
}

// ---- Plain popups -------------------------------------------------------------

void PlainPopupController::OnShowPopup() {
  if (_window) _window->SetActive(true);
}

void PlainPopupController::OnHidePopup() {
  if (_window) _window->SetActive(false);
}

void PlainPopupController::OnInputButtonDown(int actionId) {
  // Other actions stop here; this override does not pass them on to the base class.
  if (actionId != GameInput::InputActionId::UICONFIRM) return;
  if (engine::EventSystem* events = engine::EventSystem::current()) events->Submit();
}

void OptionsPopupController::OnEnable() { EventManager::Subscribe<&OptionsPopupController::OnOptionsRequest>(this); }

void OptionsPopupController::OnDisable() { EventManager::Unsubscribe<&OptionsPopupController::OnOptionsRequest>(this); }

void OptionsPopupController::OnOptionsRequest(const EvOptionsRequest& ev) {
  ShowPopup();
  _onCloseAction = ev.onOptionsClose;
}

void OptionsPopupController::OnHidePopup() {
  PlainPopupController::OnHidePopup();
  // Tested first because calling an empty std::function throws.
  if (_onCloseAction) _onCloseAction();
}

void OptionsPopupController::ResetSave() {
  MenuServices::ClearSaveData();
  // The empty callback matters: it replaces one kept from an earlier confirmation, which would
  // otherwise run again when this message closes.
  EventManager::SendEvent(EvConfirmationRequest({}, engine::Localization::GetTranslation(SAVE_CLEARED_KEY)));
}

void ConfirmationPopupController::OnEnable() {
  EventManager::Subscribe<&ConfirmationPopupController::OnConfirmationRequest>(this);
}

void ConfirmationPopupController::OnDisable() {
  EventManager::Unsubscribe<&ConfirmationPopupController::OnConfirmationRequest>(this);
}

void ConfirmationPopupController::OnConfirmationRequest(const EvConfirmationRequest& ev) {
  // Text and callback are stored before ShowPopup because the show hook puts _confirmationText on
  // screen; stored later, the window would open with the previous message.
  _confirmationText = ev.confirmationText;
  _onConfirmationClose = ev.onConfirmationClose;
  ShowPopup();
}

void ConfirmationPopupController::OnShowPopup() {
  PlainPopupController::OnShowPopup();
  if (_confirmationTextUI) _confirmationTextUI->SetText(_confirmationText);
}

void ConfirmationPopupController::OnHidePopup() {
  PlainPopupController::OnHidePopup();
  if (_onConfirmationClose) _onConfirmationClose();
}

void CreditsPopupController::OnEnable() { EventManager::Subscribe<&CreditsPopupController::OnCreditsRequest>(this); }

void CreditsPopupController::OnDisable() { EventManager::Unsubscribe<&CreditsPopupController::OnCreditsRequest>(this); }

void CreditsPopupController::OnCreditsRequest(const EvCreditsRequest& ev) {
  _onCreditsClose = ev.onCreditsClose;
  ShowPopup();
}

void CreditsPopupController::OnHidePopup() {
  PlainPopupController::OnHidePopup();
  if (_onCreditsClose) _onCreditsClose();
}

void FeedbackPopupController::OnEnable() { EventManager::Subscribe<&FeedbackPopupController::OnFeedbackRequest>(this); }

void FeedbackPopupController::OnDisable() { EventManager::Unsubscribe<&FeedbackPopupController::OnFeedbackRequest>(this); }

void FeedbackPopupController::OnFeedbackRequest(const EvFeedbackRequest& ev) {
  // Held until the player answers, when SendFeedback passes it on in EvStageCompleted.
  _finalCompletedStage = ev.finalCompletedStage;
  ShowPopup();
}

void FeedbackPopupController::PositiveFeedback() { SendFeedback("FeedbackGood"); }

void FeedbackPopupController::NegativeFeedback() { SendFeedback("FeedbackBad"); }

// Both answers end here and differ only in the analytics entry. The stage-completed event is sent
// last, so whatever it sets off starts after the popup has been told to close.
void FeedbackPopupController::SendFeedback(const char* reason) {
  MenuServices::WriteAnalyticsEntry(reason);
  ClosePopup();
  EventManager::SendEvent(EvStageCompleted(_finalCompletedStage));
}
