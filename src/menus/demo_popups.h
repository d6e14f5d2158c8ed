#pragma once
// The kiosk mode's two popups at the end of the demo content: the
// demo-complete popup (kiosk with world select, every demo stage completed)
// and the end-of-demo popup (kiosk without world select, past the last
// world). Each listens for its event while enabled. Main thread.

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "menus/menu_controller_base.h"
#include "menus/popup_window_controller.h"

struct EvDemoComplete;
struct EvEndOfDemo;

class DemoCompletePopup : public PopupWindowController {
 public:
  static constexpr float SHOW_DELAY = 0.4f;

  void OnEnable() override;
  void OnDisable() override;
  // Shows the popup SHOW_DELAY seconds later (real time).
  void OnDemoComplete(const EvDemoComplete& ev);
  void ReturnToTitle();

 protected:
  void OnShowPopup() override;
  void OnHidePopup() override;

 private:
  engine::Routine ShowLater();
};

class EndOfDemoPopup : public MenuControllerBase {
 public:
  // Scene content: exactly one of them shows, by the kiosk's disallowQuit.
  engine::Ref<engine::GameObject> resetButton;
  engine::Ref<engine::GameObject> quitButton;

  void OnEnable() override;
  void OnDisable() override;
  void OnEndOfDemo(const EvEndOfDemo& ev);
  void ResetDemo();
  // Quits the application (through the menus' quit, which tests replace).
  void QuitDemo();

 protected:
  void OnShowMenuPopup() override;
  void OnHideMenuPopup() override;
};
