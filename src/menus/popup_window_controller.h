#pragma once
// PopupWindowController: the base of every modal window. Opening pushes the
// popup on the input ownership stack, closing removes it (wherever it stands),
// and any view change closes an open popup. While open it holds exactly one
// view-change subscription. Derived popups fill the hooks.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "input/input_types.h"

struct EvLoadStage;
struct EvStageReset;
struct EvViewChanged;

class PopupWindowController : public engine::Component, public GameInput::IInputHandler {
 public:
  // Scene content.
  engine::Ref<engine::GameObject> _window;
  engine::Ref<engine::GameObject> _defaultFocusObject;
  // Preferred over the default focus on gaining control; set by scenes only.
  engine::Ref<engine::GameObject> _lastSelectedObject;

  bool isOpen() const { return _isOpen; }
  bool showPending() const { return _showPending; }
  // True: the menu action does not ask for the pause menu while this popup owns input.
  virtual bool suppressMenu() const { return false; }

  void ShowPopup();
  // Also drops a pending delayed show.
  void ClosePopup();
  void OnViewChanged(const EvViewChanged& ev);
  // Replaces any earlier request; ignored while the popup's object is inactive.
  void RequestDelayedShow();
  void CancelDelayedShow();

  void OnInputButtonDown(const GameInput::InputButtonEvent& event) final;
  void OnInputButtonUp(const GameInput::InputButtonEvent& event) final;
  void OnControlLost() final;
  void OnControlGained() final;

  void OnDestroy() override;

 protected:
  virtual void OnShowPopup() {}
  virtual void OnHidePopup() {}
  virtual void OnInputButtonDown(int actionId) { (void)actionId; }
  virtual void OnInputButtonUp(int actionId) { (void)actionId; }
  virtual void OnPopupControlGained() {}
  virtual void OnPopupControlLost() {}

 private:
  void OnPendingLoadStage(const EvLoadStage& ev);
  void OnPendingStageReset(const EvStageReset& ev);
  void OnPendingViewChanged(const EvViewChanged& ev);
  void SetPendingSubscriptions(bool on);
  engine::Routine DelayedShow();

  bool _isOpen = false;
  bool _subscribed = false;
  bool _showPending = false;
  bool _pendingSubscribed = false;
  engine::RoutineHandle _delayedShow;
};
