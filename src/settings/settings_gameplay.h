#pragma once
// What the settings ask of the gameplay flow, which sits above them: the
// current view, the factory's pause state and its run commands (for a
// fast-mode change while paused), and the automatic shadow toggler. The
// gameplay subsystem installs its answers when it is built; until then the
// defaults hold: never in the Game view, and a toggler that answers false.
// Main thread only.

#include <memory>

#include "gameplay/view.h"

class ISettingsGameplay {
 public:
  virtual ~ISettingsGameplay() = default;

  // ViewManager::currentView.
  virtual View currentView() const { return View::StartScreen; }
  // GameplayManager: the factory runs and is paused.
  virtual bool simulationPaused() const { return false; }
  virtual void ResumeSimulation() {}
  virtual void StopSimulation(bool /*stopMusic*/) {}
  virtual void StartSimulation() {}
  virtual void PauseSimulation() {}
  // AutoShadowToggler: true when it took charge of the shadow quality.
  virtual bool ToggleShadowsWhenApplicable(bool /*force*/) { return false; }
};

class SettingsGameplay {
 public:
  SettingsGameplay() = delete;

  // Null restores the defaults.
  static void Install(std::shared_ptr<ISettingsGameplay> gameplay);
  // Never null.
  static std::shared_ptr<ISettingsGameplay> Current();
};
