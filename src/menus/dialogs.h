#pragma once
// The small modal windows that requests and scene controls open: the
// clear-save and exit confirmations and the review prompt (menus, with sound,
// fade and scrim), and the plain options, confirmation, credits and feedback
// popups, which only show and hide their window. Each subscribes to its
// request while enabled. A stored callback stays stored after it has run;
// each new request replaces it.

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/text/rich_text.h"
#include "menus/menu_controller_base.h"
#include "menus/popup_window_controller.h"

struct EvClearSaveRequest;
struct EvConfirmationRequest;
struct EvCreditsRequest;
struct EvFeedbackRequest;
struct EvOptionsRequest;

class ClearSaveConfirmationController : public MenuControllerBase {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnClearSaveRequest(const EvClearSaveRequest& ev);
  // The progress goes first, then the play position it would otherwise bring back.
  void ClearSave();
};

class ExitGameConfirmationController : public MenuControllerBase {
 public:
  void QuitGame();
};

class ReviewGamePopupController : public MenuControllerBase {
 public:
  ReviewGamePopupController() : DEBOUNCE_TIME(0.5f) {}
  const float DEBOUNCE_TIME;

  // Ignored within DEBOUNCE_TIME of opening, so the press that opened the
  // prompt cannot dismiss it; cancel and the scrim still close it.
  void LeaveReview();
  void RequestClosePopup();

 protected:
  void OnShowMenuPopup() override;

 private:
  bool Debouncing() const;
  double _openTime = 0.0;
};

// Shows and hides its window; no scrim, sound or fade. Confirm uses the
// selected button.
class PlainPopupController : public PopupWindowController {
 protected:
  void OnShowPopup() override;
  void OnHidePopup() override;
  void OnInputButtonDown(int actionId) override;
};

class OptionsPopupController : public PlainPopupController {
 public:
  static constexpr const char* SAVE_CLEARED_KEY = "UI/SaveCleared";

  void OnEnable() override;
  void OnDisable() override;
  void OnOptionsRequest(const EvOptionsRequest& ev);
  void ResetSave();

 protected:
  void OnHidePopup() override;

 private:
  std::function<void()> _onCloseAction;
};

class ConfirmationPopupController : public PlainPopupController {
 public:
  engine::Ref<engine::RichText> _confirmationTextUI;

  void OnEnable() override;
  void OnDisable() override;
  void OnConfirmationRequest(const EvConfirmationRequest& ev);

 protected:
  void OnShowPopup() override;
  void OnHidePopup() override;

 private:
  std::string _confirmationText;
  std::function<void()> _onConfirmationClose;
};

class CreditsPopupController : public PlainPopupController {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnCreditsRequest(const EvCreditsRequest& ev);

 protected:
  void OnHidePopup() override;

 private:
  std::function<void()> _onCreditsClose;
};

class FeedbackPopupController : public PlainPopupController {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnFeedbackRequest(const EvFeedbackRequest& ev);
  void PositiveFeedback();
  void NegativeFeedback();

 private:
  void SendFeedback(const char* reason);
  bool _finalCompletedStage = false;
};
