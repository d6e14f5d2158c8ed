/*
 * Declares four narratives that decide through flags and countdowns when a line is due.
 * TutorialBase checks settings and wording before it asks ShouldShowTutorial, and calls
 * OnShowTutorial only once the voice clip is chosen, so a countdown started there can use the
 * clip's length. HintReminder and WorldSelectReminder also listen to input and disable themselves
 * when hidden, while HintUsedNarrative's hide only readies its voice for the next hint.
 */
#pragma once
// The time reminders: a hint suggested after seven minutes of puzzling, the
// line that follows a hint, the short affirmation after a win, and the
// world-select nudge towards the world buttons. Main thread only.

#include <cstdint>

#include "gameplay/gameplay_manager.h"
#include "guidance/tutorial_base.h"
#include "input/input_types.h"

struct EvHintUsed;
struct EvStageLoaded;

class HintReminder : public TutorialBase, public GameInput::IInputListener {
 public:
  static constexpr float INACTIVITY_THRESHOLD = 20.0f;
  static constexpr float HINT_THRESHOLD = 420.0f;
  // A hint was shown: the gameplay controller's flag, under the name guidance reads.
  static inline bool& hasUsedHint = GameplayManager::hasUsedHint;

  bool allowManualAdvancement() const override { return true; }
  using TutorialBase::OnInputButtonDown;
  using TutorialBase::OnInputButtonUp;
  // Whichever button it is, a press restarts the idle clock; a release leaves it alone. Declaring
  // this overload would hide the inherited ones of the same name, hence the using-declarations
  // above.
  void OnInputButtonDown(int) override { _inactivityTime = 0.0f; }
  void OnInputButtonUp(int) override {}
  float puzzleTime() const { return _puzzleTime; }

 protected:
  bool ShouldShowTutorial() override { return _shouldShow; }
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;
  void OnTutorialUpdate() override;
  void OnShowTutorial() override { _tutorialCountdown = tutorialTimeOnScreen(); }
  // Hiding switches the component off, so the reminder is over until something enables it again.
  void OnHideTutorial() override { SetEnabled(false); }
  void OnAdvanceText() override;

 private:
  void OnStageLoaded(const EvStageLoaded&) { _puzzleTime = 0.0f; }

  float _puzzleTime = 0.0f;
  float _inactivityTime = 0.0f;
  float _tutorialCountdown = 0.0f;
  bool _shouldShow = false;
};

class HintUsedNarrative : public TutorialBase {
 public:
  bool allowManualAdvancement() const override { return false; }

 protected:
  bool ShouldShowTutorial() override;
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;
  void OnTutorialUpdate() override;
  void OnShowTutorial() override;
  // Without this the base would treat the next hint's line as already voiced and show it whole and
  // silent.
  void OnHideTutorial() override { hasPlayedNarration = false; }

 private:
  void OnHintUsed(const EvHintUsed&) { _shouldShow = true; }

  bool _wasShowing = false;
  bool _shouldShow = false;
  // A line shown whole (scrolling off) stays for its display time instead.
  bool _shownWhole = false;
  float _wholeCountdown = 0.0f;
};

class WinAffirmations : public TutorialBase {
 public:
  bool allowManualAdvancement() const override { return false; }

 protected:
  // The base then doesn't set hasPlayedNarration after a showing, so repeated wins are voiced and
  // typed out again.
  bool alwaysPlayNarration() const override { return true; }
  bool isActuallySneakyNarrative() const override { return true; }
  // Delays the voice and also lengthens the display: a 2 s clip stays for 2 + 1 + 1.2 = 4.2 s.
  // Without a clip the delay isn't added.
  float narrationDelay() const override { return 1.2f; }
  bool ShouldShowTutorial() override;
  void OnTutorialUpdate() override;
  void OnShowTutorial() override { _countdown = tutorialTimeOnScreen(); }

 private:
  float _countdown = 0.0f;
  bool _seen = false;
};

class WorldSelectReminder : public TutorialBase, public GameInput::IInputListener {
 public:
  static constexpr float SHOW_FOR_TIME = 5.0f;
  static constexpr int BUTTON_PRESSES_THRESHOLD = 3;
  static constexpr int BOXES_NAVIGATED_THRESHOLD = 3;

  bool allowManualAdvancement() const override { return true; }
  using TutorialBase::OnInputButtonDown;
  using TutorialBase::OnInputButtonUp;
  void OnInputButtonDown(int actionId) override;
  void OnInputButtonUp(int) override {}

 protected:
  bool ShouldShowTutorial() override;
  void OnTutorialEnabled() override;
  void OnTutorialDisabled() override;
  void OnTutorialUpdate() override;
  void OnShowTutorial() override { _showCountdown = SHOW_FOR_TIME; }
  void OnHideTutorial() override { SetEnabled(false); }
  // Runs the countdown out instead of hiding the line here.
  void OnAdvanceText() override { _showCountdown = 0.0f; }

 private:
  int _buttonPresses = 0;
  int _boxesNavigatedThrough = 0;
  std::int32_t _lastBoxNumber = 0;
  float _showCountdown = 0.0f;
  bool _usedWorldSelect = false;
};
