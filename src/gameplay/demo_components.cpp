/*
 * Runs the idle countdown of the demo and switches objects off by the demo flags. The countdown is
 * one accumulated time: Update adds to it and compares it with two thresholds, while the reset
 * event only sets it to zero. A visible warning therefore goes away in the next counting Update,
 * not in the event handler. The two flag components test once per enable, so a later flag change
 * does not reach an object that is already active.
 */
#include "gameplay/demo_components.h"

#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/text/rich_text.h"
#include "engine/ui/tween_animation.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_hooks.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"

using EventBus::EventManager;

namespace {

bool DemoTest(bool forPressAText) {
  const DemoMode& mode = GameplayManager::demoMode();
  return forPressAText ? mode.showOnlyPressAButtonOnMainMenu() : mode.isActive;
}

}  // namespace

void DemoResetController::OnEnable() {
  if (!GameplayManager::demoMode().demoRestartCountdown()) {
    if (_container) _container->SetActive(false);
    SetEnabled(false);
    return;
  }
  EventManager::Subscribe<&DemoResetController::OnResetDemoCountdown>(this);
  _subscribed = true;
}

void DemoResetController::OnDisable() {
  // OnEnable can return before subscribing, so only a subscription that was really made is undone.
  if (!_subscribed) return;
  EventManager::Unsubscribe<&DemoResetController::OnResetDemoCountdown>(this);
  _subscribed = false;
}

void DemoResetController::OnResetDemoCountdown(const EvResetDemoCountdown& /*ev*/) { _idleTime = 0.0f; }

void DemoResetController::Update() {
  if (ViewManager::currentView() != View::Game) return;
  if (GameplayHooks::pauseMenuOpen && GameplayHooks::pauseMenuOpen()) return;
  // Unscaled time keeps the count running at real speed whatever the time scale is.
  _idleTime += engine::Time::unscaledDeltaTime();
  if (_warningShown) {
    if (_idleTime < COUNTDOWN_TO_WARNING) {
      HideWarning();
    } else if (_idleTime <= COUNTDOWN_TO_RESET) {
      // Past 80 s the restart below follows this frame: the last text stays 1.
      WriteCountdown();
    }
  } else if (_idleTime > COUNTDOWN_TO_WARNING) {
    ShowWarning();
  }
  if (_idleTime > COUNTDOWN_TO_RESET) {
    HideWarning();
    if (GameplayManager* controller = GameplayManager::instance()) {
      controller->RestartDemo();
    } else {
      GameplayManager::SetCurrentWorldNumber(1);
      GameplayManager::SetCurrentStageNumber(1);
      GameplayManager::GoToStartMenu();
    }
    // Without this the next counting frame would still be past the limit and restart again.
    _idleTime = 0.0f;
  }
}

// Written as the warning first shows too, so the first text seen reads 15
// and never an earlier showing's last number.
void DemoResetController::WriteCountdown() {
  if (!_countdownText) return;
  // Rounds up, so an idle time of 65.2 leaves 14.8 and reads 15.
  const int seconds = static_cast<int>(std::ceil(COUNTDOWN_TO_RESET - _idleTime));
  _countdownText->SetText("Demo will reset in " + std::to_string(seconds) + " seconds");
}

void DemoResetController::ShowWarning() {
  _warningShown = true;
  WriteCountdown();
  if (_container) _container->SetActive(true);
  if (_tweenAnimation) _tweenAnimation->Restart();
}

void DemoResetController::HideWarning() {
  if (!_warningShown) return;
  _warningShown = false;
  // With a tween the container stays active here, so the backward play can be seen.
  if (_tweenAnimation) {
    _tweenAnimation->PlayBackwards();
  } else if (_container) {
    _container->SetActive(false);
  }
}

void DisableForDemoMode::OnEnable() {
  if (DemoTest(ForShowingMainMenuPressAText)) gameObject().SetActive(false);
}

void EnableForDemoMode::OnEnable() {
  if (!DemoTest(ForShowingMainMenuPressAText)) gameObject().SetActive(false);
}
