#pragma once
// What the game view's windows (result popups, pause menu, objective row)
// command of play and read of the narratives, reached through one seam so
// tests can record the calls in order. By default each call goes to the
// gameplay controller and the narrative queue; a command with no controller
// in the scene does nothing. Main thread only.

#include <functional>

class GameViewServices {
 public:
  struct Hooks {
    std::function<void()> loadNextLevel;
    std::function<void()> pauseSimulation;
    std::function<void()> resumeSimulation;
    std::function<void(bool stopMusic)> stopSimulation;
    std::function<void(bool isManualReset)> reset;
    std::function<void(bool isManualRequest)> showHint;
    std::function<void()> goToWorldSelect;
    std::function<void()> restartDemo;
    std::function<void()> startPlayback;
    std::function<void()> cancelPlayback;
    std::function<bool()> narrativeShowing;
  };

  static void LoadNextLevel();
  static void PauseSimulation();
  static void ResumeSimulation();
  static void StopSimulation(bool stopMusic);
  static void Reset(bool isManualReset);
  static void ShowHint(bool isManualRequest);
  static void GoToWorldSelect();
  static void RestartDemo();
  static void StartPlayback();
  static void CancelPlayback();
  static bool NarrativeShowing();

  // Tests: replaces the hooks that are set (empty ones keep the game's).
  static void SetHooksForTests(Hooks hooks);
  static void ResetForTests();

 private:
  static inline Hooks _hooks;
};
