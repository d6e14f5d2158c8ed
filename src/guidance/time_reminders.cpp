/*
 * Runs reminders and narratives driven by elapsed time, counted input or events instead of board
 * cells. Timers and counters move in OnTutorialUpdate and in the input handlers. The show tests of
 * HintUsedNarrative and WinAffirmations also change state, so asking them is not a plain read.
 * HintReminder and WorldSelectReminder listen to input between enable and disable, and each uses
 * its update to turn what it gathered into a decision.
 */
#include "guidance/time_reminders.h"

#include "achievements/achievement_manager.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "guidance/narrative_display_controller.h"
#include "guidance/reminder_support.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;
using GameInput::InputActionId;

// ---- HintReminder ---------------------------------------------------------------------

void HintReminder::OnTutorialEnabled() {
  _shouldShow = false;
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().AddListener(*this);
  EventManager::Subscribe<&HintReminder::OnStageLoaded>(this);
}

void HintReminder::OnTutorialDisabled() {
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().RemoveListener(*this);
  EventManager::Unsubscribe<&HintReminder::OnStageLoaded>(this);
}

void HintReminder::OnTutorialUpdate() {
  // Two phases share this method: the puzzle clock fills while _shouldShow is false, then the
  // line's own countdown runs. A used hint ends both, but in the second phase it only clears
  // _shouldShow, and the next update disables the reminder.
  if (!_shouldShow) {
    if (hasUsedHint) {
      SetEnabled(false);
      return;
    }
    // The puzzle clock runs while the factory is stopped and the player has
    // pressed something within the last 20 s.
    if (GameplayManager::isPlaying) {
      _inactivityTime = 0.0f;
    } else {
      _inactivityTime += engine::Time::deltaTime();
      // At the inactivity threshold the puzzle clock stops but keeps its value. A factory run
      // zeroes the idle time, so the clock can go on once the factory stops.
      if (_inactivityTime < INACTIVITY_THRESHOLD) _puzzleTime += engine::Time::deltaTime();
    }
    if (_puzzleTime >= HINT_THRESHOLD) {
      _shouldShow = true;
      AchievementManager::UnlockAchievement(KWB::AchievementType::CareforaHint);
    }
    return;
  }
  if (hasUsedHint) {
    _shouldShow = false;
    return;
  }
  // Without automatic progression the countdown stands still and the line waits for OnAdvanceText.
  if (!isShown || !SettingsManager::automaticTextProgression()) return;
  _tutorialCountdown -= engine::Time::unscaledDeltaTime();
  // A countdown that runs out while text is still typing holds the line until typing ends. Zeroing
  // the puzzle clock means the full HINT_THRESHOLD must build up again before the next showing.
  if (_tutorialCountdown <= 0.0f && !isTypingOut()) {
    _shouldShow = false;
    _puzzleTime = 0.0f;
  }
}

void HintReminder::OnAdvanceText() {
  _shouldShow = false;
  _puzzleTime = 0.0f;
}

// ---- HintUsedNarrative ------------------------------------------------------------------

void HintUsedNarrative::OnTutorialEnabled() { EventManager::Subscribe<&HintUsedNarrative::OnHintUsed>(this); }
void HintUsedNarrative::OnTutorialDisabled() { EventManager::Unsubscribe<&HintUsedNarrative::OnHintUsed>(this); }

void HintUsedNarrative::OnShowTutorial() {
  // Makes the next show test answer true without looking at typing or the countdown.
  _wasShowing = false;
  // A missing display controller counts as not typing, so the line is taken as whole at once.
  _shownWhole = !(displayController && displayController->isTypingOut());
  _wholeCountdown = tutorialTimeOnScreen();
}

void HintUsedNarrative::OnTutorialUpdate() {
  if (isShown && _shownWhole && _wholeCountdown > 0.0f) _wholeCountdown -= engine::Time::unscaledDeltaTime();
}

bool HintUsedNarrative::ShouldShowTutorial() {
  if (!_shouldShow) return false;
  const bool typing = displayController && displayController->isTypingOut();
  // After that free pass the line holds while text types or whole-line time remains. With
  // tutorialTimeOnScreen() at 3, the last clause lets go after 3 s of updates. Then both flags
  // drop, and the line stays away until _shouldShow is set again.
  if (!_wasShowing || typing || (isShown && _shownWhole && _wholeCountdown > 0.0f)) {
    _wasShowing = true;
    return true;
  }
  _wasShowing = false;
  _shouldShow = false;
  return false;
}

// ---- WinAffirmations ---------------------------------------------------------------------

void WinAffirmations::OnTutorialUpdate() {
  // Once per run: the won run stays paused with its result, so only a
  // stopped board with no result starts the next.
  if (!Reminders::IsSimulating() && Reminders::CurrentResult() == SimulationResult::None) _seen = false;
}

// Asking while hidden spends the run's one turn: the first call sets _seen and answers true, the
// next ones answer false unless the line is shown. While shown, each call takes time off the
// countdown, and typing can hold the line past zero.
bool WinAffirmations::ShouldShowTutorial() {
  if (isShown) {
    _countdown -= engine::Time::deltaTime();
    return _countdown > 0.0f || isTypingOut();
  }
  if (_seen) return false;
  _seen = true;
  return true;
}

// ---- WorldSelectReminder ------------------------------------------------------------------

void WorldSelectReminder::OnTutorialEnabled() {
  // Taking the current world as the baseline keeps the first update from counting a change made
  // before enabling. _usedWorldSelect is not reset here, so an earlier use still silences the
  // reminder.
  _lastBoxNumber = GameplayManager::currentWorldNumber();
  _buttonPresses = 0;
  _boxesNavigatedThrough = 0;
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().AddListener(*this);
}

void WorldSelectReminder::OnTutorialDisabled() {
  if (GameInput::InputManager::exists()) GameInput::InputManager::instance().RemoveListener(*this);
}

void WorldSelectReminder::OnInputButtonDown(int actionId) {
  switch (actionId) {
    case InputActionId::UP:
    case InputActionId::DOWN:
    case InputActionId::LEFT:
    case InputActionId::RIGHT:
    case InputActionId::UPALT:
    case InputActionId::DOWNALT:
    case InputActionId::LEFTALT:
    case InputActionId::RIGHTALT: ++_buttonPresses; break;
    case InputActionId::PREVIOUSWORLD:
    case InputActionId::NEXTWORLD: _usedWorldSelect = true; break;
    default: break;
  }
}

void WorldSelectReminder::OnTutorialUpdate() {
  if (_usedWorldSelect) return;
  const std::int32_t world = GameplayManager::currentWorldNumber();
  if (world != _lastBoxNumber) {
    // The comparison is strict: a world change after exactly BUTTON_PRESSES_THRESHOLD presses is
    // not counted. The presses start again from zero after each change, counted or not.
    if (_buttonPresses > BUTTON_PRESSES_THRESHOLD) ++_boxesNavigatedThrough;
    _buttonPresses = 0;
    _lastBoxNumber = world;
  }
  // With automatic progression off this countdown does not move, so a positive value keeps the
  // show test true until a world-select action is pressed.
  if (_showCountdown > 0.0f && SettingsManager::automaticTextProgression()) _showCountdown -= engine::Time::deltaTime();
}

bool WorldSelectReminder::ShouldShowTutorial() {
  if (_usedWorldSelect) return false;
  return _showCountdown > 0.0f || _boxesNavigatedThrough >= BOXES_NAVIGATED_THRESHOLD;
}
