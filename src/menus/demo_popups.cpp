/*
 * Shows the kiosk's closing popups when their events arrive and carries out their buttons. One
 * goes through a routine that waits before showing, the other shows at once. The buttons lead on
 * to the start menu, a demo restart or quitting.
 */
#include "menus/demo_popups.h"

#include "menus/menu_services.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"

using EventBus::EventManager;

void DemoCompletePopup::OnEnable() { EventManager::Subscribe<&DemoCompletePopup::OnDemoComplete>(this); }

void DemoCompletePopup::OnDisable() { EventManager::Unsubscribe<&DemoCompletePopup::OnDemoComplete>(this); }

void DemoCompletePopup::OnDemoComplete(const EvDemoComplete& /*ev*/) { StartRoutine(ShowLater()); }

engine::Routine DemoCompletePopup::ShowLater() {
  co_await engine::WaitForSecondsRealtime(SHOW_DELAY);
  ShowPopup();
}

void DemoCompletePopup::OnShowPopup() {
  if (_window) _window->SetActive(true);
}

void DemoCompletePopup::OnHidePopup() {
  if (_window) _window->SetActive(false);
}

void DemoCompletePopup::ReturnToTitle() {
  ClosePopup();
  GameplayManager::GoToStartMenu();
  // Without a view manager the start menu is still requested; only the store page is left out.
  if (ViewManager* views = ViewManager::instance()) views->ShowStorePage();
}

void EndOfDemoPopup::OnEnable() { EventManager::Subscribe<&EndOfDemoPopup::OnEndOfDemo>(this); }

void EndOfDemoPopup::OnDisable() { EventManager::Unsubscribe<&EndOfDemoPopup::OnEndOfDemo>(this); }

void EndOfDemoPopup::OnEndOfDemo(const EvEndOfDemo& /*ev*/) { ShowPopup(); }

void EndOfDemoPopup::OnShowMenuPopup() {
  // Asked anew at each opening, so the buttons follow the mode in force at that moment.
  const bool disallowQuit = GameplayManager::demoMode().disallowQuit();
  if (resetButton) resetButton->SetActive(disallowQuit);
  if (quitButton) quitButton->SetActive(!disallowQuit);
}

void EndOfDemoPopup::OnHideMenuPopup() { HideVisuals(); }

void EndOfDemoPopup::ResetDemo() {
  ClosePopup();
  if (GameplayManager* controller = GameplayManager::instance()) {
    controller->RestartDemo();
  } else {
    // With no manager to restart the demo, the play position goes back to world 1, stage 1 by hand
    // before the start menu is requested.
    GameplayManager::SetCurrentWorldNumber(1);
    GameplayManager::SetCurrentStageNumber(1);
    GameplayManager::GoToStartMenu();
  }
}

void EndOfDemoPopup::QuitDemo() { MenuServices::QuitApplication(); }
